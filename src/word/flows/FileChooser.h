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

    // The extensions the filters name ("docx" for "Word documents (*.docx)"),
    // in order.
    static QStringList extensions(const QStringList &nameFilters);
    // A chosen save path whose name ends in none of the filters' extensions
    // (letter case aside) gets the first one: "Essay" and "Essay.final"
    // become "Essay.docx" and "Essay.final.docx". Other paths stay.
    static QString completedSavePath(const QString &path, const QStringList &nameFilters);
};

} // namespace scrivet
