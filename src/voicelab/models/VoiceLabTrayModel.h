#pragma once

#include "model/project/Mode.h"
#include "voicelab/core/NextStep.h"
#include "workspace/VoiceSampleAddFailure.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

namespace scrivet {

class VoiceSample;
class WorkspaceStore;

// The bring-pages tray: the writer's samples, the card saying which kind of
// writing to bring while a gap is listened for, the add-sample sheet, the
// rename dialog and the dropping of files. Every change goes through the
// workspace. Main thread only.
class VoiceLabTrayModel final : public QObject {
    Q_OBJECT

public:
    explicit VoiceLabTrayModel(WorkspaceStore &workspace, QObject *parent = nullptr);

    QList<VoiceSample *> samples() const;
    // Shown only while a gap is in its listening stage; it offers no action.
    std::optional<VoiceLabPresentation::NextStep> listeningCard() const;
    // The kind the add-sample sheet starts on: the listened gap's.
    std::optional<Mode> sheetInitialMode() const;

    // The add-sample sheet.
    bool isAddingSample() const { return m_addingSample; }
    void setAddingSample(bool adding);
    // Adds a sample; a refusal is handed back and leaves the sheet open.
    std::optional<VoiceSampleAddFailure> addSample(const QString &text, const QString &title, std::optional<Mode> mode,
                                                   const std::optional<QString> &filename);

    // Samples panel answers.
    void removeSample(const QUuid &sampleID);
    void setSampleMode(const QUuid &sampleID, std::optional<Mode> mode);

    // The rename dialog.
    const std::optional<QUuid> &renamingSample() const { return m_renaming; }
    const QString &renameText() const { return m_renameText; }
    void beginRename(const VoiceSample &sample);
    void setRenameText(const QString &text);
    // Saves the typed title (a blank one changes nothing) and closes.
    void saveRename();
    void cancelRename();

    // Adds dropped files in order: each is read off the main thread and
    // added on it. The first failure's sentence becomes dropError; a full
    // library or an unreadable store ends the drop, and the files after it
    // are never read. Finishes when the drop is done.
    QFuture<void> addDroppedFiles(const QList<QUrl> &urls);
    bool isDropping() const { return m_dropping; }
    // The titles the dropped files not yet read will take (each file's name
    // without its extension), in order: the tray shows a row for each at
    // once, and the row goes when its file is added or refused.
    const QStringList &waitingTitles() const { return m_waiting; }
    const std::optional<QString> &dropError() const { return m_dropError; }
    void clearDropError();

    // "1 piece", "0 pieces", "12 pieces".
    static QString countText(qsizetype count);
    // The removal confirmation's title for a sample.
    static QString removalTitle(const QString &displayTitle);
    // The kinds a sample can be given, "Not sure" last.
    static const QList<std::optional<Mode>> &kindMenuModes();

signals:
    void samplesChanged();
    void listeningCardChanged();
    void addingSampleChanged();
    void renamingChanged();
    void dropErrorChanged();
    void droppingChanged();
    void waitingTitlesChanged();

private:
    struct DropRun;
    void dropNext(std::shared_ptr<DropRun> run);
    void finishDrop(const std::shared_ptr<DropRun> &run);
    void stopWaitingFor(const QList<QUrl> &urls);

    WorkspaceStore &m_workspace;
    bool m_addingSample = false;
    std::optional<QUuid> m_renaming;
    QString m_renameText;
    std::optional<QString> m_dropError;
    bool m_dropping = false;
    QStringList m_waiting;
};

} // namespace scrivet
