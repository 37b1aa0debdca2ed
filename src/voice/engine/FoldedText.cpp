/*
 * Builds a folded copy of a text with tables that lead back to the original, so that a match in
 * the folded copy can be returned as the original passage. The constructor fills everything in one
 * pass over the grapheme clusters. sourceSpan then goes from folded UTF-16 offsets to folded
 * character indexes, from those to source positions, and from those to source offsets. The tables
 * must therefore stay in step with the folded string, even when it is trimmed.
 */
#include "voice/engine/FoldedText.h"

#include "voice/engine/TextScan.h"

namespace scrivet {

namespace {

bool isWhiteSpaceCharacter(QStringView character)
{
    textscan::CodePoints it(character);
    return QChar::isSpace(it.next());
}

} // namespace

QString foldCharacter(QStringView character)
{
    // The table covers single UTF-16 units; a longer cluster, such as a quote with a combining
    // mark, is only lower-cased.
    if (character.size() == 1) {
        switch (character.front().unicode()) {
        case 0x2018:
        case 0x2019:
        case 0x201B:
        case 0x2032: return QStringLiteral("'");
        case 0x201C:
        case 0x201D:
        case 0x201F:
        case 0x2033: return QStringLiteral("\"");
        case 0x2010:
        case 0x2011:
        case 0x2012:
        case 0x2013:
        case 0x2014:
        case 0x2015: return QStringLiteral("-");
        case 0x2026: return QStringLiteral("...");
        case 0x00AD:
        case 0x200B:
        case 0x200C:
        case 0x200D:
        case 0xFEFF: return {};
        default: break;
        }
    }
    return character.toString().toLower();
}

FoldedText::FoldedText(const QString &text) : m_text(text)
{
    // The views must point into m_text, because the offsets below are measured from its data
    // pointer.
    const QList<QStringView> characters = textscan::graphemeClusters(m_text);
    bool spaceWasLast = false;
    for (qsizetype position = 0; position < characters.size(); ++position) {
        const QStringView character = characters.at(position);
        m_textOffsets.append(character.data() - m_text.constData());
        if (isWhiteSpaceCharacter(character)) {
            if (!spaceWasLast) {
                m_foldedOffsets.append(m_folded.size());
                m_folded += u' ';
                m_sourcePositions.append(position);
            }
            spaceWasLast = true;
            continue;
        }
        const QString folded = foldCharacter(character);
        // A dropped character leaves spaceWasLast alone, so a space, a zero-width space and
        // another space still fold to one space.
        if (folded.isEmpty())
            continue;
        for (const QStringView piece : textscan::graphemeClusters(folded)) {
            m_foldedOffsets.append(m_folded.size());
            m_folded += piece;
            m_sourcePositions.append(position);
        }
        spaceWasLast = false;
    }
    m_textOffsets.append(m_text.size());

    // Runs are already merged, so at most one space can stand here; removing it moves each later
    // offset back by one.
    if (!m_folded.isEmpty() && m_folded.front() == u' ') {
        m_folded.remove(0, 1);
        m_sourcePositions.removeFirst();
        m_foldedOffsets.removeFirst();
        for (qsizetype &offset : m_foldedOffsets)
            --offset;
    }
    if (!m_folded.isEmpty() && m_folded.back() == u' ') {
        m_folded.chop(1);
        m_sourcePositions.removeLast();
        m_foldedOffsets.removeLast();
    }
    m_foldedOffsets.append(m_folded.size());
}

std::optional<QString> FoldedText::sourceSpan(const QString &needle, const FoldedText &haystack)
{
    if (needle.isEmpty())
        return std::nullopt;
    const QList<qsizetype> &starts = haystack.m_foldedOffsets;
    for (qsizetype from = 0;;) {
        const qsizetype found = haystack.m_folded.indexOf(needle, from);
        if (found < 0)
            return std::nullopt;
        // The match must begin and end on whole folded characters.
        const auto loIt = std::lower_bound(starts.begin(), starts.end(), found);
        const auto hiIt = std::lower_bound(starts.begin(), starts.end(), found + needle.size());
        // The end entry in starts lets a match that reaches the end of the folded text pass this
        // test.
        if (loIt == starts.end() || *loIt != found || hiIt == starts.end() || *hiIt != found + needle.size()) {
            from = found + 1;
            continue;
        }
        const qsizetype lo = loIt - starts.begin();
        const qsizetype hi = hiIt - starts.begin();
        const QList<qsizetype> &table = haystack.m_sourcePositions;
        if (!(lo < table.size() && hi > 0 && hi <= table.size()))
            return std::nullopt;
        const qsizetype first = table.at(lo);
        // For "a…b", folded to "a...b", the needle "..." is found at 1, so lo is 1 and hi is 4.
        // The table entries at 1 and 3 both hold position 1, so the span is the one ellipsis
        // character.
        const qsizetype last = table.at(hi - 1) + 1;
        if (last <= first || last >= haystack.m_textOffsets.size())
            return std::nullopt;
        const qsizetype begin = haystack.m_textOffsets.at(first);
        const qsizetype end = haystack.m_textOffsets.at(last);
        return haystack.m_text.sliced(begin, end - begin);
    }
}

} // namespace scrivet
