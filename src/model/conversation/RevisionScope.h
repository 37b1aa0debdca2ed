#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

namespace scrivet {

// Where a revision that the mentor proposes goes, in the writer's 1-based
// paragraph numbers: in place of paragraphs first...last, or as new text after
// one paragraph (0 puts it before the first).
class RevisionScope {
public:
    enum class Kind { replace, insertAfter };

    static RevisionScope replace(qint64 first, qint64 last) { return {Kind::replace, first, last}; }
    static RevisionScope insertAfter(qint64 paragraph) { return {Kind::insertAfter, paragraph, paragraph}; }

    Kind kind() const { return m_kind; }
    // For replace: the range. For insertAfter: both give the paragraph.
    qint64 first() const { return m_first; }
    qint64 last() const { return m_last; }

    // The stored text: "after:5", "3", "2-4".
    QString storedText() const;
    // "after:" followed by a decimal integer, or anything else read like the
    // `paragraphs` attribute of a revision tag. No value when it does not read.
    static std::optional<RevisionScope> fromStoredText(QStringView text);
    // One paragraph number, or two joined by "-" or "–" ("¶" marks ignored).
    static std::optional<RevisionScope> fromParagraphsAttribute(QStringView value);

    friend bool operator==(const RevisionScope &, const RevisionScope &) = default;

private:
    RevisionScope(Kind kind, qint64 first, qint64 last) : m_kind(kind), m_first(first), m_last(last) { }

    Kind m_kind;
    qint64 m_first;
    qint64 m_last;
};

// A decimal integer: an optional sign and ASCII digits, nothing else, within
// the 64-bit range.
std::optional<qint64> parseDecimalInteger(QStringView text);

} // namespace scrivet
