/*
 * Keeps the passage being typed and a pending removal locally, while stored passages are read from
 * the workspace on each call. passagesChanged relays the workspace's voice revision, and changed
 * covers the form and the pending removal. Removing takes two steps: a request keeps a copy, then
 * confirming removes by id or cancelling drops it.
 */
#include "voicelab/models/VoiceLabAdmireModel.h"

#include "voice/engine/VoiceDetectors.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

VoiceLabAdmireModel::VoiceLabAdmireModel(WorkspaceStore &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    connect(&workspace.voice(), &WorkspaceVoice::voiceRevisionChanged, this, &VoiceLabAdmireModel::passagesChanged);
}

std::vector<VoiceDecisions::AdmiredPassage> VoiceLabAdmireModel::passages() const
{
    return m_workspace.voice().voiceDecisions().admired;
}

void VoiceLabAdmireModel::setText(const QString &text)
{
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

void VoiceLabAdmireModel::setAuthor(const QString &author)
{
    if (m_author == author)
        return;
    m_author = author;
    emit changed();
}

bool VoiceLabAdmireModel::canAdd() const
{
    return VoiceDetectors::words(m_text).size() >= minimumWords;
}

void VoiceLabAdmireModel::add()
{
    if (!canAdd())
        return;
    // Must come before the clears, since it hands over the fields as they stand. Clearing them
    // directly rather than through the setters gives one signal for both.
    m_workspace.voice().addAdmiredPassage(m_text, m_author);
    m_text.clear();
    m_author.clear();
    emit changed();
}

void VoiceLabAdmireModel::requestRemoval(const VoiceDecisions::AdmiredPassage &passage)
{
    // A second request replaces the first, so at most one passage awaits confirmation.
    m_pendingRemoval = passage;
    emit changed();
}

void VoiceLabAdmireModel::confirmRemoval()
{
    if (m_pendingRemoval)
        m_workspace.voice().removeAdmiredPassage(m_pendingRemoval->id);
    // With nothing pending this returns without a signal, so a repeated confirm has no effect.
    cancelRemoval();
}

void VoiceLabAdmireModel::cancelRemoval()
{
    if (!m_pendingRemoval)
        return;
    m_pendingRemoval.reset();
    emit changed();
}

QString VoiceLabAdmireModel::authorLabel(const VoiceDecisions::AdmiredPassage &passage)
{
    return passage.author.isEmpty() ? QStringLiteral("Unattributed") : passage.author;
}

QString VoiceLabAdmireModel::removeAccessibleName(const VoiceDecisions::AdmiredPassage &passage)
{
    return QStringLiteral("Remove the passage by ") +
        (passage.author.isEmpty() ? QStringLiteral("an unattributed writer") : passage.author);
}

} // namespace scrivet
