#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// A text with a folded form for loose comparison (quotes straightened, dashes
// made hyphens, ellipses spelt as three dots, zero-width characters dropped,
// white space runs made one space, lower case) and, for every folded
// character, the position of the character of the text it came from.
// Positions count user-perceived characters.
class FoldedText {
public:
    explicit FoldedText(const QString &text);

    const QString &text() const { return m_text; }
    const QString &folded() const { return m_folded; }
    const QList<qsizetype> &sourcePositions() const { return m_sourcePositions; }

    // The passage of the haystack's own text that the folded needle stands
    // for, with the writer's quotes, dashes, capitals and spacing; none when
    // the needle is empty or not found.
    static std::optional<QString> sourceSpan(const QString &needle, const FoldedText &haystack);

private:
    QString m_text;
    QString m_folded;
    QList<qsizetype> m_sourcePositions;
    // Where each character of the text starts in UTF-16 units, plus the end.
    QList<qsizetype> m_textOffsets;
    // Where each folded character starts in UTF-16 units, plus the end.
    QList<qsizetype> m_foldedOffsets;
};

// What one user-perceived character folds to: possibly nothing, possibly
// several characters.
QString foldCharacter(QStringView character);

} // namespace scrivet
