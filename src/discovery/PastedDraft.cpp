/*
 * Picks the newest of the writer's answers that is long enough to be a draft and makes a short
 * label for it. latestPastedDraft trims each answer, drops its lead-in through stripLeadInLine and
 * only then counts words and lines, so a lead-in never helps an answer qualify.
 */
#include "discovery/PastedDraft.h"

#include "core/Text.h"

namespace scrivet::PastedDraft {

namespace {

QList<QStringView> splitAt(QStringView text, bool (*separator)(QChar))
{
    QList<QStringView> pieces;
    qsizetype start = 0;
    // Runs one step past the end so that the last piece is closed without a trailing separator;
    // the size test comes first and keeps text[i] in range. Runs of separators give no empty
    // pieces. The pieces are views, valid only while the text lives.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separator(text[i])) {
            if (i > start)
                pieces.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

qsizetype wordCount(QStringView text)
{
    return splitAt(text, isSpace).size();
}

qsizetype lineCount(QStringView text)
{
    qsizetype lines = 0;
    for (QStringView line : splitAt(text, text::isLineBreak)) {
        // Splitting already drops empty lines, but one holding only blanks survives it and must
        // not count.
        if (!text::trimmedWithinLine(line).isEmpty())
            ++lines;
    }
    return lines;
}

} // namespace

QString stripLeadInLine(const QString &text)
{
    const qsizetype newline = text.indexOf(u'\n');
    if (newline < 0)
        return text;
    const QStringView firstLine = text::trimmedWithinLine(QStringView(text).first(newline));
    const QStringView rest = QStringView(text).sliced(newline + 1).trimmed();
    const qsizetype pieces = firstLine.split(u' ', Qt::SkipEmptyParts).size();
    // At most 25 space-separated pieces make a lead-in. With nothing after it, the line is itself
    // the answer and is kept.
    if (firstLine.endsWith(u':') && pieces < 26 && !rest.isEmpty())
        return rest.toString();
    return text;
}

std::optional<QString> latestPastedDraft(const QStringList &writerTexts)
{
    for (auto it = writerTexts.crbegin(); it != writerTexts.crend(); ++it) {
        const QString candidate = stripLeadInLine(it->trimmed());
        const qsizetype words = wordCount(candidate);
        // 60 words qualify in any layout, 30 words only when spread over at least 6 non-blank
        // lines.
        if (words > 59 || (lineCount(candidate) > 5 && words > 29))
            return candidate;
    }
    return std::nullopt;
}

QString pastedDraftLabel(const QString &draft)
{
    QString label;
    for (QStringView piece : splitAt(draft, text::isLineBreak)) {
        const QStringView line = text::trimmedWithinLine(piece);
        if (!line.isEmpty()) {
            label = line.toString();
            break;
        }
    }
    // 48 characters stay whole; 49 become 47 and the ellipsis, 48 in all. A draft without text
    // gives an empty label.
    if (text::graphemeCount(label) > 48)
        return text::graphemePrefix(label, 47) + QChar(0x2026);
    return label;
}

} // namespace scrivet::PastedDraft
