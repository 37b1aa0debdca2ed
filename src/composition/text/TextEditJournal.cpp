/*
 * Records edits as position, removed text and added length, and works backwards from the present
 * text to answer questions about an earlier revision. record and restart move the revision on;
 * changedSince folds the later edits into one stretch, and sameAsAt and textAt undo the edits
 * inside that stretch alone. Both need the caller's text to have the journal's current length.
 */
#include "composition/text/TextEditJournal.h"

#include <algorithm>

namespace scrivet {

TextEditJournal::TextEditJournal(qsizetype editLimit, qsizetype removedLimit)
    : m_editLimit(std::max<qsizetype>(editLimit, 1))
    , m_removedLimit(removedLimit)
{
}

void TextEditJournal::record(qsizetype at, QStringView removed, qsizetype added)
{
    const qsizetype after = m_length - at - removed.size();
    if (at < 0 || added < 0 || after < 0) {
        // An edit that does not fit the known length could not be undone later, so the history is
        // dropped and the length estimated, never below 0.
        restart(std::max<qsizetype>(m_length - removed.size() + added, 0));
        return;
    }
    ++m_revision;
    m_length = at + added + after;
    m_edits.push_back(Edit{m_revision, at, removed.toString(), added, after});
    m_removedUnits += removed.size();
    // The newest edit can go too: with a limit of 10, one that removed 12 units is forgotten at
    // once, and only the present revision stays known.
    while (!m_edits.empty() && (qsizetype(m_edits.size()) > m_editLimit || m_removedUnits > m_removedLimit)) {
        m_removedUnits -= m_edits.front().removed.size();
        m_knownFrom = m_edits.front().revision;
        m_edits.pop_front();
    }
}

void TextEditJournal::restart(qsizetype length)
{
    ++m_revision;
    m_knownFrom = m_revision;
    m_length = length;
    m_edits.clear();
    m_removedUnits = 0;
}

std::optional<text::ChangedStretch> TextEditJournal::changedSince(quint64 revision) const
{
    if (!knows(revision))
        return std::nullopt;
    // Each edit keeps the units before and after its stretch, so the texts
    // at its two ends agree there: over several edits, on the fewest.
    qsizetype prefix = m_length;
    qsizetype suffix = 0;
    qsizetype lengthThen = m_length;
    const auto first = std::partition_point(m_edits.begin(), m_edits.end(),
                                            [&](const Edit &edit) { return edit.revision <= revision; });
    if (first != m_edits.end()) {
        suffix = m_length;
        lengthThen = first->at + first->removed.size() + first->after;
        for (auto edit = first; edit != m_edits.end(); ++edit) {
            // In a text of 10, replacing 1 unit by 3 at 2 leaves 7 after, then inserting 1 at 8
            // leaves 4. Prefix 2 and suffix 4 give 4 units removed and 7 added.
            prefix = std::min(prefix, edit->at);
            suffix = std::min(suffix, edit->after);
        }
    }
    return text::ChangedStretch{prefix, lengthThen - prefix - suffix, m_length - prefix - suffix};
}

QString TextEditJournal::undoneStretch(quint64 revision, const text::ChangedStretch &stretch, QStringView now) const
{
    QString undone = now.sliced(stretch.at, stretch.added).toString();
    // Newest first, because an edit's position holds in the text just after that edit.
    for (auto edit = m_edits.rbegin(); edit != m_edits.rend() && edit->revision > revision; ++edit)
        undone.replace(edit->at - stretch.at, edit->added, edit->removed);
    return undone;
}

std::optional<bool> TextEditJournal::sameAsAt(quint64 revision, QStringView now) const
{
    const std::optional<text::ChangedStretch> stretch = changedSince(revision);
    if (!stretch || now.size() != m_length)
        return std::nullopt;
    if (stretch->removed != stretch->added)
        return false;
    return undoneStretch(revision, *stretch, now) == now.sliced(stretch->at, stretch->added);
}

std::optional<QString> TextEditJournal::textAt(quint64 revision, QStringView now) const
{
    const std::optional<text::ChangedStretch> stretch = changedSince(revision);
    if (!stretch || now.size() != m_length)
        return std::nullopt;
    QString text;
    text.reserve(now.size() - stretch->added + stretch->removed);
    text.append(now.first(stretch->at))
        .append(undoneStretch(revision, *stretch, now))
        .append(now.sliced(stretch->at + stretch->added));
    return text;
}

} // namespace scrivet
