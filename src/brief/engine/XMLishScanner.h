#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// Reads tagged model output that looks like XML but need not be well formed:
// finds every element of one tag name with its attributes and inner text.
// Whatever it cannot read it skips or stops at. Pure; any thread.
class XMLishScanner {
public:
    XMLishScanner() = delete;

    struct Element {
        // Names lowercased, values with their entities decoded; a repeated
        // attribute keeps its last value.
        QHash<QString, QString> attributes;
        // The text between the tags, entities decoded, not trimmed.
        QString inner;

        friend bool operator==(const Element &, const Element &) = default;
    };

    // The elements named `tag`, in text order. An element nested in another
    // of the same name is not supported: the first closing tag ends it.
    static QList<Element> elements(QStringView tag, QStringView text);
    // The attributes of an opening tag's text between its name and its ">".
    static QHash<QString, QString> parseAttributes(QStringView tagText);
    // &lt; &gt; &quot; &apos; &#39; and &amp; undone, every level of
    // escaping at once (text::decodedEntities).
    static QString decodeEntities(QString text);
    // The position of the ">" that ends the opening tag begun before `from`,
    // quotes respected; none when the text ends first.
    static std::optional<qsizetype> tagEnd(QStringView text, qsizetype from);
    // The three reserved characters written as entities, for outside text
    // placed inside a tagged prompt.
    static QString escapeText(QStringView text);
};

} // namespace scrivet
