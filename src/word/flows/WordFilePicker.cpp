#include "word/flows/WordFilePicker.h"

#include "word/reader/DocxReader.h"

#include <QFileInfo>
#include <QUrl>

namespace scrivet {

std::optional<PickedWordFile> pickWordFile(FileChooser &chooser, const QString &prompt)
{
    const std::optional<QString> path = chooser.chooseFileToOpen(
        FileChooser::OpenRequest{prompt, QStringLiteral("Choose a Word file (.docx)."), {FileChooser::docxFilter()}});
    if (!path || path->isEmpty())
        return std::nullopt;
    const QString filename = QFileInfo(*path).fileName();
    // readFile refuses an oversized file by its size before reading, and
    // never reads past the limit when the size cannot be queried.
    const QByteArray data = DocxReader::readFile(*path, filename);
    ImportedDocument document = DocxReader::read(data, filename);
    return PickedWordFile{std::move(document), filename, WordOriginal{data, QUrl::fromLocalFile(*path)}};
}

} // namespace scrivet
