#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// The file panels the screens ask the writer through: one file or several to
// open, or a place to save with a proposed name. Each returns the chosen
// files' absolute paths, or nothing when the writer cancels. Folders cannot
// be chosen. Modal: returns only once the writer has answered.
class FileChooser {
public:
    struct OpenRequest {
        // The confirm button's text.
        QString prompt;
        QString message;
        // Name filters such as "Word documents (*.docx)".
        QStringList nameFilters;
    };

    struct SaveRequest {
        QString message;
        QString proposedName;
        // The folder the panel opens in; the panel's own default without one.
        std::optional<QString> folder;
        QStringList nameFilters;
    };

    virtual ~FileChooser() = default;
    virtual std::optional<QString> chooseFileToOpen(const OpenRequest &request) = 0;
    // Several files at once, in the order the panel gives them; empty when
    // the writer cancels.
    virtual QStringList chooseFilesToOpen(const OpenRequest &request) = 0;
    virtual std::optional<QString> chooseSaveLocation(const SaveRequest &request) = 0;

    // The filter both Word panels use: .docx files only.
    static const QString &docxFilter();
    // The Markdown save panel's filters, Markdown first.
    static const QStringList &markdownFilters();
};

} // namespace scrivet
