/*
 * Walks the body once, paragraph by paragraph, and records where the requested notes are cited and
 * first defined. Each paragraph is tried as a definition first and is searched for references only
 * if it is none. Matching runs on the trimmed paragraph, so match offsets are shifted by its start
 * to become positions in the whole body.
 */
#include "papercheck/core/NoteAnchorMap.h"

#include "papercheck/core/PaperCheckPattern.h"

#include <QHash>

namespace scrivet::NoteAnchorMap {

namespace {

bool isSpacingOrBreak(QChar c)
{
    return c.isSpace();
}

} // namespace

std::map<int, Location> locations(const QSet<int> &notes, const QString &body)
{
    std::map<int, Location> found;
    if (notes.isEmpty())
        return found;
    // Negative notes are looked up by their digits without the sign. Widening to qint64 before
    // negating keeps the smallest int from overflowing.
    QHash<QString, int> labels;
    for (const int note : notes)
        labels.insert(QString::number(note < 0 ? -qint64(note) : qint64(note)), note);

    const QRegularExpression &citation = PaperCheckPattern::noteReference().regex;
    const QRegularExpression &definition = PaperCheckPattern::noteDefinition().regex;
    int paragraph = 0;
    qsizetype position = 0;
    while (true) {
        qsizetype end = body.indexOf(QStringLiteral("\n\n"), position);
        const bool last = end < 0;
        if (last)
            end = body.size();
        qsizetype from = position;
        qsizetype to = end;
        while (from < to && isSpacingOrBreak(body.at(from)))
            ++from;
        while (to > from && isSpacingOrBreak(body.at(to - 1)))
            --to;
        // Blank pieces take no number: in "a\n\n\n\nb" the paragraphs are 0 and 1.
        if (from < to) {
            const QString text = body.mid(from, to - from);
            if (text.startsWith(QStringLiteral("[^"))) {
                const QRegularExpressionMatch match = definition.match(text);
                if (match.hasMatch()) {
                    const auto label = labels.constFind(match.captured(1));
                    if (label != labels.constEnd()) {
                        Location &location = found[*label];
                        if (!location.definition)
                            location.definition = Definition{paragraph, TextRange{from, to - from}};
                    }
                    // A definition counts as a paragraph even if its note was not requested;
                    // otherwise all later numbers would shift.
                    ++paragraph;
                    if (last)
                        break;
                    position = end + 2;
                    continue;
                }
            }
            if (text.contains(QStringLiteral("[^"))) {
                auto it = citation.globalMatch(text);
                while (it.hasNext()) {
                    const QRegularExpressionMatch match = it.next();
                    const auto label = labels.constFind(match.captured(1));
                    if (label == labels.constEnd())
                        continue;
                    // The entry is created on the first hit, so notes without any hit stay absent.
                    // A match at 4 in a paragraph that starts at 10 gives a marker range starting
                    // at 14.
                    found[*label].citations.push_back(
                        Citation{paragraph, TextRange{from + match.capturedStart(1), match.capturedLength(1)},
                                 TextRange{from + match.capturedStart(0), match.capturedLength(0)}});
                }
            }
            ++paragraph;
        }
        if (last)
            break;
        position = end + 2;
    }
    return found;
}

} // namespace scrivet::NoteAnchorMap
