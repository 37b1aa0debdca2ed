#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// The one paragraph-level diff: aligns an earlier and a later list of
// paragraphs into ordered pairs, each identical, modified, added or removed,
// and the operations built on that alignment. Pure functions over values;
// safe on any thread.
class ParagraphDiff {
public:
    ParagraphDiff() = delete;

    enum class HunkKind { identical, modified, added, removed };

    struct AlignedPair {
        int id = 0;
        std::optional<QString> leftText;
        std::optional<QString> rightText;
        HunkKind kind = HunkKind::identical;
        std::optional<int> leftIndex;
        std::optional<int> rightIndex;
        bool operator==(const AlignedPair &) const = default;
    };

    struct Counts {
        int revised = 0;
        int added = 0;
        int removed = 0;
        bool operator==(const Counts &) const = default;
    };

    // A location and a length in UTF-16 code units of the text it belongs to.
    struct Range {
        qsizetype location = 0;
        qsizetype length = 0;
        bool operator==(const Range &) const = default;
    };

    struct Highlights {
        QList<Range> earlier;
        QList<Range> later;
        bool operator==(const Highlights &) const = default;
    };

    // Every earlier and every later paragraph occurs in exactly one pair;
    // both indices strictly increase over the pairs that have them.
    static QList<AlignedPair> align(const QStringList &earlier, const QStringList &later);
    // The modified, added and removed pairs; identical pairs are not counted.
    static Counts counts(const QList<AlignedPair> &pairs);
    // "2 paragraphs revised, 1 added"; empty when every count is 0.
    static QString summary(int revised, int added, int removed);
    // Both texts have the same paragraphs once spacing is normalised.
    static bool sameParagraphs(const QString &earlier, const QString &later);
    // The changed words of one modified pair, merged into ranges.
    static Highlights wordHighlights(QStringView earlier, QStringView later);
};

} // namespace scrivet
