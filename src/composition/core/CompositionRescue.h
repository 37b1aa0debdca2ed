#pragma once

#include "composition/core/CompositionTask.h"
#include "composition/core/StuckSignal.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Project;
class WorkingNote;

// The rescue of a writer stuck on a paragraph in the Composition room: each
// paragraph's edit history, the paragraph the writer is on and since when,
// the poll that looks for a stuck paragraph, the mentor's unasked remark
// (whether one may be offered, its request, the remarks not yet seen) and
// the offer made about it, and the writer's answer (talking it through, or
// the working notes ranked against the paragraph). Owned by the room's view
// model, which forwards here and tells its readers when a setter reports a
// change. Main thread only.
class CompositionRescue final {
public:
    explicit CompositionRescue(CompositionViewModel &model);
    CompositionRescue(const CompositionRescue &) = delete;
    CompositionRescue &operator=(const CompositionRescue &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const std::optional<CompositionTask> &rescuePollTask() const { return m_rescuePollTask; }
    bool setRescuePollTask(const std::optional<CompositionTask> &value);
    const std::optional<StuckSignal> &rescueOffer() const { return m_rescueOffer; }
    bool setRescueOffer(const std::optional<StuckSignal> &value);
    const std::optional<int> &activeParagraphIndex() const { return m_activeParagraphIndex; }
    bool setActiveParagraphIndex(const std::optional<int> &value);
    const std::optional<QDateTime> &activeParagraphSince() const { return m_activeParagraphSince; }
    bool setActiveParagraphSince(const std::optional<QDateTime> &value);
    const QHash<int, ParagraphEditHistory> &paragraphEditHistories() const { return m_paragraphEditHistories; }
    bool setParagraphEditHistories(const QHash<int, ParagraphEditHistory> &value);
    const QSet<int> &rescuedParagraphIndices() const { return m_rescuedParagraphIndices; }
    bool setRescuedParagraphIndices(const QSet<int> &value);
    const std::optional<QDateTime> &lastRescueOfferAt() const { return m_lastRescueOfferAt; }
    bool setLastRescueOfferAt(const std::optional<QDateTime> &value);
    const std::optional<QString> &rescueRevisionTarget() const { return m_rescueRevisionTarget; }
    bool setRescueRevisionTarget(const std::optional<QString> &value);
    const std::optional<QString> &materialRankAnchor() const { return m_materialRankAnchor; }
    bool setMaterialRankAnchor(const std::optional<QString> &value);
    // Open when the room opens and again at every message of the writer.
    const bool &ambientChannelOpen() const { return m_ambientChannelOpen; }
    bool setAmbientChannelOpen(const bool &value);
    const std::optional<CompositionTask> &ambientFeedbackTask() const { return m_ambientFeedbackTask; }
    bool setAmbientFeedbackTask(const std::optional<CompositionTask> &value);
    const int &unreadAmbientCount() const { return m_unreadAmbientCount; }
    bool setUnreadAmbientCount(const int &value);

    // ---- Operations ------------------------------------------------------

    void recordParagraphEdits(const QStringList &newTexts, const QStringList &previousTexts);
    // Starts the poll unless it runs.
    void startRescuePoll();
    void stopRescuePoll();
    void checkForStuckParagraph();
    int activeParagraphLength() const;
    void speakUpAboutStuckParagraph(const StuckSignal &signal);
    void recordRescueOffer(const StuckSignal &signal, const QDateTime &now);
    static QString ambientReasonText(const StuckSignal::Reason &reason);
    // Forgets the offer, the active paragraph and the histories; tells of
    // the histories and the rescued paragraphs even when already empty.
    void resetRescueState();
    // `offset` in characters from the buffer's start; none outside it.
    void updateActiveParagraph(std::optional<qsizetype> offset);
    // The same with the paragraph already found.
    void updateActiveParagraphIndex(std::optional<int> index);
    void respondToRescueOffer(bool seeRelatedMaterial);
    void talkItThrough(int paragraphIndex);
    void seeRelatedMaterial(int paragraphIndex);
    void postAmbientMentorTurn(const QString &text, Project &project);
    // The working notes, ranked against `materialRankAnchor` when it is set.
    QList<WorkingNote *> rankedWorkingNotes() const;

private:
    void runRescuePollRound(CompositionTask task);
    // The characters of `text`, now at `position`, taken from the last
    // commit's count when it is the same string there or `shift` positions
    // up (a paragraph moved by paragraphs added or taken away above it).
    qint64 charactersOf(const QString &text, qsizetype position, qsizetype shift) const;
    // The last commit's count of the text at `position`, when `text` is that
    // same string; -1 otherwise.
    qint64 countedAt(qsizetype position, const QString &text) const;

    CompositionViewModel &m_model;
    std::optional<CompositionTask> m_rescuePollTask;
    std::optional<StuckSignal> m_rescueOffer;
    std::optional<int> m_activeParagraphIndex;
    std::optional<QDateTime> m_activeParagraphSince;
    QHash<int, ParagraphEditHistory> m_paragraphEditHistories;
    QSet<int> m_rescuedParagraphIndices;
    std::optional<QDateTime> m_lastRescueOfferAt;
    std::optional<QString> m_rescueRevisionTarget;
    std::optional<QString> m_materialRankAnchor;
    bool m_ambientChannelOpen = true;
    std::optional<CompositionTask> m_ambientFeedbackTask;
    int m_unreadAmbientCount = 0;
    // The last commit's texts, kept so their storage stays theirs, and the
    // characters of each (-1 where not counted), by position.
    QStringList m_countedTexts;
    QList<qint64> m_countedCharacters;
};

} // namespace scrivet
