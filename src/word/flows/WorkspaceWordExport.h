#pragma once

#include "app/ImportedOriginalStore.h"
#include "word/flows/FileChooser.h"
#include "word/flows/PreparedWordExport.h"
#include "word/flows/WordExportReport.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>
#include <variant>

namespace scrivet {

class Project;
class WorkspaceStore;
struct FinalMoment;

// Takes a piece out to Word: writes its text back into a copy of the Word
// file it came from (its original bytes kept by the imported-original store,
// or located once by the writer), or into a fresh package, asks where to save
// it and reports the outcome in wordExportReport. The writer's original file
// is only ever read. Main thread only; the panels are modal.
class WorkspaceWordExport final : public QObject {
    Q_OBJECT

public:
    // The outcome of asking the writer for the original file.
    struct LocateResult {
        struct Found {
            ImportedOriginalStore::Original original;
        };
        struct Failed {
            QString sentence;
        };
        struct Cancelled { };
        std::variant<Found, Failed, Cancelled> value;
    };

    // Both must outlive the export.
    WorkspaceWordExport(WorkspaceStore &workspace, FileChooser &chooser, QObject *parent = nullptr);

    // The last finished attempt's report; none at start and after a screen
    // dismissed it. Notifies only when the value changes.
    const std::optional<WordExportReport> &wordExportReport() const { return m_wordExportReport; }
    void setWordExportReport(const std::optional<WordExportReport> &report);

    // One whole export of `text` for the piece. A cancelled panel changes
    // nothing; every other end leaves a new report.
    void exportToWord(Project &project, const QString &text, WordExportReport::Origin origin);
    // The finishing sheet's export: the moment's piece must still be the open one.
    void exportFinalMomentToWord(const FinalMoment &moment);

    // The package for the piece, before any panel: written back into
    // `original` for a piece that came from Word, else a fresh document.
    // Throws DocxWriter::WriteError, or XMLByteDocument::ParseError.
    PreparedWordExport prepareWordExport(const Project &project, const QString &text,
                                         const std::optional<ImportedOriginalStore::Original> &original) const;
    LocateResult locateImportedOriginal(const QString &filename);

    // "<name without .docx> (Scrivet).docx", "/" and ":" made "-", cut to
    // fit a file name's length.
    static QString suggestedWordFileName(const QString &name);
    // Whether saving at `location` would write over the original.
    static bool isSameFile(const QString &location, const std::optional<QUrl> &original);

signals:
    void wordExportReportChanged();

private:
    std::optional<ImportedOriginalStore> originalStore() const;
    void report(WordExportReport::Origin origin, const QString &sentence);
    void save(const PreparedWordExport &prepared, WordExportReport::Origin origin,
              const std::optional<ImportedOriginalStore> &store);

    WorkspaceStore &m_workspace;
    FileChooser &m_chooser;
    std::optional<WordExportReport> m_wordExportReport;
};

} // namespace scrivet
