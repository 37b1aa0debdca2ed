/*
 * Backs the tray of writing samples: adding, renaming, sorting by kind, removing and dropping
 * files. Edits go straight to the store, whose revision signal is passed on to refresh the list
 * and the listening card. A drop runs as a chain that reads one file, stores it and then starts on
 * the next, while titles still to come are shown as waiting. The chain ends when the files run out
 * or the store refuses one for a reason other than empty text.
 */
#include "voicelab/models/VoiceLabTrayModel.h"

#include "core/WhenFinished.h"
#include "model/voice/VoiceSample.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoiceSampleFileRead.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QPromise>

namespace scrivet {

// The state of one drop, shared by the queued steps that carry it along. The step in progress
// holds the reference, so the run lives as long as its chain. Destroying an unfinished QPromise
// cancels its future, so a caller is not left waiting on an abandoned run.
struct VoiceLabTrayModel::DropRun {
    QList<QUrl> urls;
    // Index of the first file not yet begun; it moves on before the read starts.
    qsizetype next = 0;
    // The first problem met; later ones do not replace it.
    std::optional<QString> message;
    QPromise<void> done;
};

namespace {

// The title a dropped file's sample will show.
QString trayWaitingTitle(const QUrl &url)
{
    // Adding and removing a waiting row both go through this, so the two strings match. A name
    // that gives no title is shown as it is.
    return VoiceSample::titleFromFilename(url.fileName()).value_or(url.fileName());
}

} // namespace

VoiceLabTrayModel::VoiceLabTrayModel(WorkspaceStore &workspace, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
{
    connect(&workspace.voice(), &WorkspaceVoice::voiceRevisionChanged, this, [this] {
        // Both are announced on every revision, without checking which of them really changed.
        emit samplesChanged();
        emit listeningCardChanged();
    });
}

QList<VoiceSample *> VoiceLabTrayModel::samples() const
{
    return m_workspace.voice().voiceSamples();
}

std::optional<VoiceLabPresentation::NextStep> VoiceLabTrayModel::listeningCard() const
{
    const auto gap = m_workspace.voice().voiceDecisions().activeGap;
    // A gap at another stage gets no card; `sheetInitialMode` applies the same test, so card and
    // sheet agree.
    if (!gap || gap->stage != VoiceDecisions::GapState::Stage::listening)
        return std::nullopt;
    const QString kind = VoiceLabPresentation::kindNoun(gap->mode);
    return VoiceLabPresentation::NextStep{
        VoiceLabPresentation::NextStep::Stage::listening,
        QStringLiteral("Bring ") + kind + QStringLiteral(" and I'll check it."),
        QStringLiteral("I'm listening for ") + VoiceLabPresentation::gapPhrase(gap->axis) + QStringLiteral(". Add ") +
            kind + QStringLiteral(" you've written, marked as that kind, and I'll tell you what I find."),
        {}};
}

std::optional<Mode> VoiceLabTrayModel::sheetInitialMode() const
{
    const auto gap = m_workspace.voice().voiceDecisions().activeGap;
    if (!gap || gap->stage != VoiceDecisions::GapState::Stage::listening)
        return std::nullopt;
    // May itself be empty, so the caller cannot tell a gap without a mode from no gap at all.
    return gap->mode;
}

void VoiceLabTrayModel::setAddingSample(bool adding)
{
    if (m_addingSample == adding)
        return;
    m_addingSample = adding;
    emit addingSampleChanged();
}

std::optional<VoiceSampleAddFailure> VoiceLabTrayModel::addSample(const QString &text, const QString &title,
                                                                  std::optional<Mode> mode,
                                                                  const std::optional<QString> &filename)
{
    auto result = m_workspace.voice().addVoiceSample(text, title, QStringLiteral("other"), mode, filename);
    // On failure the sheet stays open and the reason goes back to the caller; success closes it.
    if (auto *failure = std::get_if<VoiceSampleAddFailure>(&result))
        return *failure;
    setAddingSample(false);
    return std::nullopt;
}

void VoiceLabTrayModel::removeSample(const QUuid &sampleID)
{
    m_workspace.voice().removeVoiceSample(sampleID);
}

void VoiceLabTrayModel::setSampleMode(const QUuid &sampleID, std::optional<Mode> mode)
{
    m_workspace.voice().setVoiceSampleMode(sampleID, mode);
}

void VoiceLabTrayModel::beginRename(const VoiceSample &sample)
{
    // The text is filled in before the signal, so a field opened by it starts with the current
    // title.
    m_renameText = sample.displayTitle();
    m_renaming = sample.id();
    emit renamingChanged();
}

void VoiceLabTrayModel::setRenameText(const QString &text)
{
    // Emits nothing: the text comes from the field being typed in.
    m_renameText = text;
}

void VoiceLabTrayModel::saveRename()
{
    // The text is handed over as typed, even if empty. Ending the rename afterwards is shared with
    // cancelling.
    if (m_renaming)
        m_workspace.voice().renameVoiceSample(*m_renaming, m_renameText);
    cancelRename();
}

void VoiceLabTrayModel::cancelRename()
{
    if (!m_renaming)
        return;
    m_renaming.reset();
    emit renamingChanged();
}

QFuture<void> VoiceLabTrayModel::addDroppedFiles(const QList<QUrl> &urls)
{
    auto run = std::make_shared<DropRun>();
    run->urls = urls;
    // Started before the future is handed out, so the caller gets one that is already running.
    run->done.start();
    QFuture<void> finished = run->done.future();
    // One row per file is listed up front, including files whose names give the same title.
    for (const QUrl &url : urls)
        m_waiting.append(trayWaitingTitle(url));
    if (!urls.isEmpty())
        emit waitingTitlesChanged();
    if (!m_dropping) {
        m_dropping = true;
        emit droppingChanged();
    }
    // Reading starts on the next turn: a read that ends at once (a missing
    // file) would otherwise take its row away before the view shows it.
    QMetaObject::invokeMethod(
        this, [this, run] { dropNext(run); }, Qt::QueuedConnection);
    return finished;
}

void VoiceLabTrayModel::dropNext(std::shared_ptr<DropRun> run)
{
    // Also the way out for an empty drop: 0 >= 0 holds at once, so its future still finishes.
    if (run->next >= run->urls.size()) {
        finishDrop(run);
        return;
    }
    // Moving on before the read keeps this file out of the leftovers `finishDrop` clears. If the
    // second of 3 files meets a full library, `next` is 2 and only the third is left.
    const QUrl url = run->urls.at(run->next++);
    const QString filename = url.fileName();
    whenFinished(this, readVoiceSampleForStore(url.toLocalFile()),
                 [this, run, url, filename](const VoiceSampleStoreRead &read) {
                     // The row goes whether or not the file turns out to be readable.
                     stopWaitingFor({url});
                     if (const auto *error = std::get_if<WritingSampleImporter::ImportError>(&read)) {
                         // An unreadable file does not stop the drop. Its message is kept if it is
                         // the first, and shown once the drop ends.
                         if (!run->message)
                             run->message = error->description();
                         dropNext(run);
                         return;
                     }
                     const auto &sample = std::get<VoiceSampleStoreText>(read);
                     // The title is left empty and no kind is set, but the file name goes along.
                     // The measurements come from the read, together with the text.
                     auto added = m_workspace.voice().addVoiceSample(sample.text, QString(), QStringLiteral("other"),
                                                                     std::nullopt, filename, sample.measurements);
                     const auto *failure = std::get_if<VoiceSampleAddFailure>(&added);
                     // A file with empty text is passed over without a message, and the next one
                     // is tried.
                     if (!failure || failure->kind == VoiceSampleAddFailure::Kind::empty) {
                         dropNext(run);
                         return;
                     }
                     // A full library, or a store that cannot be read, ends the drop.
                     if (!run->message)
                         run->message = failure->message();
                     finishDrop(run);
                 });
}

void VoiceLabTrayModel::stopWaitingFor(const QList<QUrl> &urls)
{
    bool removed = false;
    // `removeOne` stands first so that it runs even after an earlier hit. It takes a single row
    // per file, so of two waiting files with the same title one stays listed.
    for (const QUrl &url : urls)
        removed = m_waiting.removeOne(trayWaitingTitle(url)) || removed;
    if (removed)
        emit waitingTitlesChanged();
}

void VoiceLabTrayModel::finishDrop(const std::shared_ptr<DropRun> &run)
{
    // The files a full library left unread.
    stopWaitingFor(run->urls.mid(run->next));
    // A drop without problems has no message, so this also clears the error of an earlier drop.
    if (m_dropError != run->message) {
        m_dropError = run->message;
        emit dropErrorChanged();
    }
    if (m_dropping) {
        m_dropping = false;
        emit droppingChanged();
    }
    // Finished last, so whoever waits on the future finds the rows, the error and the dropping
    // flag already settled.
    run->done.finish();
}

void VoiceLabTrayModel::clearDropError()
{
    if (!m_dropError)
        return;
    m_dropError.reset();
    emit dropErrorChanged();
}

QString VoiceLabTrayModel::countText(qsizetype count)
{
    // Only exactly 1 is singular; 0 gives "0 pieces".
    return count == 1 ? QStringLiteral("1 piece") : QString::number(count) + QStringLiteral(" pieces");
}

QString VoiceLabTrayModel::removalTitle(const QString &displayTitle)
{
    return QStringLiteral("Remove \u201C") + displayTitle + QStringLiteral("\u201D from your samples?");
}

const QList<std::optional<Mode>> &VoiceLabTrayModel::kindMenuModes()
{
    // The empty last entry offers "no kind", which `setSampleMode` accepts like any other choice.
    static const QList<std::optional<Mode>> modes{Mode::narrative, Mode::analytical, Mode::transactional,
                                                  Mode::artistic,  Mode::reflective, std::nullopt};
    return modes;
}

} // namespace scrivet
