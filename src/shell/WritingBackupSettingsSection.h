#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace scrivet {

class StatusLine;
class WritingBackupSettingsModel;

// The body of the Settings window's "Backups" section: where the copies go
// and when the last backup ran, with "Back Up Everything Now", "Show in File
// Manager", "Change…" and "Turn Off"; the reason and "Choose Folder…" when
// the folder cannot be used; a sentence and "Choose Folder…" when none is
// set; and the last error in ochre under any of them.
class WritingBackupSettingsSection final : public QWidget {
    Q_OBJECT

public:
    using FolderPicker = std::function<std::optional<QString>()>;

    WritingBackupSettingsSection(WritingBackupSettingsModel &model, FolderPicker pickFolder, QWidget *parent = nullptr);

private:
    void rebuild();
    void changeFolder();
    QWidget *readyContent();
    QWidget *unavailableContent();
    QWidget *notSetContent();

    WritingBackupSettingsModel &m_model;
    FolderPicker m_pickFolder;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    StatusLine *m_error;
};

} // namespace scrivet
