/*
 * Derives the margin's feedback from the piece's records: the reading comes from the newest live
 * draft, the passage findings from the project itself. Results go out through the view model's
 * setters, which forward back to the members here, so a later step can read what an earlier one
 * has set. reloadCritiqueFeedback rebuilds the lists, headline and groups in one pass, while
 * refreshFlaggedParagraphs works out the flagged paragraphs on its own. Records are passed around
 * as plain pointers to the project's objects and are not changed here.
 */
#include "composition/core/CompositionFeedback.h"

#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "core/Text.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "design/core/DateWording.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/critique/ParagraphCitations.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

namespace {

// Upper case without braces, so {0f3a…} becomes 0F3A…. Passage groups use it as their id, which
// cannot collide with the word "holistic".
QString standardUuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Drops dismissed records and keeps the rest in the order given.
template <typename T>
QList<T *> live(const QList<T *> &records)
{
    QList<T *> kept;
    for (T *record : records) {
        if (!record->dismissedAt())
            kept.append(record);
    }
    return kept;
}

// Takes the list by value, so sorting leaves the caller's list as it was. Records with equal
// numbers keep their relative order.
template <typename T>
QList<T *> byNumber(QList<T *> records)
{
    std::stable_sort(records.begin(), records.end(), [](const T *a, const T *b) { return a->number() < b->number(); });
    return records;
}

} // namespace

CompositionFeedback::CompositionFeedback(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionFeedback::setFlaggedParagraphs(const QSet<int> &value)
{
    return detail::assignChanged(m_flaggedParagraphs, value);
}

bool CompositionFeedback::setCritiqueFindings(const QList<CritiqueFinding *> &value)
{
    return detail::assignChanged(m_critiqueFindings, value);
}

bool CompositionFeedback::setCritiqueConfirmations(const QList<CritiqueConfirmation *> &value)
{
    return detail::assignChanged(m_critiqueConfirmations, value);
}

bool CompositionFeedback::setCritiqueHeadline(const std::optional<QString> &value)
{
    return detail::assignChanged(m_critiqueHeadline, value);
}

bool CompositionFeedback::setEarlierReading(const std::optional<EarlierReading> &value)
{
    return detail::assignChanged(m_earlierReading, value);
}

// Newest goes by creation time, not by version number. When that draft has no whole-paper reading
// the result is null even if an older draft has one, which is the case earlierReadingOf covers.
CritiqueResult *CompositionFeedback::currentCritique(const Project &project)
{
    QList<Draft *> drafts = project.liveDrafts();
    if (drafts.isEmpty())
        return nullptr;
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const Draft *a, const Draft *b) { return a->createdAt() > b->createdAt(); });
    return drafts.first()->latestWholePaperCritique();
}

std::optional<CompositionFeedback::EarlierReading> CompositionFeedback::earlierReadingOf(const Project &project)
{
    if (currentCritique(project))
        return std::nullopt;
    // The first match wins, so the answer rests on the order critiqueReadings returns. Readings
    // scoped to a section are passed over, as are those without a draft, because the version is
    // read from the draft.
    for (const CritiqueResult *reading : critiqueReadings(project)) {
        if (!reading->sectionScopeJSON() && reading->draft())
            return EarlierReading{reading->id(), reading->draft()->version()};
    }
    return std::nullopt;
}

void CompositionFeedback::reloadCritiqueFeedback(const Project &project)
{
    CritiqueResult *critique = currentCritique(project);
    // Passage findings don't depend on the reading, so they still show when there is no current
    // critique.
    const QList<CritiqueFinding *> passage = live(project.passageFindings());
    const QList<CritiqueFinding *> reading = critique ? live(critique->findings()) : QList<CritiqueFinding *>();

    QList<CritiqueFinding *> findings = reading + passage;
    // Reading findings were put first and the sort is stable, so they stay ahead of passage
    // findings created at the same instant.
    std::stable_sort(findings.begin(), findings.end(), [](const CritiqueFinding *a, const CritiqueFinding *b) {
        return a->createdAt() < b->createdAt();
    });
    m_model.setCritiqueFindings(findings);
    m_model.setCritiqueConfirmations(critique ? byNumber(live(critique->confirmations()))
                                              : QList<CritiqueConfirmation *>());

    std::optional<QString> headline;
    if (critique) {
        // The central argument stands in only when the simulation is absent. One that is present
        // but blank leaves the headline unset.
        const QString text = text::trimmed(critique->recipientSimulation().value_or(critique->centralArgument()));
        if (!text.isEmpty())
            headline = writerParagraphCitations(text);
    }
    m_model.setCritiqueHeadline(headline);
    m_model.setEarlierReading(earlierReadingOf(project));
    // The confirmations are read back from the member, already filtered and in number order, so
    // this call must come after setCritiqueConfirmations.
    m_model.setFeedbackGroups(buildFeedbackGroups(
        reading, m_critiqueConfirmations, critique ? std::optional(critique->createdAt()) : std::nullopt, passage));
}

// Makes at most one holistic group and one group for each passage session, then orders them all by
// their oldest card. It stores nothing; the caller hands the result on.
QList<CompositionFeedback::Group> CompositionFeedback::buildFeedbackGroups(
    const QList<CritiqueFinding *> &critiqueFindings, const QList<CritiqueConfirmation *> &confirmations,
    const std::optional<QDateTime> &critiqueDate, const QList<CritiqueFinding *> &passageFindings) const
{
    // Read once, so all the relative dates are measured from the same moment.
    const QDateTime now = m_model.clock().now();
    QList<Group> groups;
    if (!critiqueFindings.isEmpty() || !confirmations.isEmpty()) {
        std::optional<QDateTime> earliest;
        for (const CritiqueFinding *finding : critiqueFindings)
            earliest = earliest ? std::min(*earliest, finding->createdAt()) : finding->createdAt();
        for (const CritiqueConfirmation *confirmation : confirmations)
            earliest = earliest ? std::min(*earliest, confirmation->createdAt()) : confirmation->createdAt();
        // The oldest card dates the group: findings from 10:05 and 10:07 with a confirmation from
        // 10:04 give 10:04.
        const QDateTime date = earliest.value_or(critiqueDate.value_or(now));
        groups.append(Group{QStringLiteral("holistic"), QStringLiteral("Holistic critique"),
                            abbreviatedRelativeDate(date, now), byNumber(critiqueFindings), confirmations, date});
    }

    // A finding without a session stands alone, under its own id, so its
    // group is the same one from one reload to the next.
    QList<QUuid> sessions;
    // The hash has no dependable order, so the sessions list remembers the order of first
    // appearance. Findings of sessions A, B, A give the list A, B, with two findings under A.
    QHash<QUuid, QList<CritiqueFinding *>> bySession;
    for (CritiqueFinding *finding : passageFindings) {
        const QUuid session = finding->passageSessionID().value_or(finding->id());
        if (!bySession.contains(session))
            sessions.append(session);
        bySession[session].append(finding);
    }
    for (const QUuid &session : sessions) {
        const QList<CritiqueFinding *> findings = byNumber(bySession.value(session));
        QDateTime earliest = now;
        if (!findings.isEmpty()) {
            // Findings are in number order here, so the first need not be the oldest and the loop
            // has to look at them all.
            earliest = findings.first()->createdAt();
            for (const CritiqueFinding *finding : findings)
                earliest = std::min(earliest, finding->createdAt());
        }
        QStringList parts{abbreviatedRelativeDate(earliest, now)};
        // Only the lowest-numbered finding supplies the excerpt; if it has no quote, later ones
        // are not tried.
        if (!findings.isEmpty() && findings.first()->quotedSubstring()) {
            const QString excerpt = text::truncated(*findings.first()->quotedSubstring(), 80);
            if (!excerpt.isEmpty())
                parts.append(excerpt);
        }
        // Removing empty parts avoids a stray separator, and with nothing left the subtitle is
        // absent rather than empty.
        parts.removeAll(QString());
        groups.append(Group{standardUuidText(session),
                            QStringLiteral("Passage feedback"),
                            parts.isEmpty() ? std::nullopt : std::optional(parts.join(u" \u00B7 ")),
                            findings,
                            {},
                            earliest});
    }
    // The holistic group was appended first, so on a tie it stays ahead of passage groups.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return a.earliestCreatedAt < b.earliestCreatedAt; });
    return groups;
}

// reloadCritiqueFeedback does not call this, so a change to pins, anchors or dismissals needs its
// own call here.
void CompositionFeedback::refreshFlaggedParagraphs(const Project &project)
{
    const CritiqueResult *critique = currentCritique(project);
    const QList<CritiqueFinding *> all =
        (critique ? critique->findings() : QList<CritiqueFinding *>()) + project.passageFindings();
    QSet<int> flagged;
    for (const CritiqueFinding *finding : all) {
        // The lists are unfiltered, so dismissal is tested here. Pinned findings on paragraphs 2,
        // 2 and 5, with the last dismissed, flag only paragraph 2.
        if (finding->paragraphAnchor() && finding->isPinned() && !finding->dismissedAt())
            flagged.insert(int(*finding->paragraphAnchor()));
    }
    m_model.setFlaggedParagraphs(flagged);
}

} // namespace scrivet
