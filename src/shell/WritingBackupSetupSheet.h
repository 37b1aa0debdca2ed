#pragma once

#include "design/Sheet.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;

namespace scrivet {

class WritingBackupSettingsModel;

// The sheet that offers the writing backup: choose a folder or "Not now"
// (Escape). A chosen folder closes it once the first copy landed there; a
// failed choice or copy keeps it open with the reason under its buttons.
class WritingBackupSetupSheet final : public Sheet {
    Q_OBJECT

public:
    using FolderPicker = std::function<std::optional<QString>()>;

    WritingBackupSetupSheet(WritingBackupSettingsModel &model, FolderPicker pickFolder, QWidget *window);

    void chooseFolder();
    void decline();

protected:
    // Return chooses a folder; Escape declines. The sheet arrives unasked,
    // often while the writer types: the text it has no place for goes on to
    // the field the writer was typing in.
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void refresh();
    // The text field focused in the window beneath, if any.
    QWidget *typingTarget() const;

    WritingBackupSettingsModel &m_model;
    FolderPicker m_pickFolder;
    QLabel *m_error;
};

} // namespace scrivet
