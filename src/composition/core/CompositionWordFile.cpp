/*
 * Carries out the Word import steps on behalf of the view model it refers to. It holds three
 * pieces of import state itself, but its operations change them through the model's setters, and
 * reach the editor buffer, phases, workspace and store through the model as well. Picking a file
 * ends in a pending import, an error sentence or, for an unchanged update, a refreshed source
 * record. Placing or applying a document then replaces the buffer, checks for a standing refusal,
 * and only after that records source and versions and saves.
 */
#include "composition/core/CompositionWordFile.h"

#include "composition/core/CompositionViewModel.h"

#include "app/ImportedOriginalStore.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/ServiceCall_p.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"
#include "library/diff/ParagraphDiff.h"
#include "model/project/Draft.h"
#include "model/project/LengthClass.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "word/flows/WordFilePicker.h"
#include "word/reader/DocxReader.h"
#include "word/reader/ImportedWritingType.h"
#include "word/reader/WordImportClassifier.h"
#include "word/reader/WordImportClassifying.h"
#include "workspace/PieceModelWork.h"

#include <QLoggingCategory>

namespace scrivet {

namespace {

Q_LOGGING_CATEGORY(lcCompositionWord, "scrivet.composition.word")

const QString matchesSuffix = QStringLiteral(" matches the current text. Nothing to update.");

// Makes line ends and outer whitespace uniform, so that a file saved with other line ends still
// compares equal to the piece's text. The callers test the result for empty to catch files without
// text.
QString normalizedBody(const ImportedDocument &document)
{
    QString body = document.bodyMarkdown;
    // Pairs are replaced before single "\r" characters; otherwise each "\r\n" would turn into two
    // line breaks and split a paragraph.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    return text::trimmed(body);
}

// Used as the last step of a change. The outcome isn't returned: a failure only reaches the log,
// with the store's detail when it has one.
void saveQuietly(store::Context &context)
{
    if (context.hasChanges() && !context.save())
        qCWarning(lcCompositionWord).noquote()
            << QStringLiteral("not saved: %1")
                   .arg(context.lastSaveError() ? context.lastSaveError()->detail() : QString());
}

// The piece's own record of where its text came from, and the original file
// kept for later export. Failures to keep the file are logged and dropped.
void recordSource(Project &project, const ImportedDocument &document, const QString &filename,
                  const std::optional<WordOriginal> &original, const WorkspaceStore &workspace)
{
    // The fields on the project are written first and don't depend on the original. Setting
    // importedDraftCurrent belongs here because each caller has just found the file's text equal
    // to the piece's text or placed it there.
    project.importedFrontMatter.set(document.frontMatterText());
    project.importedSourceFilename.set(filename);
    project.importedDraftCurrent.set(true);
    if (!original)
        return;
    // Storing the original may throw, and this is where that ends, so the caller can still make
    // versions and save.
    try {
        ImportedOriginalStore(workspace.importedOriginalsDirectory())
            .save(original->data, filename, original->sourceURL, project.id());
    } catch (...) {
        qCWarning(lcCompositionWord) << "the imported original could not be kept";
    }
}

// A draft being written or a review open: no Word file is taken in.
bool isBusy(const CompositionViewModel &model)
{
    using ReviewKind = CompositionViewModel::ReviewPhase::Kind;
    // Either phase is enough to block: a draft being generated, a review being generated, or a
    // review open for reading.
    return model.phase().kind == CompositionViewModel::Phase::Kind::generating ||
        model.reviewPhase().kind == ReviewKind::generating || model.reviewPhase().kind == ReviewKind::reviewing;
}

// A provisional writing type, length and mode for a piece filled from Word,
// then the classifier's answer when there is one. A type the writer chose
// stays.
void classifyImportedPiece(CompositionViewModel &model, Project &project, const ImportedDocument &document,
                           const QString &text)
{
    // Leaves the piece as it is unless its type is studentApplication and it has no readable mode.
    // This is how a yes to the academic paper question survives, since the type is set before this
    // call.
    if (project.writingType() == WritingType::academicPaper ||
        project.writingType() != WritingType::studentApplication ||
        (project.modeRaw() && enumFromRaw<Mode>(*project.modeRaw())))
        return;
    // Headings are the only sign used for the provisional type: none or one gives a personal
    // essay, two or more an analytical report.
    const WritingType provisional =
        document.summary.headings.size() < 2 ? WritingType::personalEssay : WritingType::analyticalReport;
    project.writingTypeRaw.set(rawValue(provisional));
    // Only a missing or unreadable length is filled in. A text of 300 words counts as short, one
    // of 301 as medium, and one of 1501 as long.
    if (!project.lengthClassRaw() || !enumFromRaw<LengthClass>(*project.lengthClassRaw())) {
        const qsizetype words = text::splitIntoWords(text).size();
        const LengthClass length = words <= 300 ? LengthClass::short_
            : words <= 1500                     ? LengthClass::medium
                                                : LengthClass::long_;
        project.lengthClassRaw.set(rawValue(length));
    }
    // Nothing will answer later in this case, so the mode is set now and goes into the caller's
    // save.
    if (!model.services().importClassifier) {
        project.modeRaw.set(rawValue(Mode::analytical));
        return;
    }
    // One classification is kept at a time. The older run is cancelled first so that its late
    // answer can't overwrite what this import sets.
    if (const auto &running = model.importClassificationTask())
        running->cancel();
    QFuture<std::optional<ImportClassification>> classification =
        model.services().importClassifier->classifyImport(WordImportClassifier::openingExcerpt(text, 300));
    // The ID outlives the reference to the project, which may no longer be valid when the future
    // finishes.
    const QUuid projectID = project.id();
    if (WorkspaceStore *workspace = model.workspace())
        workspace->pieceWork().track(projectID, classification);
    const CompositionTask task = CompositionTask::of(classification);
    // Goes through the model's setter, and a copy of the task is captured below so the callback
    // can tell whether it is still the current run.
    model.setImportClassificationTask(task);
    QPointer<CompositionViewModel> self(&model);
    detail::whenFinished(&model, classification, [self, task, projectID, provisional](auto outcome) {
        if (!self)
            return;
        // A later import may have stored its own task; clearing without this comparison would lose
        // track of that run.
        if (self->importClassificationTask() == task)
            self->setImportClassificationTask(std::nullopt);
        // Looked up afresh by ID. A piece that is no longer found, or a cancelled run, ends here
        // with nothing written.
        Project *piece = self->modelContext().object<Project>(projectID);
        if (!piece || task.isCancelled())
            return;
        // Failure and "no answer" both become a default ImportClassification, leaving
        // applyWritingType with the provisional type as its fallback.
        const auto *result = std::get_if<0>(&outcome);
        const ImportClassification found = result && *result ? **result : ImportClassification{};
        applyWritingType(*piece, found.writingType, found.mode, found.modifiers, provisional);
        saveQuietly(self->modelContext());
    });
}

} // namespace

// Keeps a reference and not a copy, so the model must outlive this object.
CompositionWordFile::CompositionWordFile(CompositionViewModel &model) : m_model(model)
{
}

// Changes only the stored value. The returned flag lets the caller skip telling readers when the
// same value is set again.
bool CompositionWordFile::setPendingWordImport(const std::optional<PendingWordImport> &value)
{
    return detail::assignChanged(m_pendingWordImport, value);
}

bool CompositionWordFile::setWordImportError(const std::optional<QString> &value)
{
    return detail::assignChanged(m_wordImportError, value);
}

bool CompositionWordFile::setImportClassificationTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_importClassificationTask, value);
}

bool CompositionWordFile::canUpdateFromWord() const
{
    // Without a recorded source filename there is nothing to update from. The busy test is the
    // same one the import methods use, so the offer and the action agree on it.
    return m_model.importedSourceFilename().has_value() && !isBusy(m_model);
}

void CompositionWordFile::chooseWordFile(bool update)
{
    if (!m_model.services().fileChooser)
        return;
    std::optional<PickedWordFile> picked;
    // Picking and reading share one try block, so a failure in either becomes a sentence for the
    // writer and no exception leaves this method.
    try {
        picked =
            pickWordFile(*m_model.services().fileChooser, update ? QStringLiteral("Update") : QStringLiteral("Open"));
    } catch (const DocxReader::ReadError &error) {
        const QString sentence = error.errorDescription();
        // Set on the model and not on the field here, because the model is what tells readers of
        // the change.
        m_model.setWordImportError(sentence.isEmpty() ? QStringLiteral("Couldn't read that file.") : sentence);
        return;
    } catch (...) {
        m_model.setWordImportError(QStringLiteral("Couldn't read that file."));
        return;
    }
    // An empty result without an exception leaves the earlier pending import and error as they
    // were.
    if (!picked)
        return;
    if (update) {
        prepareWordUpdate(picked->document, picked->filename, picked->original);
        return;
    }
    // A blank editor offers to fill the current piece, any other a new one. The buffer may change
    // before the writer answers, so placing the file tests it again.
    m_model.setPendingWordImport(PendingWordImport{
        QUuid::createUuid(), picked->document, picked->filename,
        m_model.isEditorBufferBlank() ? PendingWordImport::Mode::fillCurrent() : PendingWordImport::Mode::newPiece(),
        std::nullopt, picked->original});
}

// Works out what the writer is asked before an update. Text and versions stay as they are here;
// the document, name and original travel in the pending import until applyWordUpdate is called
// with them.
void CompositionWordFile::prepareWordUpdate(const ImportedDocument &document, const QString &filename,
                                            const std::optional<WordOriginal> &original)
{
    Project *project = m_model.activeProject();
    if (!m_model.workspace() || !project || isBusy(m_model))
        return;
    const QString text = normalizedBody(document);
    if (text.isEmpty()) {
        m_model.setWordImportError(QStringLiteral("That file has no text to bring in."));
        return;
    }
    // Compares paragraph by paragraph against the live buffer. On a match there is nothing to ask,
    // but the source fields are refreshed and saved before the toast.
    if (ParagraphDiff::sameParagraphs(m_model.editorBuffer(), text)) {
        recordSource(*project, document, filename, original, *m_model.workspace());
        saveQuietly(m_model.modelContext());
        m_model.workspace()->showDraftVersionToast(filename + matchesSuffix);
        return;
    }
    // The number the current text has, or will get when it is kept.
    const std::optional<QUuid> promptID = m_model.activePromptID();
    // Built with the same blank-line join that applyWordUpdate uses for the old text, so both
    // compare like with like against a draft's body.
    const QString current = text::splitIntoParagraphs(m_model.editorBuffer()).join(QStringLiteral("\n\n"));
    const Draft *latest = project->latestDraft(promptID);
    // An unedited version 2 is shown as 2. Once the text differs from that draft, or there is no
    // draft, the number comes from nextDraftVersion.
    const qint64 currentVersion =
        latest && latest->body() == current ? latest->version() : project->nextDraftVersion(promptID);
    m_model.setPendingWordImport(
        PendingWordImport{QUuid::createUuid(), document, filename, PendingWordImport::Mode::update(currentVersion),
                          text::paragraphChangeSummary(m_model.editorBuffer(), text), original});
}

bool CompositionWordFile::placeWordFileInCurrentPiece(const ImportedDocument &document, const QString &filename,
                                                      const std::optional<WordOriginal> &original,
                                                      std::optional<bool> asAcademicPaper)
{
    Project *project = m_model.activeProject();
    // Each of these conditions is tested before any change, so a false from here leaves the piece
    // untouched. A buffer with text in it is refused, since it would be overwritten.
    if (!m_model.workspace() || !project || isBusy(m_model) || !m_model.isEditorBufferBlank())
        return false;
    const QString text = normalizedBody(document);
    if (text.isEmpty())
        return false;
    m_model.replaceEditorBuffer(text);
    // A refused commit leaves the piece as it was: no file name, no front
    // matter, no version, no change of writing type. A save that failed is
    // owed, not refused: the records are made and saved with the text.
    if (m_model.hasStandingRefusal())
        return false;
    recordSource(*project, document, filename, original, *m_model.workspace());
    // Set ahead of classifyImportedPiece so that the classifier doesn't run for a paper. Only a
    // plain yes changes the type.
    if (asAcademicPaper.value_or(false))
        project->writingTypeRaw.set(rawValue(WritingType::academicPaper));
    const std::optional<QUuid> promptID = m_model.activePromptID();
    const Draft *latest = project->latestDraft(promptID);
    // If the latest draft already has this body, neither branch runs and its version stands.
    if (!latest)
        m_model.workspace()->mintDraftVersion(*project, text, promptID, std::nullopt, nullptr);
    else if (latest->body() != text)
        m_model.workspace()->startNewVersion(*project, text, promptID);
    project->updatedAt.set(m_model.clock().now());
    // The provisional values land before the save below; the classifier's own answer is saved
    // separately by its callback.
    classifyImportedPiece(m_model, *project, document, text);
    saveQuietly(m_model.modelContext());
    m_model.setPhase(CompositionViewModel::Phase::ready());
    // The running task is checked first so that a second poll isn't started beside it.
    if (!m_model.rescuePollTask())
        m_model.startRescuePoll();
    return true;
}

void CompositionWordFile::applyWordUpdate(const ImportedDocument &document, const QString &filename,
                                          const std::optional<WordOriginal> &original)
{
    Project *project = m_model.activeProject();
    if (!m_model.workspace() || !project || isBusy(m_model))
        return;
    // Brings unsaved typing into the paragraphs that the old text is read from. A refusal here
    // ends the update with the writer's buffer not yet replaced.
    m_model.commitEditorBuffer();
    if (m_model.hasStandingRefusal())
        return;
    const QString text = normalizedBody(document);
    if (text.isEmpty())
        return;
    // Taken now because the next replaceEditorBuffer call changes the paragraphs, and the old text
    // is still needed for its own version.
    QStringList contents;
    for (const Paragraph *paragraph : std::as_const(m_model.paragraphs()))
        contents.append(paragraph->content());
    const QString previous = contents.join(QStringLiteral("\n\n"));
    // Both sides must be equal character for character here, a stricter test than the paragraph
    // comparison in prepareWordUpdate.
    if (previous == text) {
        recordSource(*project, document, filename, original, *m_model.workspace());
        saveQuietly(m_model.modelContext());
        m_model.workspace()->showDraftVersionToast(filename + matchesSuffix);
        return;
    }
    // The revised text goes in first; only once its commit is accepted are
    // the versions made and the source recorded.
    m_model.replaceEditorBuffer(text);
    if (m_model.hasStandingRefusal())
        return;
    recordSource(*project, document, filename, original, *m_model.workspace());
    const std::optional<QUuid> promptID = m_model.activePromptID();
    // The old text is secured before the revised version is added, so the writer can go back to
    // it. If the latest draft is "A" and the editor held "B", B is stored first; if the editor
    // still held A, no extra version is made.
    if (!text::isBlank(previous)) {
        const Draft *latest = project->latestDraft(promptID);
        if (!latest)
            m_model.workspace()->mintDraftVersion(*project, previous, promptID, std::nullopt, nullptr);
        else if (latest->body() != previous)
            m_model.workspace()->startNewVersion(*project, previous, promptID);
    }
    // Comes last so that the revised text, and not the kept old one, is the newest version.
    m_model.workspace()->startNewVersion(*project, text, promptID);
    project->updatedAt.set(m_model.clock().now());
    saveQuietly(m_model.modelContext());
}

} // namespace scrivet
