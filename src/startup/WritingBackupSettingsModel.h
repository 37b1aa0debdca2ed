#pragma once

#include "core/Preferences.h"
#include "workspace/WorkspaceLocation.h"

#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

class WritingBackupService;

// What the writing backup's setup sheet and its "Backups" section of the
// Settings window show and do. Everything shown is read from the service,
// and changed() follows the service's observed fields; only a choice made
// from the sheet is followed until its first copy is done. Main thread only.
class WritingBackupSettingsModel final : public QObject {
    Q_OBJECT

public:
    enum class Content { ready, unavailable, notSet };

    explicit WritingBackupSettingsModel(WritingBackupService &service, QObject *parent = nullptr);

    // Whether the main window offers the setup sheet on moving to `location`:
    // until the writer chose a folder or declined, and never over the
    // Voice Lab's onboarding.
    static bool offersSetupSheet(const Preferences &preferences, WorkspaceLocation location);

    Content content() const;
    // The folder's path when ready.
    QString folderPath() const;
    // The time of the last backup in the writer's locale; none before the first.
    std::optional<QString> lastBackupText() const;
    // The reason when the folder cannot be used.
    QString unavailableReason() const;
    // The section's warning line: the last error, unless it only repeats
    // the reason already shown.
    std::optional<QString> sectionError() const;
    // The sheet's warning line under its buttons.
    std::optional<QString> sheetError() const;

    // "Not now" and Escape: stores "declined"; a choice still copying no
    // longer closes the sheet.
    void declineFromSheet();
    // Adopts the picked folder and backs up at once. sheetChoiceLanded()
    // follows once that first copy is done without a failure; a failure on
    // the way is left in sheetError() and the sheet stays.
    void chooseFromSheet(const QString &folder);
    // "Change…" and "Choose Folder…" in the section.
    void changeFolder(const QString &folder);
    void backUpNow();
    void revealFolder();
    void turnOff();

signals:
    void changed();
    void sheetChoiceLanded();

private:
    void settleSheetChoice();

    WritingBackupService &m_service;
    bool m_awaitingFirstCopy = false;
};

} // namespace scrivet
