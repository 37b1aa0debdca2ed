/*
 * Drives the brief sheet: it edits the project's word limit, brings in documents from files or the
 * clipboard, and keeps one editor model for the selected document. Changes are written to the
 * project's objects, saved through `save`, and announced with `changed`; a document whose text,
 * role or pages changed also goes to the extraction coordinator. The editor holds its edits
 * locally, so they must be flushed before the selection moves or the sheet closes. Changes made in
 * the store come back through `contextChanged`, which brings the word limit text and the editor
 * into line.
 */
#include "brief/core/BriefSheetModel.h"

#include "brief/core/BriefWording.h"
#include "brief/engine/PDFReferenceImporter.h"
#include "brief/engine/ProjectBriefLookups.h"
#include "brief/engine/WordReadError.h"
#include "core/Text.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "shell/core/ScreenContext.h"
#include "store/ChangeSet.h"
#include "store/Context.h"
#include "word/flows/FileChooser.h"
#include "workspace/WorkspaceSave.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>

namespace scrivet {

// The values are given by position, so their order must match the members of `BriefSheetServices`.
// The members not given here keep their defaults; without a `pasteboardText` function, pasting
// reads the system clipboard.
BriefSheetServices BriefSheetServices::from(const ScreenContext &screen, store::Context &context)
{
    return BriefSheetServices{context, screen.briefExtraction, screen.fileChooser, screen.clock};
}

BriefSheetModel::BriefSheetModel(Project &project, std::optional<QString> liveBody, std::optional<QUuid> openOn,
                                 BriefSheetServices services, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_liveBody(std::move(liveBody))
    , m_services(std::move(services))
    , m_tab(openOn ? Tab::documents : Tab::overview)
    , m_selectedID(openOn)
    , m_projectID(project.id())
{
    // Recorded at the start so that `contextChanged` can tell a limit changed elsewhere from one
    // that is merely being typed here.
    m_seenWordLimit = project.wordLimit();
    syncWordLimitText();
    rebuildEditor();
    connect(&m_services.coordinator, &BriefExtractionCoordinator::statusesChanged, this, &BriefSheetModel::changed);
    connect(&m_services.context, &store::Context::objectsChanged, this, &BriefSheetModel::contextChanged);
}

BriefSheetModel::~BriefSheetModel()
{
    // Imports still under way are told to stop, as nobody is left to take their results.
    for (PendingImport &pending : m_imports)
        pending.watcher->future().cancel();
}

void BriefSheetModel::setTab(Tab tab)
{
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit changed();
}

QList<BriefDocument *> BriefSheetModel::sortedDocuments() const
{
    return briefWording::sortedDocuments(m_project);
}

BriefDocument *BriefSheetModel::selectedDocument() const
{
    return briefWording::selectedDocument(sortedDocuments(), m_selectedID);
}

void BriefSheetModel::select(const QUuid &documentID)
{
    setSelectedID(documentID);
}

void BriefSheetModel::setSelectedID(std::optional<QUuid> id)
{
    // The flush has to come before `rebuildEditor`, which destroys the old editor together with
    // any edits it has not written. Selecting the same document again skips it and keeps those
    // edits pending.
    if (m_selectedID != id)
        flushEditor();
    m_selectedID = id;
    rebuildEditor();
    emit changed();
}

void BriefSheetModel::rebuildEditor()
{
    BriefDocument *selected = selectedDocument();
    // An editor already on this document is kept, so the rebuilds that follow each store change do
    // not throw away what the user is typing.
    if (m_editor && selected && m_editor->documentID() == selected->id())
        return;
    if (!m_editor && !selected)
        return;
    m_editor.reset(selected ? new BriefDocumentEditorModel(*selected) : nullptr);
    emit editorChanged();
}

void BriefSheetModel::flushEditor()
{
    if (!m_editor)
        return;
    // Three outcomes: no value means nothing was written and no save is needed, false means save
    // only, and true means save and read the document again.
    const std::optional<bool> changed = m_editor->flushPending();
    if (!changed)
        return;
    saveDocument(m_editor->document(), *changed);
}

std::optional<BriefExtractionCoordinator::Status> BriefSheetModel::status(const BriefDocument &document) const
{
    return m_services.coordinator.status(document.id());
}

bool BriefSheetModel::extractionRunning() const
{
    for (const BriefDocument *document : m_project.briefDocuments()) {
        const auto found = status(*document);
        if (found && found->kind() == BriefExtractionCoordinator::Status::Kind::running)
            return true;
    }
    return false;
}

QString BriefSheetModel::kindLabel() const
{
    return briefLookups::briefKindLabel(m_project);
}

QString BriefSheetModel::title() const
{
    return m_project.title();
}

// A failure message stays until a later save succeeds. Success emits `changed` only when there was
// a message to clear, while each failure emits it.
bool BriefSheetModel::save()
{
    if (saveWorkspace(m_services.context, u"brief")) {
        if (!m_saveFailure.isEmpty()) {
            m_saveFailure.clear();
            emit changed();
        }
        return true;
    }
    m_saveFailure = QStringLiteral("Couldn't save the brief. Your changes are kept and saved with the next change.");
    emit changed();
    return false;
}

void BriefSheetModel::syncWordLimitText()
{
    const std::optional<qint64> limit = m_project.wordLimit();
    const QString text = limit ? QString::number(*limit) : QString();
    // Emits only when the text really differs; a limit of 1500 reads "1500" and no limit reads as
    // empty text.
    if (text != m_wordLimitText) {
        m_wordLimitText = text;
        emit changed();
    }
}

void BriefSheetModel::setWordLimitText(const QString &text)
{
    if (text == m_wordLimitText)
        return;
    m_wordLimitText = text;
    commitWordLimit();
    emit changed();
}

void BriefSheetModel::commitWordLimit()
{
    const std::optional<qint64> limit = briefWording::parseWordLimit(m_wordLimitText);
    // An unchanged limit returns early and leaves the text just as typed. Otherwise the sync at
    // the end rewrites it in plain digits, so text that parses to 1500 becomes "1500".
    if (limit == m_project.wordLimit())
        return;
    m_project.wordLimit.set(limit);
    // Noted before saving, so that a store change announced by the save is not taken for an edit
    // from elsewhere.
    m_seenWordLimit = limit;
    save();
    syncWordLimitText();
}

void BriefSheetModel::useSuggestedWordLimit(qint64 limit)
{
    m_project.wordLimit.set(limit);
    m_seenWordLimit = limit;
    // Set directly, without `setWordLimitText`, so the suggested number is stored as it is and not
    // parsed back from text.
    m_wordLimitText = QString::number(limit);
    save();
    emit changed();
}

BriefSheetModel::Suggestion BriefSheetModel::wordLimitSuggestion() const
{
    const std::optional<qint64> own = m_project.wordLimit();
    // The reading note appears only while the project has no limit of its own; with one set, the
    // comparison below goes ahead during extraction.
    if (extractionRunning() && !own)
        return {Suggestion::Kind::reading, QStringLiteral("reading the documents\u2026"), 0};
    const std::optional<BriefChecklist> merged = checklist();
    if (merged && merged->wordLimit) {
        const qint64 limit = *merged->wordLimit;
        const QString kind = kindLabel().toLower();
        // With a checklist limit of 1500, an own limit of 1500 is credited to the brief, while
        // 2000 or no limit at all offers 1500 for use.
        if (own == limit)
            return {Suggestion::Kind::from, QStringLiteral("from the ") + kind, limit};
        return {Suggestion::Kind::use,
                QStringLiteral("Use ") + QLocale().toString(limit) + QStringLiteral(" from the ") + kind, limit};
    }
    return {};
}

QString BriefSheetModel::readingHelp()
{
    return QStringLiteral("Scrivet is reading the documents and fills in the limit if they state one.");
}

// The live text wins unless it is blank; after that comes the draft updated last. That draft's
// body is returned even when blank, so no value means there is no live draft to fall back on.
std::optional<QString> BriefSheetModel::paperBody() const
{
    if (m_liveBody && !text::trimmed(*m_liveBody).isEmpty())
        return m_liveBody;
    const Draft *newest = nullptr;
    for (const Draft *draft : m_project.liveDrafts()) {
        // The strict comparison keeps the earlier one in the list when two drafts have the same
        // time.
        if (!newest || draft->updatedAt() > newest->updatedAt())
            newest = draft;
    }
    if (!newest)
        return std::nullopt;
    return newest->body();
}

std::optional<BriefChecklist> BriefSheetModel::checklist() const
{
    return BriefDocument::mergedChecklist(m_project);
}

std::optional<RubricStanding> BriefSheetModel::standing() const
{
    return briefLookups::rubricStanding(m_project);
}

std::optional<qint64> BriefSheetModel::overviewWordLimit() const
{
    if (const auto own = m_project.wordLimit())
        return own;
    if (const auto merged = checklist())
        return merged->wordLimit;
    return std::nullopt;
}

std::optional<RequirementsAudit> BriefSheetModel::audit() const
{
    if (const auto latest = briefLookups::latestRequirementsAudit(m_project))
        return latest->audit;
    return std::nullopt;
}

bool BriefSheetModel::auditIsCurrent() const
{
    const auto latest = briefLookups::latestRequirementsAudit(m_project);
    return latest && latest->isCurrent;
}

// Pins a budget to a heading, or unpins it when `heading` is empty. Only the first document in
// sorted order whose checklist has the key is changed; references are passed over, and so are
// documents without a checklist.
void BriefSheetModel::setMatchedHeading(const QString &budgetKey, const std::optional<QString> &heading)
{
    for (BriefDocument *document : sortedDocuments()) {
        if (document->role() == BriefRole::reference)
            continue;
        std::optional<BriefChecklist> stored = document->extractedChecklist();
        if (!stored)
            continue;
        auto budget = std::find_if(stored->sectionBudgets.begin(), stored->sectionBudgets.end(),
                                   [&](const BriefChecklist::SectionBudget &b) { return b.key == budgetKey; });
        if (budget == stored->sectionBudgets.end())
            continue;
        // The pin is already as asked, so there is nothing to save or announce.
        if (budget->matchedHeading == heading)
            return;
        budget->matchedHeading = heading;
        // `stored` is a copy, so the new pin reaches the document only by writing the whole
        // checklist back.
        document->setExtractedChecklist(stored);
        save();
        emit changed();
        return;
    }
}

void BriefSheetModel::addFiles()
{
    // One batch at a time: the counter and the list of imports are shared, and a second batch
    // would overwrite the first one's count.
    if (m_importing)
        return;
    FileChooser::OpenRequest request;
    request.prompt = QStringLiteral("Add");
    request.message = QStringLiteral("Choose the assignment, rubric, or a reference (Word, PDF, text, or Markdown).");
    // The panel starts on every kind the importer reads.
    request.nameFilters = {QStringLiteral("Word, PDF, text, or Markdown (*.docx *.pdf *.txt *.text *.md *.markdown)"),
                           QStringLiteral("Word documents (*.docx)"), QStringLiteral("PDF documents (*.pdf)"),
                           QStringLiteral("Text files (*.txt *.text)"),
                           QStringLiteral("Markdown files (*.md *.markdown)")};
    const QStringList paths = m_services.chooser.chooseFilesToOpen(request);
    if (paths.isEmpty())
        return;
    m_importing = true;
    // The full count is set before the first import starts, so the countdown reaches zero only
    // when the last file is done: with three files, on the third finish. Failed and cancelled
    // imports finish too and are counted.
    m_importsLeft = paths.size();
    for (const QString &path : paths) {
        auto watcher = std::make_unique<QFutureWatcher<BriefFileImporter::Imported>>();
        // Connected before `setFuture`, so that an import that ends at once is not missed.
        connect(watcher.get(), &QFutureWatcherBase::finished, this, [this] {
            if (--m_importsLeft == 0)
                importsFinished();
        });
        watcher->setFuture(BriefFileImporter::importInBackground(path, m_services.readers));
        m_imports.push_back({path, std::move(watcher)});
    }
    emit changed();
}

namespace {

// Finds the words for an import that left no result. Waiting on the future throws again the
// exception stored by the background work, and its type decides the message. When nothing is
// thrown, as after a plain cancel, or the type is unknown, the text names the file only: "Couldn't
// read essay.pdf."
QString importFailure(QFuture<BriefFileImporter::Imported> future, const QString &path)
{
    const QString fallback = QStringLiteral("Couldn't read ") + QFileInfo(path).fileName() + QLatin1Char('.');
    try {
        future.waitForFinished();
    } catch (const BriefFileImporter::ImportError &error) {
        return error.description();
    } catch (const PDFReferenceImporter::ImportError &error) {
        return error.description();
    } catch (const WordReadError &error) {
        return error.description().isEmpty() ? fallback : error.description();
    } catch (...) {
        return fallback;
    }
    return fallback;
}

} // namespace

void BriefSheetModel::importsFinished()
{
    std::vector<PendingImport> imports = std::move(m_imports);
    m_imports.clear();
    // Cleared before the documents go in, because `addDocument` emits `changed` and listeners
    // should then see the import as over.
    m_importing = false;
    QStringList failures;
    for (PendingImport &pending : imports) {
        const QFuture<BriefFileImporter::Imported> future = pending.watcher->future();
        // Checked before `result()`, which would throw for a failed import. One bad file is noted
        // and the others are still added, in the order they were chosen.
        if (future.isCanceled() || future.resultCount() == 0) {
            failures << importFailure(future, pending.path);
            continue;
        }
        const BriefFileImporter::Imported imported = future.result();
        auto document = std::make_unique<BriefDocument>(imported.suggestedRole, imported.title, imported.text,
                                                        imported.sourceFilename, m_services.clock);
        document->selectedPages.set(imported.suggestedSelection);
        // Kept because `addDocument` takes over ownership, and the extraction still needs the
        // document afterwards.
        BriefDocument *added = document.get();
        addDocument(std::move(document));
        startExtraction(*added);
    }
    if (!failures.isEmpty()) {
        m_errorMessage = failures.join(QLatin1Char('\n'));
        emit errorMessageChanged();
    }
    emit changed();
}

void BriefSheetModel::clearErrorMessage()
{
    if (m_errorMessage.isEmpty())
        return;
    m_errorMessage.clear();
    emit errorMessageChanged();
}

QString BriefSheetModel::errorTitle()
{
    return QStringLiteral("Couldn't add that file");
}

void BriefSheetModel::addPastedText()
{
    QString text;
    if (m_services.pasteboardText)
        text = m_services.pasteboardText();
    else if (const QClipboard *clipboard = QGuiApplication::clipboard())
        text = clipboard->text();
    // Windows line ends become single line feeds, so "a\r\nb" is stored as "a\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    addDocument(BriefDocument::pasted(text, m_services.clock));
    setTab(Tab::documents);
}

void BriefSheetModel::addDocument(std::unique_ptr<BriefDocument> document)
{
    BriefDocument *added = m_services.context.insert(std::move(document));
    // The project link must be set before the document is selected, since the selection is looked
    // up among the project's documents.
    added->project.set(&m_project);
    save();
    setSelectedID(added->id());
    setTab(Tab::documents);
}

// Blank documents are never sent to the coordinator from here.
void BriefSheetModel::startExtraction(BriefDocument &document)
{
    if (text::trimmed(document.text()).isEmpty())
        return;
    m_services.coordinator.extract(document);
}

void BriefSheetModel::saveEditor()
{
    // An invalid page selection stops the whole save, unlike `flushEditor`, which writes the other
    // fields and keeps the stored selection.
    if (!m_editor || !m_editor->selectionIsValid())
        return;
    const bool changed = m_editor->save();
    saveDocument(m_editor->document(), changed);
}

void BriefSheetModel::revertEditor()
{
    if (m_editor)
        m_editor->revert();
}

void BriefSheetModel::saveDocument(BriefDocument &document, bool changed)
{
    save();
    if (changed)
        startExtraction(document);
    // The parameter hides the signal of the same name, hence `this->`.
    emit this->changed();
}

void BriefSheetModel::deleteDocument(BriefDocument &document)
{
    // Copied first, so the id is at hand without going back to the document.
    const QUuid id = document.id();
    m_services.coordinator.cancel(id);
    // The editor holds a reference to the document and must go before it. It is dropped without a
    // flush, as its edits would go with the document anyway.
    if (m_editor && m_editor->documentID() == id) {
        m_editor.reset();
        emit editorChanged();
    }
    document.project.set(nullptr);
    m_services.context.remove(&document);
    save();
    const QList<BriefDocument *> remaining = sortedDocuments();
    m_selectedID = remaining.isEmpty() ? std::nullopt : std::optional<QUuid>(remaining.first()->id());
    rebuildEditor();
    emit changed();
}

void BriefSheetModel::finish()
{
    // Flushed first, so a document whose only text is still in the editor is not taken for blank
    // and deleted below.
    flushEditor();
    // The ids first: deleting changes the list being walked.
    QList<QUuid> blank;
    for (const BriefDocument *document : m_project.briefDocuments()) {
        if (text::trimmed(document->text()).isEmpty())
            blank << document->id();
    }
    for (const QUuid &id : blank) {
        // Looked up again by id, so a document that has gone in the meantime is skipped.
        if (BriefDocument *document = m_services.context.object<BriefDocument>(id))
            deleteDocument(*document);
    }
    emit dismissRequested();
}

// Only writes pending edits; blank documents stay, unlike in `finish`.
void BriefSheetModel::close()
{
    flushEditor();
}

void BriefSheetModel::contextChanged(const store::ChangeSet &changes)
{
    Q_UNUSED(changes);
    // Asked by the stored id, because `m_project` is a plain reference and must not be touched
    // once the project is gone. The return keeps the code below from reading it.
    if (!m_services.context.object<Project>(m_projectID)) {
        m_editor.reset();
        emit dismissRequested();
        return;
    }
    // Compared with the limit last seen, not with the text, so unrelated store changes leave the
    // field alone. If 1500 was seen and 2000 is now stored, the field shows "2000".
    if (m_project.wordLimit() != m_seenWordLimit) {
        m_seenWordLimit = m_project.wordLimit();
        syncWordLimitText();
    }
    // The editor's document may have gone from elsewhere.
    if (m_editor && !m_services.context.object<BriefDocument>(m_editor->documentID())) {
        // No flush here: the document that would take the edits no longer exists. `rebuildEditor`
        // then makes an editor for whichever document now counts as selected, if there is one.
        m_editor.reset();
        emit editorChanged();
    }
    rebuildEditor();
    emit changed();
}

} // namespace scrivet
