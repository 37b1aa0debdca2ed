/*
 * Groups critique findings by footnote, joins each group with the places where the text cites or
 * defines that note, and words a group as plain text for display.
 */
#include "composition/editor/EditorNoteMarks.h"

#include <algorithm>
#include <map>

namespace scrivet {

std::vector<EditorNoteMark> editorNoteMarks(const QList<EditorNoteFinding> &findings, const QString &text)
{
    std::vector<EditorNoteMark> marks;
    if (findings.isEmpty())
        return marks;
    std::map<int, QList<EditorNoteFinding>> byNote;
    QSet<int> notes;
    for (const EditorNoteFinding &finding : findings) {
        // The ordered map gives the marks their ascending note order.
        byNote[finding.note].append(finding);
        notes.insert(finding.note);
    }
    const std::map<int, NoteAnchorMap::Location> locations = NoteAnchorMap::locations(notes, text);
    for (auto &[note, group] : byNote) {
        const auto location = locations.find(note);
        // A note found nowhere in the text has no place for a mark, so its findings are dropped.
        if (location == locations.end() || (location->second.citations.empty() && !location->second.definition))
            continue;
        // Sorting must be stable: two findings numbered 3 stay in the order they came in.
        std::stable_sort(group.begin(), group.end(),
                         [](const EditorNoteFinding &a, const EditorNoteFinding &b) { return a.number < b.number; });
        marks.push_back(EditorNoteMark{note, group, location->second.citations, location->second.definition});
    }
    return marks;
}

QString noteFindingSummary(int note, const QList<EditorNoteFinding> &findings)
{
    // With no findings the heading line stands alone.
    QStringList lines{QStringLiteral("Note %1 \u2014 Critique:").arg(note)};
    for (const EditorNoteFinding &finding : findings)
        lines.append(QString::number(finding.number) + QStringLiteral(". ") + finding.summary);
    return lines.join(u'\n');
}

} // namespace scrivet
