#include "papercheck/core/NoteAnchorMap.h"

#include "papercheck/core/PaperCheckPattern.h"

namespace scrivet::NoteAnchorMap {

std::map<int, Location> locations(const QSet<int> &notes, const QString &body)
{
    std::map<int, Location> found;
    if (notes.isEmpty())
        return found;
    int paragraph = 0;
    for (const QString &piece : body.split(QStringLiteral("\n\n"))) {
        const QString text = piece.trimmed();
        if (text.isEmpty())
            continue;
        if (text.contains(QStringLiteral("[^"))) {
            auto it = PaperCheckPattern::noteReference().regex.globalMatch(text);
            while (it.hasNext()) {
                bool ok = false;
                const int note = it.next().captured(1).toInt(&ok);
                if (ok && notes.contains(note))
                    found[note].citations.push_back(paragraph);
            }
        }
        ++paragraph;
    }
    return found;
}

} // namespace scrivet::NoteAnchorMap
