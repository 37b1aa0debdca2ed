/*
 * Holds one mirror finding, words it for the screen and carries the writer's answer to the store.
 * An answer first checks that the finding is still pending, then calls the store, and then either
 * records a result, which makes the view show a reply, or leaves through a callback. The finding
 * is a copy taken at construction, so the wording stays put while the store moves on. Once a
 * result is recorded, further answers and branch changes are refused.
 */
#include "voicelab/models/VoiceLabMirrorModel.h"

#include "core/Clock.h"
#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/PortraitBuilder.h"
#include "voice/engine/VoiceDetectors.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

VoiceLabMirrorModel::VoiceLabMirrorModel(WorkspaceStore &workspace, VoiceDecisions::MirrorFinding finding,
                                         std::function<void()> onPortrait, std::function<void()> onBringPages,
                                         QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_finding(std::move(finding))
    , m_onPortrait(std::move(onPortrait))
    , m_onBringPages(std::move(onBringPages))
{
}

QString VoiceLabMirrorModel::unplaceableNote()
{
    return QStringLiteral("I can't place that sentence on this axis. Try one that makes the same claim.");
}

QString VoiceLabMirrorModel::replyHeading(Result result)
{
    switch (result) {
    case Result::thread: return QStringLiteral("It's a thread now.");
    case Result::left: return QStringLiteral("Then it stays.");
    case Result::admire: return QStringLiteral("Then I mistook your taste for your aim.");
    case Result::reach: return QStringLiteral("That's your reach now.");
    }
    // The switch covers the whole enum, so this is reached only by a value outside it.
    return {};
}

QString VoiceLabMirrorModel::replyBody(Result result)
{
    switch (result) {
    case Result::thread:
        return QStringLiteral("I'll mark it in your draft the first two times, then just keep count. Reviews will "
                              "hold to it too, so no pass will tell you to undo what you've decided.");
    case Result::left:
        return QStringLiteral("I've noted this as a choice, not a habit. I won't raise it again unless you ask, and "
                              "reviews won't either.");
    case Result::admire:
        return QStringLiteral("Liking a sentence as a reader isn't wanting to write it. Your reach moves back to "
                              "where you already write, so there's no gap here.");
    case Result::reach:
        return QStringLiteral("I'll measure against your sentence, not mine. It stays in pencil until your drafts "
                              "agree with it.");
    }
    return {};
}

QString VoiceLabMirrorModel::draftPhrase() const
{
    // The clock is read on every call, so the same finding can be named differently as time
    // passes.
    return VoiceLabPresentation::draftLabel(m_finding.draftDate, m_workspace.clock().now());
}

QString VoiceLabMirrorModel::eyebrow() const
{
    return draftPhrase() + QStringLiteral(" · ") + m_finding.pieceTitle;
}

QString VoiceLabMirrorModel::heading() const
{
    if (m_finding.outcome == VoiceDecisions::MirrorFinding::Outcome::disconfirmed)
        return QStringLiteral("I listened, and didn't hear it.");
    return m_finding.choseIsWritersOwn ? QStringLiteral("Two sentences. Both yours.")
                                       : QStringLiteral("One you chose. One you wrote.");
}

QString VoiceLabMirrorModel::chosenLabel() const
{
    return m_finding.choseIsWritersOwn ? QStringLiteral("You wrote, in the sitting")
                                       : QStringLiteral("You chose, in the sitting");
}

QString VoiceLabMirrorModel::wroteLabel() const
{
    // The phrase is lowered because here it stands inside a sentence; the eyebrow uses it as it
    // comes.
    return QStringLiteral("You wrote, in ") + draftPhrase().toLower();
}

QString VoiceLabMirrorModel::disagreementLine() const
{
    return PortraitBuilder::disagreementLine(m_finding.axis);
}

QString VoiceLabMirrorModel::othersLinkTitle() const
{
    if (m_finding.others.isEmpty())
        return {};
    // The title names what a click will do. With 3 others it reads "See the others like it (3)"
    // while closed and "Hide the others" once open.
    if (m_showOthers)
        return QStringLiteral("Hide the others");
    return QStringLiteral("See the others like it (%1)").arg(m_finding.others.size());
}

QString VoiceLabMirrorModel::claimLine() const
{
    // Stays empty when no pair has the axis, and the line then ends after "The claim: ".
    QString gist;
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        if (pair.axis == m_finding.axis) {
            gist = pair.gist;
            break;
        }
    }
    return QStringLiteral("Then show me what you'd have written instead. The claim: ") + gist;
}

QString VoiceLabMirrorModel::disconfirmedBody() const
{
    QString axisWords = axisDescription(m_finding.axis).toLower();
    // The description goes into the middle of a sentence, so its own full stop has to go.
    if (axisWords.endsWith(u'.'))
        axisWords.chop(1);
    return QStringLiteral("I listened for %1 in %2, and it matched the way you choose. My hunch was wrong, so I've "
                          "let it go.")
        .arg(axisWords, draftPhrase().toLower());
}

QString VoiceLabMirrorModel::marginLead() const
{
    if (m_finding.outcome == VoiceDecisions::MirrorFinding::Outcome::disconfirmed)
        return QStringLiteral("I only tell you what I listened for when there's something to report — including "
                              "when I was wrong.");
    return QStringLiteral("At the end of the sitting I had a hunch. ") + draftPhrase() +
        QStringLiteral(" confirmed it.");
}

QString VoiceLabMirrorModel::leftAloneLine(const VoiceDecisions::JustifiedNote &note)
{
    return QStringLiteral("I left “") + note.sentence + QStringLiteral("” alone. ") + note.reason;
}

QList<std::pair<qsizetype, qsizetype>> VoiceLabMirrorModel::hedgeRanges(VoiceAxis axis, const QString &text)
{
    // Ranges are grouped by phrase, not sorted by position, and ranges of different phrases may
    // overlap. For the phrase "maybe", the text "Maybe, maybe" gives (0, 5) and (7, 5).
    QList<std::pair<qsizetype, qsizetype>> ranges;
    if (axis != VoiceAxis::hedgedCommitted)
        return ranges;
    for (const QString &phrase : VoiceDetectors::hedgePhrases(text)) {
        // An empty phrase matches everywhere and has size 0, so the search below would stay at one
        // position forever.
        if (phrase.isEmpty())
            continue;
        for (qsizetype at = text.indexOf(phrase, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(phrase, at + phrase.size(), Qt::CaseInsensitive))
            ranges.append({at, phrase.size()});
    }
    return ranges;
}

void VoiceLabMirrorModel::openNotMe()
{
    // Only an already open first branch is ignored, so calling this from the sentence field steps
    // back to the four answers.
    if (m_result || m_choice == Choice::notMe)
        return;
    m_choice = Choice::notMe;
    emit changed();
}

void VoiceLabMirrorModel::openNeither()
{
    // The sentence field opens only from the four answers, not straight from the closed state.
    if (m_result || m_choice != Choice::notMe)
        return;
    m_choice = Choice::notMeNeither;
    emit changed();
}

void VoiceLabMirrorModel::toggleOthers()
{
    if (m_finding.others.isEmpty())
        return;
    m_showOthers = !m_showOthers;
    emit changed();
}

void VoiceLabMirrorModel::setSentence(const QString &sentence)
{
    // An unchanged text emits nothing, so a field that writes its text back on `changed` does not
    // start a loop.
    if (m_sentence == sentence)
        return;
    m_sentence = sentence;
    emit changed();
}

bool VoiceLabMirrorModel::isPending() const
{
    const std::optional<VoiceDecisions::MirrorFinding> pending = m_workspace.voice().voiceDecisions().pendingFinding;
    // The finding's identity, not its stored form: dates and texts may come
    // back from storage written differently.
    return pending && pending->outcome == m_finding.outcome && pending->axis == m_finding.axis &&
        pending->mode == m_finding.mode && pending->projectID == m_finding.projectID &&
        pending->draftID == m_finding.draftID && pending->draftVersion == m_finding.draftVersion &&
        pending->sampleID == m_finding.sampleID;
}

bool VoiceLabMirrorModel::canPlace(const QString &sentence)
{
    // One other character is enough: "" and " \t" are refused, while "\n" passes.
    for (const QChar c : sentence)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

bool VoiceLabMirrorModel::stillPending()
{
    // A recorded result counts as no longer pending whatever the store holds, so a second click
    // cannot answer twice.
    if (m_result || !isPending()) {
        backToPortrait();
        return false;
    }
    return true;
}

void VoiceLabMirrorModel::answered(Result result)
{
    // Set before the signal, because listeners read the result while handling it.
    m_result = result;
    emit changed();
}

bool VoiceLabMirrorModel::followGap()
{
    if (!stillPending())
        return false;
    m_workspace.voice().followMirrorGap();
    answered(Result::thread);
    return true;
}

bool VoiceLabMirrorModel::leaveGap()
{
    if (!stillPending())
        return false;
    m_workspace.voice().leaveMirrorGap();
    answered(Result::left);
    return true;
}

bool VoiceLabMirrorModel::notMe()
{
    if (!stillPending())
        return false;
    // No result is recorded here: this answer has no reply text and moves on to bringing pages.
    // The store is told first, so whatever the callback opens sees the dismissal.
    m_workspace.voice().dismissMirrorFinding();
    if (m_onBringPages)
        m_onBringPages();
    return true;
}

bool VoiceLabMirrorModel::rejectDraft()
{
    if (!stillPending())
        return false;
    m_workspace.voice().rejectMirrorDraft();
    backToPortrait();
    return true;
}

bool VoiceLabMirrorModel::canAdmireNotWrite() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    // Built anew on every call, so the answer follows evidence that arrived while the finding was
    // on view. This costs a full portrait build.
    const PortraitBuilder::Portrait portrait =
        PortraitBuilder::build(voice.voiceEvidenceItems(), voice.voiceDecisions(), m_workspace.clock().now());
    return portrait.writeMark(m_finding.axis, m_finding.mode).has_value();
}

QString VoiceLabMirrorModel::admireUnavailableHelp()
{
    return QStringLiteral("Not heard yet");
}

bool VoiceLabMirrorModel::admireNotWrite()
{
    // The order matters: a stale finding goes back to the portrait, whereas a missing write mark
    // returns false and leaves the screen as it is.
    if (!stillPending() || !canAdmireNotWrite())
        return false;
    m_workspace.voice().admireNotWrite();
    answered(Result::admire);
    return true;
}

bool VoiceLabMirrorModel::placeSentence(const QString &sentence)
{
    // Blank text is turned down before the pending check, so it does not send the writer back to
    // the portrait even if the finding is stale.
    if (!canPlace(sentence) || !stillPending())
        return false;
    // A refusal by the store records no result. The finding stays on view with the unplaceable
    // flag set, and another sentence can be tried.
    if (!m_workspace.voice().placeMirrorSentence(sentence)) {
        m_unplaceable = true;
        emit changed();
        return false;
    }
    // Stored before `answered` emits, so the reply can already show the sentence.
    m_placed = sentence;
    answered(Result::reach);
    return true;
}

bool VoiceLabMirrorModel::clearFinding()
{
    // Asks `isPending` rather than `stillPending`, so a recorded result does not matter here. Both
    // paths end at the portrait; the return value tells whether the store was asked to clear.
    if (!isPending()) {
        backToPortrait();
        return false;
    }
    m_workspace.voice().clearMirrorFinding();
    backToPortrait();
    return true;
}

void VoiceLabMirrorModel::backToPortrait()
{
    // Calling an empty std::function throws, so a missing callback is skipped. After this call the
    // answer methods just return a constant and touch no member.
    if (m_onPortrait)
        m_onPortrait();
}

} // namespace scrivet
