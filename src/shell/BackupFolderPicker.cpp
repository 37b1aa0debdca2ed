/*
 * Builds a folder-only dialog on the stack, runs it modally and turns the outcome into an optional
 * path. The path is returned exactly as picked; the subfolder that the message mentions is not
 * created here.
 */
#include "shell/BackupFolderPicker.h"

#include "app/BackupFolder.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace scrivet {

std::optional<QString> promptForBackupFolder(QWidget *parent)
{
    QFileDialog panel(parent);
    panel.setObjectName(QStringLiteral("backupFolderPanel"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setDirectory(BackupFolder::documentsFolder());
    panel.setLabelText(QFileDialog::Accept, QStringLiteral("Keep Copies Here"));
    const QString message = QStringLiteral("Choose where Scrivet keeps a readable copy of your writing. Choosing "
                                           "Documents makes an ") +
        BackupFolder::defaultFolderName + QStringLiteral(" folder inside it.");
    panel.setWindowTitle(QStringLiteral("Choose a Backup Folder"));
    // A native desktop panel has no grid layout, so the cast gives null and the message is left
    // out. Otherwise rowCount() is one past the last row: with rows 0 to 3 the note goes in row 4.
    if (auto *grid = qobject_cast<QGridLayout *>(panel.layout())) {
        auto *note = new QLabel(message);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return panel.selectedFiles().constFirst();
}

} // namespace scrivet
