/*
 * Lets the writer correct one axis of the portrait in one of three ways: bring more pages, move
 * the reach to where they write, or offer a sentence of their own. The first only calls the host;
 * the other two change the workspace and then call onDone. Composing is a local mode that shows
 * the sentence field, and switching it touches nothing stored.
 */
#include "voicelab/models/VoiceLabCorrectionModel.h"

#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/PortraitBuilder.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

VoiceLabCorrectionModel::VoiceLabCorrectionModel(WorkspaceStore &workspace, VoiceAxis axis, std::optional<Mode> mode,
                                                 std::function<void()> onBringPages, std::function<void()> onDone,
                                                 QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_axis(axis)
    , m_mode(mode)
    , m_onBringPages(std::move(onBringPages))
    , m_onDone(std::move(onDone))
{
}

QString VoiceLabCorrectionModel::claim(VoiceAxis axis)
{
    // The first pair on the axis supplies the claim; an axis without a pair yields an empty
    // string.
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        if (pair.axis == axis)
            return pair.gist;
    }
    return QString();
}

QString VoiceLabCorrectionModel::unplaceableNote()
{
    return QStringLiteral("I can't place that sentence on this axis. Try one that makes the same claim.");
}

bool VoiceLabCorrectionModel::canAdmire() const
{
    const WorkspaceVoice &voice = m_workspace.voice();
    // Each call builds a new portrait from the current evidence and decisions, so the answer is
    // never stale but costs a full build. admireHelp() and admire() pay it too.
    const PortraitBuilder::Portrait portrait =
        PortraitBuilder::build(voice.voiceEvidenceItems(), voice.voiceDecisions(), m_workspace.clock().now());
    return portrait.writeMark(m_axis, m_mode).has_value();
}

QString VoiceLabCorrectionModel::admireHelp() const
{
    return canAdmire() ? QString() : QStringLiteral("Not heard yet");
}

bool VoiceLabCorrectionModel::canUseSentence() const
{
    qsizetype start = 0;
    qsizetype end = m_sentence.size();
    // Only spaces and tabs count as blank. Two spaces end with start equal to end and are refused,
    // while " a " leaves one character. The bounds serve this check alone; useSentence() passes
    // the sentence untrimmed.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(m_sentence[start]))
        ++start;
    while (end > start && blank(m_sentence[end - 1]))
        --end;
    return end > start;
}

QString VoiceLabCorrectionModel::composingBody() const
{
    return QStringLiteral("Then show me what you'd have written instead. The claim: ") + claim(m_axis);
}

void VoiceLabCorrectionModel::bringPages()
{
    if (m_onBringPages)
        m_onBringPages();
}

bool VoiceLabCorrectionModel::admire()
{
    if (!canAdmire())
        return false;
    // The move is made before onDone, so the host finds the workspace already updated.
    m_workspace.voice().moveReachToWrite(m_axis, m_mode);
    if (m_onDone)
        m_onDone();
    return true;
}

void VoiceLabCorrectionModel::compose()
{
    if (m_composing)
        return;
    m_composing = true;
    emit changed();
}

void VoiceLabCorrectionModel::back()
{
    if (!m_composing)
        return;
    // The typed sentence is kept, so composing again picks up where the writer left off.
    m_composing = false;
    emit changed();
}

void VoiceLabCorrectionModel::setSentence(const QString &sentence)
{
    if (m_sentence == sentence)
        return;
    m_sentence = sentence;
    emit changed();
}

bool VoiceLabCorrectionModel::useSentence()
{
    if (!canUseSentence())
        return false;
    if (m_workspace.voice().placeOwnSentence(m_axis, m_sentence)) {
        if (m_onDone)
            m_onDone();
        return true;
    }
    // Reached when the workspace couldn't place the sentence: the text stays for editing and
    // onDone isn't called.
    m_unplaceable = true;
    emit changed();
    return false;
}

void VoiceLabCorrectionModel::cancel()
{
    // Cancelling ends through the same callback as a successful correction, so the callback alone
    // doesn't tell the host which happened.
    if (m_onDone)
        m_onDone();
}

} // namespace scrivet
