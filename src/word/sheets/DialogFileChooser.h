#pragma once

#include "app/BackupFolder.h"
#include "word/flows/FileChooser.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace scrivet {

// The file panels as the desktop's own file chooser over a window (the
// platform dialog, through the desktop portal where one runs), with Qt's
// dialog where the desktop offers none; there the message and the confirm
// button read as the flows word them. A panel asked for no folder opens in
// the folder of the file the writer last chose through this chooser, to open
// or to save, else in the writer's Documents folder, else in the home folder.
class DialogFileChooser final : public FileChooser {
public:
    // `window` may be null: the dialogs then stand on their own.
    // `documentsFolder` is the writer's Documents folder.
    explicit DialogFileChooser(QWidget *window, QString documentsFolder = BackupFolder::documentsFolder())
        : m_window(window)
        , m_documentsFolder(std::move(documentsFolder))
    {
    }

    std::optional<QString> chooseFileToOpen(const OpenRequest &request) override;
    QStringList chooseFilesToOpen(const OpenRequest &request) override;
    std::optional<QString> chooseSaveLocation(const SaveRequest &request) override;

private:
    QStringList open(const OpenRequest &request, QFileDialog::FileMode mode);
    QString startFolder(const std::optional<QString> &asked) const;

    QPointer<QWidget> m_window;
    QString m_documentsFolder;
    // The folder of the last file chosen; empty before the first.
    QString m_lastFolder;
};

} // namespace scrivet
