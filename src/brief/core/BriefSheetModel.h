#pragma once
#include "brief/core/BriefDocumentEditorModel.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefFileImporter.h"
#include "brief/engine/RequirementsAudit.h"
#include "brief/engine/RubricStanding.h"
#include "model/brief/BriefChecklist.h"
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {
class BriefDocument;
class Clock;
class FileChooser;
class Project;
struct ScreenContext;
namespace store {
class ChangeSet;
class Context;
} // namespace store

// What the brief sheet is built over besides its project.
struct BriefSheetServices {
    // The main model context, which holds the project.
    store::Context &context;
    BriefExtractionCoordinator &coordinator;
    FileChooser &chooser;
    const Clock &clock;
    // The clipboard's plain text; the application's clipboard when empty.
    std::function<QString()> pasteboardText = {};
    // The importer's readers; the application's own by default.
    BriefFileImporter::Readers readers = {};

    static BriefSheetServices from(const ScreenContext &screen, store::Context &context);
};

// The brief sheet's state and operations, without widgets: the tab, the
// selected document and its editor, the word-limit field, adding documents
// from files or pasted text, reading them, and the overview's inputs. Every
// change is written to the project's records at once and saved; a failed
// save keeps the records changed and sets `saveFailure`.
//
//   BriefSheetModel model(project, liveBody, documentID, services);
//
// Pending editor edits are saved (as "Save changes" would) before the
// selection changes, on `close()` and on `finish()`.
class BriefSheetModel final : public QObject {
    Q_OBJECT
public:
    enum class Tab { overview, documents };

    BriefSheetModel(Project &project, std::optional<QString> liveBody, std::optional<QUuid> openOn,
                    BriefSheetServices services, QObject *parent = nullptr);
    ~BriefSheetModel() override;

    Project &project() const { return m_project; }
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);

    // Documents.
    QList<BriefDocument *> sortedDocuments() const;
    BriefDocument *selectedDocument() const;
    // The editor of the selected document; null without one.
    BriefDocumentEditorModel *editor() const { return m_editor.get(); }
    // Saves the editor's pending edits, then selects the document.
    void select(const QUuid &documentID);
    std::optional<BriefExtractionCoordinator::Status> status(const BriefDocument &document) const;
    bool extractionRunning() const;

    // Header.
    QString kindLabel() const;
    QString eyebrow() const { return kindLabel().toUpper(); }
    QString title() const;
    const QString &wordLimitText() const { return m_wordLimitText; }
    // Sets the field's text and commits it as the project's limit.
    void setWordLimitText(const QString &text);
    void commitWordLimit();
    void useSuggestedWordLimit(qint64 limit);
    struct Suggestion {
        enum class Kind { none, reading, use, from };
        Kind kind = Kind::none;
        QString text;
        qint64 limit = 0;
    };
    Suggestion wordLimitSuggestion() const;
    static QString readingHelp();

    // Overview inputs.
    std::optional<QString> paperBody() const;
    std::optional<BriefChecklist> checklist() const;
    std::optional<RubricStanding> standing() const;
    std::optional<qint64> overviewWordLimit() const;
    std::optional<RequirementsAudit> audit() const;
    bool auditIsCurrent() const;
    void setMatchedHeading(const QString &budgetKey, const std::optional<QString> &heading);

    // Adding.
    void addFiles();
    void addPastedText();
    void addDocument(std::unique_ptr<BriefDocument> document);
    bool isImporting() const { return m_importing; }
    const QString &errorMessage() const { return m_errorMessage; }
    void clearErrorMessage();
    static QString errorTitle();

    // Documents' operations.
    void startExtraction(BriefDocument &document);
    // The editor's "Save changes": writes its fields, saves, and reads the
    // document again when the text, role or pages changed.
    void saveEditor();
    void revertEditor();
    void saveDocument(BriefDocument &document, bool changed);
    void deleteDocument(BriefDocument &document);

    // "Done": saves pending edits, removes blank documents, then asks to be
    // dismissed.
    void finish();
    // Closing in any other way: saves pending edits and keeps every document.
    void close();

    // The footer's line after a failed save; empty otherwise.
    const QString &saveFailure() const { return m_saveFailure; }

signals:
    void changed();
    // The editor was replaced (another document, or none).
    void editorChanged();
    void errorMessageChanged();
    void dismissRequested();

private:
    bool save();
    void syncWordLimitText();
    void setSelectedID(std::optional<QUuid> id);
    void rebuildEditor();
    void flushEditor();
    void importsFinished();
    void contextChanged(const store::ChangeSet &changes);

    Project &m_project;
    std::optional<QString> m_liveBody;
    BriefSheetServices m_services;
    Tab m_tab;
    std::optional<QUuid> m_selectedID;
    std::unique_ptr<BriefDocumentEditorModel> m_editor;
    QString m_wordLimitText;
    std::optional<qint64> m_seenWordLimit;
    QString m_errorMessage;
    QString m_saveFailure;
    bool m_importing = false;
    struct PendingImport {
        QString path;
        std::unique_ptr<QFutureWatcher<BriefFileImporter::Imported>> watcher;
    };
    std::vector<PendingImport> m_imports;
    qsizetype m_importsLeft = 0;
    QUuid m_projectID;
};

} // namespace scrivet
