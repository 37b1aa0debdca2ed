/*
 * Asks for paths with a file dialog run modally and remembers the folder of the last accepted
 * choice. Both ways of opening share one helper and differ in the file mode, while saving sets up
 * a dialog of its own. Each dialog starts in the folder that startFolder picks and gets its
 * message through addMessage. Cancelling gives an empty result and leaves the remembered folder as
 * it was.
 */
#include "word/sheets/DialogFileChooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>

namespace scrivet {

namespace {

// Qt's dialog has no message line of its own: every row of its grid moves
// down one, and the message, plain text, takes the top row.
void addMessage(QFileDialog &dialog, const QString &message)
{
    // A dialog whose layout is not a grid gives null here, and the message is then left out.
    auto *grid = qobject_cast<QGridLayout *>(dialog.layout());
    if (message.isEmpty() || !grid)
        return;
    struct Placed {
        QLayoutItem *item;
        int row, column, rows, columns;
    };
    QList<Placed> placed;
    while (grid->count() > 0) {
        Placed p{nullptr, 0, 0, 0, 0};
        // The position has to be read before takeAt, since the grid forgets it with the item.
        // Index 0 is used every time because the remaining items move up as each is taken. The
        // taken items belong to this function until addItem hands them back to the grid.
        grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
        p.item = grid->takeAt(0);
        placed << p;
    }
    auto *label = new QLabel(message, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setObjectName(QStringLiteral("fileChooserMessage"));
    // A column span of -1 reaches to the grid's right edge, however many columns the dialog has.
    grid->addWidget(label, 0, 0, 1, -1);
    for (const Placed &p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns);
}

} // namespace

QStringList DialogFileChooser::open(const OpenRequest &request, QFileDialog::FileMode mode)
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDirectory(startFolder(std::nullopt));
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setWindowTitle(request.prompt);
    addMessage(dialog, request.message);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    // The first path stands for the whole selection when several files were chosen.
    if (!chosen.isEmpty())
        m_lastFolder = QFileInfo(chosen.constFirst()).absolutePath();
    return chosen;
}

std::optional<QString> DialogFileChooser::chooseFileToOpen(const OpenRequest &request)
{
    const QStringList chosen = open(request, QFileDialog::ExistingFile);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.constFirst();
}

QStringList DialogFileChooser::chooseFilesToOpen(const OpenRequest &request)
{
    return open(request, QFileDialog::ExistingFiles);
}

std::optional<QString> DialogFileChooser::chooseSaveLocation(const SaveRequest &request)
{
    QFileDialog dialog(m_window);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDirectory(startFolder(request.folder));
    dialog.selectFile(request.proposedName);
    if (const QStringList known = extensions(request.nameFilters); !known.isEmpty())
        dialog.setDefaultSuffix(known.constFirst());
    dialog.setWindowTitle(QStringLiteral("Save"));
    addMessage(dialog, request.message);
    // The empty list is ruled out as well as the cancel, because constFirst below needs at least
    // one entry.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A typed name without the format's extension gets it, whichever dialog
    // the desktop gave.
    const QString chosen = completedSavePath(dialog.selectedFiles().constFirst(), request.nameFilters);
    // Taken from the completed path, and only after acceptance, so a cancelled save does not move
    // the starting folder.
    m_lastFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

QString DialogFileChooser::startFolder(const std::optional<QString> &asked) const
{
    // Never the program's working folder, which means nothing to the writer.
    for (const QString &folder : {asked.value_or(QString()), m_lastFolder, m_documentsFolder}) {
        // A folder that no longer exists is passed over like an empty one, and the next candidate
        // is tried. An open dialog asks for no folder, which becomes an empty string here, so its
        // search really begins with the remembered folder.
        if (!folder.isEmpty() && QDir(folder).exists())
            return folder;
    }
    return QDir::homePath();
}

} // namespace scrivet
