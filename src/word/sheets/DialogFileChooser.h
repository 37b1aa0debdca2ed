#pragma once

#include "word/flows/FileChooser.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

namespace scrivet {

// The file panels as the desktop's own file chooser over a window (the
// platform dialog, through the desktop portal where one runs), with Qt's
// dialog where the desktop offers none; there the message and the confirm
// button read as the flows word them.
class DialogFileChooser final : public FileChooser {
public:
    // `window` may be null: the dialogs then stand on their own.
    explicit DialogFileChooser(QWidget *window) : m_window(window) { }

    std::optional<QString> chooseFileToOpen(const OpenRequest &request) override;
    QStringList chooseFilesToOpen(const OpenRequest &request) override;
    std::optional<QString> chooseSaveLocation(const SaveRequest &request) override;

private:
    QStringList open(const OpenRequest &request, QFileDialog::FileMode mode);

    QPointer<QWidget> m_window;
};

} // namespace scrivet
