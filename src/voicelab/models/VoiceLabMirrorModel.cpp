#include "voicelab/models/VoiceLabMirrorModel.h"

#include "core/Clock.h"
#include "voice/engine/PortraitBuilder.h"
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
    return {};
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
    for (const QChar c : sentence)
        if (c != u' ' && c != u'\t')
            return true;
    return false;
}

bool VoiceLabMirrorModel::stillPending()
{
    if (m_result || !isPending()) {
        backToPortrait();
        return false;
    }
    return true;
}

void VoiceLabMirrorModel::answered(Result result)
{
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
    if (!stillPending() || !canAdmireNotWrite())
        return false;
    m_workspace.voice().admireNotWrite();
    answered(Result::admire);
    return true;
}

bool VoiceLabMirrorModel::placeSentence(const QString &sentence)
{
    if (!canPlace(sentence) || !stillPending())
        return false;
    if (!m_workspace.voice().placeMirrorSentence(sentence)) {
        m_unplaceable = true;
        emit changed();
        return false;
    }
    m_placed = sentence;
    answered(Result::reach);
    return true;
}

bool VoiceLabMirrorModel::clearFinding()
{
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
    if (m_onPortrait)
        m_onPortrait();
}

} // namespace scrivet
