#pragma once

#include "core/Preferences.h"
#include "workspace/WorkspaceLocation.h"

#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

class WritingBackupService;

// What the writing backup's setup sheet and its "Backups" section of the
// Settings window show and do. Keeps no state: everything is read from the
// service, and changed() follows the service's observed fields. Main thread
// only.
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

    // "Not now" and Escape: stores "declined".
    void declineFromSheet();
    // Adopts the picked folder; true when the sheet may close.
    bool chooseFromSheet(const QString &folder);
    // "Change…" and "Choose Folder…" in the section.
    void changeFolder(const QString &folder);
    void backUpNow();
    void revealFolder();
    void turnOff();

signals:
    void changed();

private:
    WritingBackupService &m_service;
};

} // namespace scrivet
