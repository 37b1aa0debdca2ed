/*
 * Brings a Word document into the active piece in two steps. chooseWordFile reads a file and
 * leaves a pending import or an error sentence; later placeWordFileInCurrentPiece or
 * applyWordUpdate writes the text. An update goes through prepareWordUpdate first, which finishes
 * at once when the file matches the editor. Both writing methods put the text through the editor
 * buffer and go no further while m_refusalStanding is set, so source, versions and writing type
 * are recorded just for accepted text. The classifier's answer comes later, through a callback
 * that looks the piece up again by ID.
 */
#include "composition/core/CompositionViewModel.h"

#include "app/ImportedOriginalStore.h"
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

// Word files in the room: filling a blank piece, opening one as a new piece,
// and bringing back a revised copy as the next version.
namespace scrivet {

namespace {

Q_LOGGING_CATEGORY(lcCompositionWord, "scrivet.composition.word")

const QString matchesSuffix = QStringLiteral(" matches the current text. Nothing to update.");

// Gives the body in the one form that the comparisons and stored versions below rely on: "\n" line
// ends and no outer whitespace. A body of whitespace alone becomes empty, which the callers treat
// as nothing to bring in.
QString normalizedBody(const ImportedDocument &document)
{
    QString body = document.bodyMarkdown;
    // "\r\n" has to go before the lone "\r": "a\r\nb" becomes "a\nb" this way, while the other
    // order would give "a\n\nb" and so a paragraph break that wasn't in the file.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\r', u'\n');
    return text::trimmed(body);
}

// A failed save is logged and not reported to the caller, so the steps after it still run. With no
// changes in the context, no save is tried.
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
    // These two fields are set before the original is dealt with, so they hold even when there is
    // no original or storing it throws. The caller must save afterwards.
    project.importedFrontMatter.set(document.frontMatterText());
    project.importedSourceFilename.set(filename);
    if (!original)
        return;
    // Catches everything, because by now the text may already be in the piece and a failed file
    // copy must not stop the versions and the save that follow.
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
    return model.phase().kind == CompositionViewModel::Phase::Kind::generating ||
        model.reviewPhase().kind == ReviewKind::generating || model.reviewPhase().kind == ReviewKind::reviewing;
}

// A provisional writing type, length and mode for a piece filled from Word,
// then the classifier's answer when there is one. A type the writer chose
// stays.
void classifyImportedPiece(CompositionViewModel &model, Project &project, const ImportedDocument &document,
                           const QString &text)
{
    // Goes on only for a piece of type studentApplication whose stored mode is missing or can't be
    // parsed. A piece just marked as an academic paper therefore stops here.
    if (project.writingType() == WritingType::academicPaper ||
        project.writingType() != WritingType::studentApplication ||
        (project.modeRaw() && enumFromRaw<Mode>(*project.modeRaw())))
        return;
    // A single heading still counts as an essay; from two headings on the piece is taken for a
    // report.
    const WritingType provisional =
        document.summary.headings.size() < 2 ? WritingType::personalEssay : WritingType::analyticalReport;
    project.writingTypeRaw.set(rawValue(provisional));
    // A stored length that parses is kept. Otherwise the word count decides, with both limits
    // inclusive: 300 words is short, 301 and 1500 are medium, 1501 is long.
    if (!project.lengthClassRaw() || !enumFromRaw<LengthClass>(*project.lengthClassRaw())) {
        const qsizetype words = text::splitIntoWords(text).size();
        const LengthClass length = words <= 300 ? LengthClass::short_
            : words <= 1500                     ? LengthClass::medium
                                                : LengthClass::long_;
        project.lengthClassRaw.set(rawValue(length));
    }
    // With no classifier there is no later callback, so the mode is settled here and the caller's
    // save stores it.
    if (!model.services().importClassifier) {
        project.modeRaw.set(rawValue(Mode::analytical));
        return;
    }
    // Stops an earlier run before its task is replaced. Its callback then finds itself cancelled
    // and leaves the piece alone.
    if (const auto &running = model.importClassificationTask())
        running->cancel();
    QFuture<std::optional<ImportClassification>> classification =
        model.services().importClassifier->classifyImport(WordImportClassifier::openingExcerpt(text, 300));
    // The callback keeps the ID and not the Project pointer, since the piece may be gone by the
    // time the classifier answers.
    const QUuid projectID = project.id();
    if (WorkspaceStore *workspace = model.workspace())
        workspace->pieceWork().track(projectID, classification);
    const CompositionTask task = CompositionTask::of(classification);
    model.setImportClassificationTask(task);
    // QPointer turns null when the view model is destroyed, which the callback tests before
    // touching it.
    QPointer<CompositionViewModel> self(&model);
    detail::whenFinished(&model, classification, [self, task, projectID, provisional](auto outcome) {
        if (!self)
            return;
        // Clears the stored task only if it is still this run's; a newer import may have put its
        // own there.
        if (self->importClassificationTask() == task)
            self->setImportClassificationTask(std::nullopt);
        Project *piece = self->modelContext().object<Project>(projectID);
        if (!piece || task.isCancelled())
            return;
        // Index 0 of the outcome holds the classifier's value. A failed call or an empty answer
        // falls back to a default ImportClassification, so applyWritingType still runs and gets
        // the provisional type to work with.
        const auto *result = std::get_if<0>(&outcome);
        const ImportClassification found = result && *result ? **result : ImportClassification{};
        applyWritingType(*piece, found.writingType, found.mode, found.modifiers, provisional);
        // Saves for itself, because the importing call may have saved and returned long before
        // this.
        saveQuietly(self->modelContext());
    });
}

} // namespace

bool CompositionViewModel::canUpdateFromWord() const
{
    // Adds the need for a recorded source filename to the same conditions that isBusy tests.
    return importedSourceFilename().has_value() && m_phase.kind != Phase::Kind::generating &&
        m_reviewPhase.kind != ReviewPhase::Kind::generating && m_reviewPhase.kind != ReviewPhase::Kind::reviewing;
}

void CompositionViewModel::chooseWordFile(bool update)
{
    if (!m_services.fileChooser)
        return;
    std::optional<PickedWordFile> picked;
    try {
        picked = pickWordFile(*m_services.fileChooser, update ? QStringLiteral("Update") : QStringLiteral("Open"));
    } catch (const DocxReader::ReadError &error) {
        // A read error brings its own sentence for the writer; the general one stands in when that
        // is empty. Other exceptions get the general one directly.
        const QString sentence = error.errorDescription();
        setWordImportError(sentence.isEmpty() ? QStringLiteral("Couldn't read that file.") : sentence);
        return;
    } catch (...) {
        setWordImportError(QStringLiteral("Couldn't read that file."));
        return;
    }
    // No file and no exception means nothing was picked, so neither an error nor a pending import
    // is set.
    if (!picked)
        return;
    if (update) {
        prepareWordUpdate(picked->document, picked->filename, picked->original);
        return;
    }
    // The mode reflects the buffer at this moment only, which is why placeWordFileInCurrentPiece
    // checks for a blank buffer again. There is no change summary, as that belongs to updates.
    setPendingWordImport(PendingWordImport{QUuid::createUuid(), picked->document, picked->filename,
                                           isEditorBufferBlank() ? PendingWordImport::Mode::fillCurrent()
                                                                 : PendingWordImport::Mode::newPiece(),
                                           std::nullopt, picked->original});
}

// Decides what an update would do without touching the text: it reports an empty file, settles a
// matching one, or leaves a pending import for applyWordUpdate.
void CompositionViewModel::prepareWordUpdate(const ImportedDocument &document, const QString &filename,
                                             const std::optional<WordOriginal> &original)
{
    Project *project = activeProject();
    if (!m_workspace || !project || isBusy(*this))
        return;
    const QString text = normalizedBody(document);
    if (text.isEmpty()) {
        setWordImportError(QStringLiteral("That file has no text to bring in."));
        return;
    }
    // Even with matching text the source is recorded again, since the file may have a new name,
    // front matter or original.
    if (ParagraphDiff::sameParagraphs(m_editorBuffer, text)) {
        recordSource(*project, document, filename, original, *m_workspace);
        saveQuietly(m_modelContext);
        m_workspace->showDraftVersionToast(filename + matchesSuffix);
        return;
    }
    // The number the current text has, or will get when it is kept.
    const std::optional<QUuid> promptID = activePromptID();
    // Rejoins the paragraphs with one blank line, so that spacing differences in the buffer don't
    // make it look unlike the latest draft's body.
    const QString current = text::splitIntoParagraphs(m_editorBuffer).join(QStringLiteral("\n\n"));
    const Draft *latest = project->latestDraft(promptID);
    // If the latest draft is version 3 and its body equals the current text, 3 is shown. If the
    // text was edited since, it is the number nextDraftVersion gives.
    const qint64 currentVersion =
        latest && latest->body() == current ? latest->version() : project->nextDraftVersion(promptID);
    setPendingWordImport(PendingWordImport{QUuid::createUuid(), document, filename,
                                           PendingWordImport::Mode::update(currentVersion),
                                           text::paragraphChangeSummary(m_editorBuffer, text), original});
}

bool CompositionViewModel::placeWordFileInCurrentPiece(const ImportedDocument &document, const QString &filename,
                                                       const std::optional<WordOriginal> &original,
                                                       std::optional<bool> asAcademicPaper)
{
    Project *project = activeProject();
    // The blank check matters because replaceEditorBuffer below overwrites what the buffer holds.
    if (!m_workspace || !project || isBusy(*this) || !isEditorBufferBlank())
        return false;
    const QString text = normalizedBody(document);
    if (text.isEmpty())
        return false;
    replaceEditorBuffer(text);
    // A refused commit leaves the piece as it was: no file name, no front
    // matter, no version, no change of writing type. A save that failed is
    // owed, not refused: the records are made and saved with the text.
    if (m_refusalStanding)
        return false;
    recordSource(*project, document, filename, original, *m_workspace);
    // Must come before classifyImportedPiece, which leaves academic papers alone. An answer of
    // false and no answer are treated alike.
    if (asAcademicPaper.value_or(false))
        project->writingTypeRaw.set(rawValue(WritingType::academicPaper));
    const std::optional<QUuid> promptID = activePromptID();
    const Draft *latest = project->latestDraft(promptID);
    // The first draft is minted, a differing one gets a new version, and an identical latest draft
    // adds nothing, so no duplicate version appears.
    if (!latest)
        m_workspace->mintDraftVersion(*project, text, promptID, std::nullopt, nullptr);
    else if (latest->body() != text)
        m_workspace->startNewVersion(*project, text, promptID);
    project->updatedAt.set(clock().now());
    // Runs before the save so that the provisional type and length are stored together with the
    // text and its version.
    classifyImportedPiece(*this, *project, document, text);
    saveQuietly(m_modelContext);
    setPhase(Phase::ready());
    if (!m_rescuePollTask)
        startRescuePoll();
    return true;
}

void CompositionViewModel::applyWordUpdate(const ImportedDocument &document, const QString &filename,
                                           const std::optional<WordOriginal> &original)
{
    Project *project = activeProject();
    if (!m_workspace || !project || isBusy(*this))
        return;
    // Edits still in the buffer are committed first, because the old text is read from
    // m_paragraphs below. If that commit is refused, the update stops before anything is replaced.
    commitEditorBuffer();
    if (m_refusalStanding)
        return;
    const QString text = normalizedBody(document);
    if (text.isEmpty())
        return;
    // The old text must be collected before replaceEditorBuffer puts the revised text in its
    // place.
    QStringList contents;
    for (const Paragraph *paragraph : std::as_const(m_paragraphs))
        contents.append(paragraph->content());
    const QString previous = contents.join(QStringLiteral("\n\n"));
    // An exact string comparison, done again here because the text may have changed since the
    // update was prepared.
    if (previous == text) {
        recordSource(*project, document, filename, original, *m_workspace);
        saveQuietly(m_modelContext);
        m_workspace->showDraftVersionToast(filename + matchesSuffix);
        return;
    }
    // The revised text goes in first; only once its commit is accepted are
    // the versions made and the source recorded.
    replaceEditorBuffer(text);
    if (m_refusalStanding)
        return;
    recordSource(*project, document, filename, original, *m_workspace);
    const std::optional<QUuid> promptID = activePromptID();
    // Keeps the old text as a version before the new one is made. With latest draft "A", editor
    // "B" and file "C", B gets a version and then C; if the latest draft is already B, only C is
    // added. Blank old text is not kept.
    if (!text::isBlank(previous)) {
        const Draft *latest = project->latestDraft(promptID);
        if (!latest)
            m_workspace->mintDraftVersion(*project, previous, promptID, std::nullopt, nullptr);
        else if (latest->body() != previous)
            m_workspace->startNewVersion(*project, previous, promptID);
    }
    m_workspace->startNewVersion(*project, text, promptID);
    project->updatedAt.set(clock().now());
    saveQuietly(m_modelContext);
}

} // namespace scrivet
