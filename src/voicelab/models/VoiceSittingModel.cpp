/*
 * Drives a guided series of questions whose answers live in the workspace store. One model holds
 * the current step and picks the next when a step reports that it is done; the other walks through
 * a list of sentence pairs, writing each answer to the store before it moves on. What the views
 * show of an answer is looked up in the store again on each call, so a change is written first and
 * signalled after. Completion travels outwards through callbacks given at construction.
 */
#include "voicelab/models/VoiceSittingModel.h"

#include "core/Clock.h"
#include "model/voice/VoiceAxis.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QPointer>

namespace scrivet {

using Case = VoiceDecisions::SittingProgress::PairAnswer::Case;

VoiceSittingModel::VoiceSittingModel(WorkspaceStore &workspace, VoiceSittingStep step, std::function<void()> onFinished,
                                     std::function<void()> onLeave, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_step(step)
    , m_onFinished(std::move(onFinished))
    , m_onLeave(std::move(onLeave))
{
}

VoiceSittingStep VoiceSittingModel::resumeStep(const VoiceDecisions::SittingProgress &progress)
{
    // A pass is stored as an answer under the pair's id, so passed pairs count as dealt with here
    // and in the reserve check below.
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs())
        if (!progress.pairAnswers.contains(pair.id))
            return VoiceSittingStep::pairs;
    if (progress.paragraphs.empty() && !progress.paragraphsPassed)
        return VoiceSittingStep::paragraphs;
    // Any one of these four, a small page, its pass, a page or a passed page, is enough to move
    // beyond this step.
    if (!progress.smallPage && !progress.smallPagePassed && progress.pages.empty() && progress.pagesPassed.empty())
        return VoiceSittingStep::smallPage;
    for (const QString &id : progress.reserveQueue)
        if (!progress.pairAnswers.contains(id))
            return VoiceSittingStep::reserve;
    // Also the result when nothing is left to do, so a completed sitting reopens here.
    return VoiceSittingStep::refusals;
}

std::optional<VoiceSittingStep> VoiceSittingModel::stepFromRaw(int raw)
{
    // The bounds are written out by hand, so a step added to the enum needs them changed too.
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return static_cast<VoiceSittingStep>(raw);
}

std::vector<VoiceSittingStep> VoiceSittingModel::listedSteps()
{
    return {VoiceSittingStep::pairs, VoiceSittingStep::paragraphs, VoiceSittingStep::smallPage,
            VoiceSittingStep::refusals};
}

QString VoiceSittingModel::stepTitle(VoiceSittingStep step)
{
    switch (step) {
    case VoiceSittingStep::pairs: return QStringLiteral("I · Pairs");
    case VoiceSittingStep::paragraphs: return QStringLiteral("II · Paragraphs");
    case VoiceSittingStep::smallPage: return QStringLiteral("III · A small page");
    case VoiceSittingStep::reserve: return {};
    case VoiceSittingStep::refusals: return QStringLiteral("IV · Refusals");
    }
    return {};
}

QString VoiceSittingModel::portraitLinkTitle()
{
    return QStringLiteral("V · Portrait");
}
QString VoiceSittingModel::leaveLinkTitle()
{
    return QStringLiteral("About ten minutes · leave whenever");
}
QString VoiceSittingModel::leaveAccessibleName()
{
    return QStringLiteral("Leave the sitting. Your answers are saved.");
}

bool VoiceSittingModel::isCurrent(VoiceSittingStep listed) const
{
    return listed == m_step || (listed == VoiceSittingStep::pairs && m_step == VoiceSittingStep::reserve);
}

void VoiceSittingModel::selectStep(VoiceSittingStep step)
{
    // Does not go through stepDone(), so jumping to a step neither reads own sentences nor plans
    // the reserve.
    setStep(step);
}

void VoiceSittingModel::openPortrait()
{
    // Calling an empty std::function throws, hence the test before each callback.
    if (m_onFinished)
        m_onFinished();
}

void VoiceSittingModel::leave()
{
    if (m_onLeave)
        m_onLeave();
}

std::vector<VoiceSittingContent::Pair> VoiceSittingModel::reservePairs() const
{
    std::vector<VoiceSittingContent::Pair> pairs;
    for (const QString &id : m_workspace.voice().voiceDecisions().sitting.reserveQueue)
        if (std::optional<VoiceSittingContent::Pair> pair = VoiceSittingContent::pair(id))
            pairs.push_back(std::move(*pair));
    return pairs;
}

void VoiceSittingModel::stepDone()
{
    switch (m_step) {
    case VoiceSittingStep::pairs:
        // Called at the end of both rounds of pairs, since the writer can give sentences of their
        // own in either.
        m_workspace.voice().readOwnPairSentences();
        setStep(VoiceSittingStep::paragraphs);
        return;
    case VoiceSittingStep::paragraphs: setStep(VoiceSittingStep::smallPage); return;
    case VoiceSittingStep::smallPage:
        // Planning comes before the queue is looked at, so the choice rests on the queue as it
        // stands afterwards; an empty one skips the reserve.
        m_workspace.voice().planReservePairs();
        setStep(m_workspace.voice().voiceDecisions().sitting.reserveQueue.isEmpty() ? VoiceSittingStep::refusals
                                                                                    : VoiceSittingStep::reserve);
        return;
    case VoiceSittingStep::reserve:
        m_workspace.voice().readOwnPairSentences();
        setStep(VoiceSittingStep::refusals);
        return;
    case VoiceSittingStep::refusals:
        if (m_onFinished)
            m_onFinished();
        return;
    }
}

// Emits even when the step is unchanged, so pressing the current step again still signals.
void VoiceSittingModel::setStep(VoiceSittingStep step)
{
    m_step = step;
    emit stepChanged();
}

// The pairs step.

VoiceSittingPairsModel::VoiceSittingPairsModel(WorkspaceStore &workspace, std::vector<VoiceSittingContent::Pair> pairs,
                                               bool isReserve, std::function<void()> onDone, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_pairs(std::move(pairs))
    , m_isReserve(isReserve)
    , m_onDone(std::move(onDone))
{
}

QString VoiceSittingPairsModel::neitherNote()
{
    return QStringLiteral("Neither — that's useful. This may not be the axis that defines you.");
}

QString VoiceSittingPairsModel::ownNote()
{
    return QStringLiteral("Your sentence, not mine. I'll read where it falls instead of guessing.");
}

void VoiceSittingPairsModel::appeared()
{
    // reservePairs() drops unknown ids, so a round can be empty although the stored queue is not;
    // it then reports itself done.
    if (m_pairs.empty() && m_onDone)
        m_onDone();
}

void VoiceSittingPairsModel::setDraft(const QString &draft)
{
    // The draft stays in memory until useMine() records it. The signal is needed because
    // canUseMine() depends on the draft.
    m_draft = draft;
    emit changed();
}

std::optional<VoiceSittingContent::Pair> VoiceSittingPairsModel::pair() const
{
    if (m_pairs.empty())
        return std::nullopt;
    // Holds the index within the list: with 5 pairs, an index of 7 becomes 4. The empty check must
    // come first, as size() - 1 is unsigned and would wrap at 0.
    return m_pairs[std::min<size_t>(size_t(std::max(m_index, 0)), m_pairs.size() - 1)];
}

std::optional<VoiceSittingPairsModel::Answer> VoiceSittingPairsModel::storedAnswer() const
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown)
        return std::nullopt;
    // Held in a local so that the iterator found below stays valid until the answer is copied out.
    const VoiceDecisions decisions = m_workspace.voice().voiceDecisions();
    const auto found = decisions.sitting.pairAnswers.find(shown->id);
    if (found == decisions.sitting.pairAnswers.end())
        return std::nullopt;
    return found->second;
}

QString VoiceSittingPairsModel::positionLine() const
{
    const QString of = QString::number(m_index + 1) + QStringLiteral(" of ") + QString::number(m_pairs.size());
    return m_isReserve ? QStringLiteral("One more on this · ") + of : QStringLiteral("Pair ") + of;
}

VoiceSittingPairsModel::Side VoiceSittingPairsModel::sideOfCard(int card) const
{
    // In the main round, index 0 gives card 0 the left side and index 1 gives it the right; the
    // reserve adds 1, which swaps them. The side depends only on the round and the index, so a
    // pair looks the same when the writer goes back to it. Any card other than 0 is treated as the
    // second.
    const bool rightFirst = (m_index + (m_isReserve ? 1 : 0)) % 2 == 1;
    const bool first = card == 0;
    return rightFirst == first ? Side::right : Side::left;
}

QString VoiceSittingPairsModel::sentenceOfCard(int card) const
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown)
        return {};
    return sideOfCard(card) == Side::left ? shown->left : shown->right;
}

bool VoiceSittingPairsModel::isCardSelected(int card) const
{
    if (m_composing)
        return false;
    const std::optional<Answer> answer = storedAnswer();
    if (!answer)
        return false;
    // The stored answer names a side, not a card, so it has to be compared through sideOfCard().
    return (answer->answer == Case::left && sideOfCard(card) == Side::left) ||
        (answer->answer == Case::right && sideOfCard(card) == Side::right);
}

bool VoiceSittingPairsModel::isCardDimmed(int card) const
{
    // With neither, an own sentence or a pass stored, no card is selected and both are dimmed.
    return !m_composing && storedAnswer() && !isCardSelected(card);
}

std::optional<QString> VoiceSittingPairsModel::ownSentence() const
{
    const std::optional<Answer> answer = storedAnswer();
    if (m_composing || !answer || answer->answer != Case::own)
        return std::nullopt;
    return answer->sentence;
}

bool VoiceSittingPairsModel::canUseMine() const
{
    return !m_draft.trimmed().isEmpty();
}

bool VoiceSittingPairsModel::forwardIsPass() const
{
    // A stored pass is an answer too, so coming back to a passed pair offers "Next pair →" or
    // "Finish the pairs", not "Pass".
    return !storedAnswer();
}

QString VoiceSittingPairsModel::forwardTitle() const
{
    if (forwardIsPass())
        return QStringLiteral("Pass");
    return m_index + 1 == int(m_pairs.size()) ? QStringLiteral("Finish the pairs") : QStringLiteral("Next pair →");
}

std::optional<QString> VoiceSittingPairsModel::replyNote() const
{
    const std::optional<Answer> answer = storedAnswer();
    if (!answer)
        return std::nullopt;
    switch (answer->answer) {
    // A stored answer exists only when there is a pair on view, so pair() holds a value here.
    case Case::left: return pair()->leftNote;
    case Case::right: return pair()->rightNote;
    case Case::neither: return neitherNote();
    case Case::own: return ownNote();
    case Case::pass: return std::nullopt;
    }
    return std::nullopt;
}

QString VoiceSittingPairsModel::listenedLine(VoiceAxis axis, bool last)
{
    const auto [left, right] = poleLabels(axis);
    return (last ? QStringLiteral("That pair listened for ") : QStringLiteral("This pair listened for ")) +
        left.toLower() + QStringLiteral(" against ") + right.toLower() + QLatin1Char('.');
}

QString VoiceSittingPairsModel::listenedLine() const
{
    // A reply about the pair on view takes precedence over the remark on the one just left. An
    // unanswered or passed pair has no reply, so the earlier remark can still show.
    if (replyNote())
        return listenedLine(pair()->axis, false);
    if (m_lastReply)
        return listenedLine(m_lastReply->axis, true);
    return {};
}

std::vector<VoiceSittingPairsModel::SoFarRow> VoiceSittingPairsModel::soFar() const
{
    const VoiceDecisions decisions = m_workspace.voice().voiceDecisions();
    std::vector<SoFarRow> rows;
    auto consider = [&](const VoiceSittingContent::Pair &p) {
        const auto found = decisions.sitting.pairAnswers.find(p.id);
        // Unanswered and passed pairs give no row, which leaves the pass case in the switch below
        // with nothing to do.
        if (found == decisions.sitting.pairAnswers.end() || found->second.answer == Case::pass)
            return;
        const auto [left, right] = poleLabels(p.axis);
        const QString label = left + QStringLiteral(" / ") + right;
        QString wording;
        switch (found->second.answer) {
        case Case::left: wording = QStringLiteral("leans ") + left.toLower(); break;
        case Case::right: wording = QStringLiteral("leans ") + right.toLower(); break;
        case Case::neither: wording = QStringLiteral("neither"); break;
        case Case::own: wording = QStringLiteral("in your words"); break;
        case Case::pass: return;
        }
        // One row for each label: if an early pair leaned left and a later one on the same axis
        // leans right, the row keeps its place but takes the later wording.
        for (SoFarRow &row : rows)
            if (row.label == label) {
                row.wording = wording;
                return;
            }
        rows.push_back({label, wording});
    };
    for (const VoiceSittingContent::Pair &p : VoiceSittingContent::pairs())
        consider(p);
    // Considered after the main pairs, so a reserve answer overrides a main one on the same axis,
    // whichever was given first.
    for (const VoiceSittingContent::Pair &p : VoiceSittingContent::reservePairs())
        consider(p);
    return rows;
}

void VoiceSittingPairsModel::record(const VoiceSittingContent::Pair &shown, const Answer &answer)
{
    WorkspaceVoice &voice = m_workspace.voice();
    voice.recordPairAnswer(shown.id, answer);
    // Both ids are named whatever the answer, so that changing from an own sentence to a card also
    // covers the entry kept under "-own".
    voice.replaceVoiceEvidence({shown.id, shown.id + QStringLiteral("-own")},
                               PortraitBuilder::choiceEvidence(answer, shown, m_workspace.clock().now()));
}

void VoiceSittingPairsModel::pickCard(int card)
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown)
        return;
    // Picking a card closes the composer without using the draft. It does not advance, so the
    // reply to the choice appears beside the pair and the other card can still be picked.
    m_composing = false;
    record(*shown, Answer{sideOfCard(card) == Side::left ? Case::left : Case::right, {}});
    emit changed();
}

void VoiceSittingPairsModel::writeMyWay()
{
    const std::optional<Answer> answer = storedAnswer();
    // Starts from the stored sentence when there is one, otherwise from nothing; a draft abandoned
    // earlier is overwritten.
    m_draft = answer && answer->answer == Case::own ? answer->sentence : QString();
    m_composing = true;
    emit changed();
}

void VoiceSittingPairsModel::useMine()
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown || !canUseMine())
        return;
    record(*shown, Answer::own(m_draft.trimmed()));
    // The pair leaves the view at once, so its note travels in the Reply to be shown beside the
    // next one. neither() does the same.
    advance(Reply{shown->axis, ownNote()});
}

void VoiceSittingPairsModel::cancelComposing()
{
    m_composing = false;
    emit changed();
}

void VoiceSittingPairsModel::neither()
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown)
        return;
    record(*shown, Answer{Case::neither, {}});
    advance(Reply{shown->axis, neitherNote()});
}

void VoiceSittingPairsModel::pass()
{
    const std::optional<VoiceSittingContent::Pair> shown = pair();
    if (!shown)
        return;
    // Replaces any earlier answer to this pair, unlike next(), which records nothing.
    record(*shown, Answer{Case::pass, {}});
    advance(std::nullopt);
}

void VoiceSittingPairsModel::next()
{
    advance(std::nullopt);
}

void VoiceSittingPairsModel::previous()
{
    if (m_index < 1)
        return;
    m_index -= 1;
    m_composing = false;
    // The remark belongs to a pair left by moving forward and would not fit after a step back.
    m_lastReply.reset();
    emit changed();
}

void VoiceSittingPairsModel::advance(std::optional<Reply> reply)
{
    m_composing = false;
    m_lastReply = std::move(reply);
    // The size is cast to int before the subtraction, so an empty list gives -1 and goes on to
    // onDone instead of wrapping. On the last pair the index stays where it is.
    if (m_index < int(m_pairs.size()) - 1) {
        m_index += 1;
        emit changed();
        return;
    }
    // Everything is set before onDone, which may replace this step.
    emit changed();
    if (m_onDone)
        m_onDone();
}

} // namespace scrivet
