#pragma once

#include <QList>
#include <QString>

// Character-level helpers shared by the voice engine's text measures.
namespace scrivet::textscan {

// Walks a text code point by code point; index() is the UTF-16 offset of
// the next code point. A lone surrogate reads as U+FFFD.
class CodePoints {
public:
    explicit CodePoints(QStringView text) : m_text(text) { }
    bool hasNext() const { return m_index < m_text.size(); }
    qsizetype index() const { return m_index; }
    char32_t next();

private:
    QStringView m_text;
    qsizetype m_index = 0;
};

// Spaces and tabs (Unicode space separators and U+0009), not line breaks.
bool isSpaceOrTab(char32_t c);
QStringView trimmedSpaces(QStringView text);

// The text cut into user-perceived characters, in order.
QList<QStringView> graphemeClusters(QStringView text);

// The character's first code point is an upper-case letter.
bool startsWithUpperCase(QStringView cluster);
// Exactly one user-perceived character, and it is upper case.
bool isSingleUpperCaseCharacter(QStringView text);

} // namespace scrivet::textscan
