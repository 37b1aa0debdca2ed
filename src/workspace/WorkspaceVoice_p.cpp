/*
 * Helpers for the voice side of a workspace: they pick the draft to read, strip it to the writer's
 * own sentences, build source IDs from a prefix and a UUID, and turn futures into plain callbacks.
 * None of them keeps state between calls.
 */
#include "workspace/WorkspaceVoice_p.h"

#include "core/Uuid.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/WritingSampleImporter.h"

#include <QPromise>

namespace scrivet::detail {

void whenFinished(QFuture<void> future, QObject *context, std::function<void()> done)
{
    // The finished future is dropped unread, so an exception stored in it is not rethrown here.
    scrivet::whenFinished(context, std::move(future), [done = std::move(done)](QFuture<void>) { done(); });
}

QFuture<void> finishedFuture()
{
    // A QPromise destroyed unfinished cancels its future, so start and finish both come before the
    // return.
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

QString sampleSourceID(const QUuid &sampleID)
{
    return QStringLiteral("sample-") + uuidText(sampleID);
}

QString admiredSourceID(const QUuid &passageID)
{
    return QStringLiteral("admired-") + uuidText(passageID);
}

QString projectSourceID(const QUuid &projectID)
{
    return QStringLiteral("project-") + uuidText(projectID);
}

Draft *newestLiveDraft(const Project &project)
{
    // Stays null without live drafts; on equal time and version the first listed stays.
    Draft *newest = nullptr;
    for (Draft *draft : project.liveDrafts()) {
        if (!newest || draft->createdAt() > newest->createdAt() ||
            (draft->createdAt() == newest->createdAt() && draft->version() > newest->version()))
            newest = draft;
    }
    return newest;
}

QString writersOwnText(const Project &project, const Draft &draft)
{
    return project.authorshipLedger().stripLedgerSentences(
        WritingSampleImporter::cleanText(draft.body()),
        [](const QString &text) { return splitIntoSentences(text).sentences; });
}

std::optional<Mode> listeningMode(const Project &project)
{
    const std::optional<Mode> mode = project.mode();
    // An empty mode is unequal to ambiguous and passes through empty.
    return mode == Mode::ambiguous ? std::nullopt : mode;
}

} // namespace scrivet::detail
