#pragma once

#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceSittingContent.h"
#include "voicelab/models/VoiceLabScreen.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

class WorkspaceStore;

// The sitting's shell: the step on view, the progress row's four listed
// steps and what each step's completion leads to. It holds no answers: every
// step stores what the writer gives at the moment it is given. Main thread only.
class VoiceSittingModel final : public QObject {
    Q_OBJECT

public:
    VoiceSittingModel(WorkspaceStore &workspace, VoiceSittingStep step, std::function<void()> onFinished,
                      std::function<void()> onLeave, QObject *parent = nullptr);

    // The first step the writer has neither completed nor passed.
    static VoiceSittingStep resumeStep(const VoiceDecisions::SittingProgress &progress);
    // The step for a raw value 0 to 4; none outside.
    static std::optional<VoiceSittingStep> stepFromRaw(int raw);
    // The four steps of the progress row, in order.
    static std::vector<VoiceSittingStep> listedSteps();
    // "I · Pairs" ...; empty for the reserve, which the row does not list.
    static QString stepTitle(VoiceSittingStep step);
    static QString portraitLinkTitle();
    static QString leaveLinkTitle();
    static QString leaveAccessibleName();

    VoiceSittingStep step() const { return m_step; }
    // The reserve counts under "I · Pairs".
    bool isCurrent(VoiceSittingStep listed) const;
    // A progress-row press: any listed step, nothing recorded.
    void selectStep(VoiceSittingStep step);
    void openPortrait();
    void leave();

    // The reserve round's pairs, from the stored queue in queue order;
    // ids that name no built-in pair are dropped.
    std::vector<VoiceSittingContent::Pair> reservePairs() const;
    // What the step on view does when it reports it is done.
    void stepDone();

signals:
    void stepChanged();

private:
    void setStep(VoiceSittingStep step);

    WorkspaceStore &m_workspace;
    VoiceSittingStep m_step;
    std::function<void()> m_onFinished;
    std::function<void()> m_onLeave;
};

// One round of sentence pairs, main or reserve. The answers drawn are read
// afresh from the store; only the position, the composing card and the
// remark on the pair just left are local. Main thread only.
class VoiceSittingPairsModel final : public QObject {
    Q_OBJECT

public:
    using Answer = VoiceDecisions::SittingProgress::PairAnswer;
    struct Reply {
        VoiceAxis axis = VoiceAxis::plainOrnate;
        QString note;
        friend bool operator==(const Reply &, const Reply &) = default;
    };
    struct SoFarRow {
        QString label;
        QString wording;
        friend bool operator==(const SoFarRow &, const SoFarRow &) = default;
    };
    enum class Side { left, right };

    VoiceSittingPairsModel(WorkspaceStore &workspace, std::vector<VoiceSittingContent::Pair> pairs, bool isReserve,
                           std::function<void()> onDone, QObject *parent = nullptr);

    static QString neitherNote();
    static QString ownNote();

    // Calls onDone at once when the round has no pairs.
    void appeared();

    const std::vector<VoiceSittingContent::Pair> &pairs() const { return m_pairs; }
    bool isReserve() const { return m_isReserve; }
    int index() const { return m_index; }
    bool isComposing() const { return m_composing; }
    const QString &draft() const { return m_draft; }
    void setDraft(const QString &draft);
    const std::optional<Reply> &lastReply() const { return m_lastReply; }

    // The pair on view, held to the last one; none when there are none.
    std::optional<VoiceSittingContent::Pair> pair() const;
    std::optional<Answer> storedAnswer() const;
    QString positionLine() const;
    // Which side card A (first) shows: the main round starts left-first and
    // alternates, the reserve round starts right-first.
    Side sideOfCard(int card) const;
    QString sentenceOfCard(int card) const;
    bool isCardSelected(int card) const;
    bool isCardDimmed(int card) const;
    // The writer's own sentence, shown while not composing.
    std::optional<QString> ownSentence() const;
    bool canUseMine() const;
    bool showsPrevious() const { return m_index >= 1; }
    // "Pass" with no stored answer; else "Finish the pairs" or "Next pair →".
    QString forwardTitle() const;
    bool forwardIsPass() const;

    // The margin's reply to the stored answer, when there is one.
    std::optional<QString> replyNote() const;
    QString listenedLine() const;
    static QString listenedLine(VoiceAxis axis, bool last);
    std::vector<SoFarRow> soFar() const;

    void pickCard(int card);
    void writeMyWay();
    void useMine();
    void cancelComposing();
    void neither();
    void pass();
    void next();
    void previous();

signals:
    void changed();

private:
    void record(const VoiceSittingContent::Pair &pair, const Answer &answer);
    // Moves on; on the last pair the reply is set first and onDone comes
    // last, since onDone may replace (and delete) this step.
    void advance(std::optional<Reply> reply);

    WorkspaceStore &m_workspace;
    std::vector<VoiceSittingContent::Pair> m_pairs;
    bool m_isReserve;
    std::function<void()> m_onDone;
    int m_index = 0;
    bool m_composing = false;
    QString m_draft;
    std::optional<Reply> m_lastReply;
};

} // namespace scrivet
