/*
 * Decides which projects match a search by folding the query and each searched text to a common
 * form and testing whether one contains the other. Filtering trims the query, returns the list
 * unchanged when it is blank, and otherwise asks the single-project test about each project in
 * turn, keeping the same pointers in the same order.
 */
#include "design/core/LibrarySearch.h"
#include "design/core/LibrarySearch_p.h"

#include "core/Text.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

namespace scrivet {

namespace detail {

// Decomposed, without combining marks, case-folded: equal texts under a
// comparison that ignores case and diacritics fold to equal strings.
QString folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    // Decomposition has to come first: it splits "é" into "e" and a combining accent, and only
    // then can the accent be dropped as a mark of its own.
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

} // namespace detail

namespace LibrarySearch {

namespace {

using detail::folded;

// The query must already be folded; the caller does that once, while each text is folded here on
// every call.
bool containsFolded(const QString &text, const QString &foldedQuery)
{
    return folded(text).contains(foldedQuery);
}

} // namespace

bool matches(const Project &project, const QString &query, LibrarySearchScope scope)
{
    const QString trimmed = text::trimmed(query);
    // A blank query matches in either scope, in line with the filter's unchanged list.
    if (trimmed.isEmpty())
        return true;
    const QString needle = folded(trimmed);
    if (containsFolded(project.title(), needle) || containsFolded(project.seedText(), needle))
        return true;
    if (scope != LibrarySearchScope::fullText)
        return false;
    for (const Draft *draft : project.liveDrafts()) {
        if (containsFolded(draft->body(), needle))
            return true;
    }
    for (const WorkingNote *note : project.workingNotes()) {
        if (containsFolded(note->text(), needle))
            return true;
    }
    for (const InterviewTurn *turn : project.interviewTurns()) {
        if (containsFolded(turn->text(), needle))
            return true;
    }
    return false;
}

QList<Project *> filter(const QList<Project *> &projects, const QString &query, LibrarySearchScope scope)
{
    const QString trimmed = text::trimmed(query);
    if (trimmed.isEmpty())
        return projects;
    QList<Project *> kept;
    for (Project *project : projects) {
        if (matches(*project, trimmed, scope))
            kept.append(project);
    }
    return kept;
}

} // namespace LibrarySearch

} // namespace scrivet
