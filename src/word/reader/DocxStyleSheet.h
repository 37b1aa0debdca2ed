#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// The paragraph and character styles of "word/styles.xml" that the import
// uses: names (for heading levels), "based on" links, bold and italic, and
// the numbering a paragraph style carries.
struct DocxStyleSheet {
    struct Style {
        QString name;
        QString type;
        std::optional<QString> basedOn;
        std::optional<bool> bold;
        std::optional<bool> italic;
        std::optional<QString> numID;
        std::optional<int> numLevel;
        bool operator==(const Style &) const = default;
    };

    // At most this many styles are walked in a chain; a longer chain or a
    // loop is cut there.
    static constexpr int maxChainLength = 16;

    QHash<QString, Style> styles;

    // The style named by `id`, then the style its `basedOn` names, and so on,
    // stopping at a missing id or a style without `basedOn`.
    QList<const Style *> chain(const std::optional<QString> &id) const
    {
        QList<const Style *> found;
        std::optional<QString> next = id;
        while (next && found.size() < maxChainLength) {
            const auto it = styles.constFind(*next);
            if (it == styles.cend())
                break;
            found.append(&*it);
            next = it->basedOn;
        }
        return found;
    }

    bool operator==(const DocxStyleSheet &) const = default;
};

} // namespace scrivet
