/*
 * Moves the writer's text between the editor, the paragraph records and the workspace's versions,
 * and decides what the room shows on arrival. Text enters through setEditorBuffer() or
 * editorBufferEdited(), which note the change in the edit journal before telling readers;
 * editorBufferDidChange() then commits at once, schedules a commit or drops the pending one.
 * Operations that version the text or hand it on start with committedProject() and then join the
 * stored paragraphs. onAppear() loads the piece before it chooses a way in, because that choice
 * depends on whether paragraphs were found. The active project is reached through the weakly held
 * workspace, so without one it is null.
 */
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionMargin_p.h"

#include "brief/engine/AcademicPaper.h"
#include "core/Preferences.h"
#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "word/flows/WorkspaceFinishing.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <QTimer>

namespace scrivet {

namespace {

// The list of shown banners is stored under this key; under another key, banners already seen
// would appear again.
const QString shownBannersKey = QStringLiteral("composition.revisionArrivalBanner.shownDraftIDs");
// The limit itself is still allowed: 2000 words pass, 2001 do not. The sentence in
// reDraftUnavailableReason() spells the number out, so the two have to change together.
constexpr qsizetype reDraftWordLimit = 2000;

QString standardText(const QUuid &id)
{
    // Banner keys built from this are stored and later compared as exact text, so braces or lower
    // case would make the stored entries unrecognisable.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

QString CompositionViewModel::RevisionArrivalBanner::message() const
{
    // Only a count of 1 drops the plural: 1 gives "1 finding", 0 gives "0 findings".
    QStringList parts{QStringLiteral("From your reading: %1 finding%2")
                          .arg(QString::number(findingCount), findingCount == 1 ? QString() : QStringLiteral("s"))};
    // Without a rubric the part is left out before joining, so no empty stretch remains between
    // two separators.
    if (hasRubric)
        parts.append(QStringLiteral("rubric levels in the strip above"));
    parts.append(QStringLiteral("ask the advisor in Discussion about any finding."));
    return parts.join(QStringLiteral(" \u00B7 "));
}

// `clock` is kept by reference and is used again whenever the workspace is null, including after
// it has been destroyed, so it must live as long as the view model. The typing time starts at
// construction, so it is valid before the first keystroke.
CompositionViewModel::CompositionViewModel(store::Context &modelContext, Services services,
                                           RememberedMarginTabs &rememberedMarginTabs, const Clock &clock,
                                           QObject *parent)
    : QObject(parent)
    , m_modelContext(modelContext)
    , m_services(std::move(services))
    , m_rememberedMarginTabs(rememberedMarginTabs)
    , m_constructionClock(clock)
    , m_lastTypingActivity(clock.now())
{
    // Measures one paragraph: "ab" counts 2, and "ab\r" counts 2 as well.
    m_characterTally =
        ParagraphWordTally([](QStringView text) { return text::graphemeCount(text) - (text.endsWith(u'\r') ? 1 : 0); });
}

CompositionViewModel::~CompositionViewModel()
{
    // Text still owed is written before the room's state goes; the flush
    // left registered must not outlive its owner.
    if (m_workspace && m_buffer.owesText())
        m_buffer.flushOwedText();
    // The owner is compared so that a flush registered by someone else in the meantime stays in
    // place.
    if (m_workspace && m_workspace->pendingEditFlush() && m_workspace->pendingEditFlush()->owner == this)
        m_workspace->setPendingEditFlush(std::nullopt);
}

void CompositionViewModel::setWorkspace(WorkspaceStore *workspace)
{
    if (m_workspace == workspace)
        return;
    // The old workspace is disconnected first; otherwise work ending there would still reach a
    // room that now belongs to another workspace. With a null workspace no new connection is made.
    disconnect(m_pieceWorkEnded);
    m_workspace = workspace;
    if (m_workspace)
        m_pieceWorkEnded =
            connect(&m_workspace->pieceWork(), &PieceModelWork::workEnded, this, &CompositionViewModel::pieceWorkEnded);
    emit changed(Field::workspace);
}

void CompositionViewModel::setPresenceController(MentorPresenceController *controller)
{
    if (m_presenceController == controller)
        return;
    m_presenceController = controller;
    emit changed(Field::presenceController);
}

void CompositionViewModel::setFinishing(WorkspaceFinishing *finishing)
{
    // Emits nothing: Field has no entry for it, so readers of changed() do not learn of a new
    // value.
    m_finishing = finishing;
}

Preferences *CompositionViewModel::arrivalBannerDefaults() const
{
    if (m_arrivalBannerDefaults)
        return m_arrivalBannerDefaults;
    // Null when neither source exists, so callers have to check.
    return m_workspace ? &m_workspace->preferences() : nullptr;
}

const Clock &CompositionViewModel::clock() const
{
    return m_workspace ? m_workspace->clock() : m_constructionClock;
}

Project *CompositionViewModel::activeProject() const
{
    return m_workspace ? m_workspace->activeProject() : nullptr;
}

void CompositionViewModel::after(std::chrono::milliseconds delay, const CompositionTask &task,
                                 std::function<void()> done)
{
    if (m_workspace)
        task.waitsOn(m_workspace->continuousClock().after(delay, this, std::move(done)));
    else
        QTimer::singleShot(delay, this, std::move(done));
}

void CompositionViewModel::cancelTask(TaskHandle &task, std::optional<Field> field)
{
    if (!task)
        return;
    // `task` is the owner's own field, taken by reference. It is emptied before the signal, so a
    // reader that looks at the field from changed() no longer finds the cancelled work. An empty
    // handle emits nothing.
    task->cancel();
    task.reset();
    if (field)
        emit changed(*field);
}

QString CompositionViewModel::joinedParagraphText() const
{
    // Joins the records, not the buffer, so callers that need the writer's latest text commit
    // first. Records "a" and "b" give "a\n\nb"; no records give an empty string.
    QStringList contents;
    contents.reserve(m_paragraphs.size());
    for (const Paragraph *paragraph : m_paragraphs)
        contents.append(paragraph->content());
    return contents.join(QStringLiteral("\n\n"));
}

// ---- The buffer ---------------------------------------------------------

const QString &CompositionViewModel::editorBuffer() const
{
    // The reference points into the editor's string while the buffer is lent and into the room's
    // own otherwise, so it should not be held across a change of the buffer or of its source.
    return m_editorBufferLent ? m_editorBufferSource() : m_editorBuffer;
}

void CompositionViewModel::setEditorBuffer(const QString &value)
{
    // `before` may refer to m_editorBuffer itself, so the journal has to take the removed text
    // from it before the assignment below. A change at 4 with 3 units removed, for example,
    // records units 4 to 6 of the old text.
    const QString &before = editorBuffer();
    if (before == value)
        return;
    // Told as the edit that makes the new text of the old, unless that
    // takes more away than the journal keeps.
    if (const text::ChangedStretch change = text::changedStretch(before, value);
        change.removed <= TextEditJournal::defaultRemovedLimit)
        m_bufferEdits.record(change.at, QStringView(before).sliced(change.at, change.removed), change.added);
    else
        m_bufferEdits.restart(value.size());
    m_editorBuffer = value;
    // Cleared before readers are told: until the editor has taken the new text, its source still
    // gives the old one, and a reader would be handed that.
    m_editorBufferLent = false;
    emit changed(Field::editorBuffer);
    // Tried after the signal, once a listening editor has had its chance to take the text.
    lendEditorBufferToSource();
}

void CompositionViewModel::setEditorBufferSource(EditorBufferSource source)
{
    // The text has to be fetched before the old source is replaced, as the room holds no copy
    // while it is lent. If it was not lent, m_editorBuffer already is the buffer and stays
    // untouched.
    if (m_editorBufferLent)
        m_editorBuffer = m_editorBufferSource();
    m_editorBufferLent = false;
    m_editorBufferSource = std::move(source);
    lendEditorBufferToSource();
}

// The source is tested first because calling an empty std::function throws. If the texts differ,
// the room's own string remains the buffer until the next edit reported by editorBufferEdited().
void CompositionViewModel::lendEditorBufferToSource()
{
    // The source's text is the buffer when it holds the same characters (a
    // literal the editor took holds no storage to share).
    if (!m_editorBufferSource || m_editorBufferLent || m_editorBufferSource() != m_editorBuffer)
        return;
    m_editorBuffer = QString();
    m_editorBufferLent = true;
}

void CompositionViewModel::editorBufferEdited(const std::optional<EditorBufferEdit> &edit)
{
    if (!m_editorBufferSource)
        return;
    // The edit is of the source's text, which was the buffer only if lent.
    if (edit && m_editorBufferLent)
        m_bufferEdits.record(edit->at, edit->removed, edit->added);
    else
        m_bufferEdits.restart(m_editorBufferSource().size());
    // After an edit the source's text is the buffer in either case. A text set by the room that
    // the editor had not taken as it was is dropped here.
    m_editorBuffer = QString();
    m_editorBufferLent = true;
    emit changed(Field::editorBuffer);
}

// ---- Computed facts ---------------------------------------------------

std::optional<QUuid> CompositionViewModel::activePromptID() const
{
    if (!m_workspace || !m_workspace->activePrompt())
        return std::nullopt;
    return m_workspace->activePrompt()->id();
}

QList<std::pair<int, QString>> CompositionViewModel::bufferParagraphs() const
{
    QList<std::pair<int, QString>> numbered;
    const QStringList paragraphs = text::splitIntoParagraphs(editorBuffer());
    for (int i = 0; i < paragraphs.size(); ++i)
        numbered.append({i, paragraphs.at(i)});
    return numbered;
}

QList<CritiqueFinding *> CompositionViewModel::noteAnchoredFindings() const
{
    QList<CritiqueFinding *> found;
    for (CritiqueFinding *finding : critiqueFindings()) {
        if (finding->noteAnchor() && !finding->dismissedAt())
            found.append(finding);
    }
    return found;
}

bool CompositionViewModel::isPoem() const
{
    const Project *project = activeProject();
    return project && project->writingType() == WritingType::poem;
}

bool CompositionViewModel::isAcademicPaper() const
{
    const Project *project = activeProject();
    return project && scrivet::isAcademicPaper(*project);
}

bool CompositionViewModel::isStudentWork() const
{
    const Project *project = activeProject();
    if (!project)
        return false;
    const WritingType type = project->writingType();
    return type == WritingType::studentApplication || type == WritingType::studentSchoolAssignment;
}

qsizetype CompositionViewModel::draftCharacterCount(const QString &text) const
{
    // A paragraph's characters end at its break, and the break is two line
    // feeds of its own. A carriage return ending a paragraph is one character
    // with the line feed after it: the paragraph's count leaves it out, and
    // only at the very end of the text is it counted alone.
    return m_characterTally.count(text) + 2 * m_characterTally.breakCount() + (text.endsWith(u'\r') ? 1 : 0);
}

bool CompositionViewModel::isEditorBufferBlank() const
{
    return text::isBlank(editorBuffer());
}

qsizetype CompositionViewModel::editorWordCount() const
{
    // The count is kept with the revision it was made at, so asking again without an edit does not
    // touch the text. The first call has no earlier revision and passes no change. A new way of
    // altering the buffer must go through m_bufferEdits, or this count goes stale.
    if (m_talliedRevision != m_bufferEdits.revision()) {
        m_talliedWords = m_wordTally.count(
            editorBuffer(), m_talliedRevision ? m_bufferEdits.changedSince(*m_talliedRevision) : std::nullopt);
        m_talliedRevision = m_bufferEdits.revision();
    }
    return m_talliedWords;
}

bool CompositionViewModel::canSaveVersion() const
{
    return activeProject() && !isEditorBufferBlank();
}

int CompositionViewModel::discoveryWriterTurnCount() const
{
    int count = 0;
    for (const InterviewTurn *turn : m_discoveryTurns)
        count += turn->speaker() == InterviewSpeaker::writer ? 1 : 0;
    return count;
}

std::optional<QString> CompositionViewModel::importedSourceFilename() const
{
    const Project *project = activeProject();
    return project ? project->importedSourceFilename() : std::nullopt;
}

bool CompositionViewModel::canReDraftFromConcept() const
{
    const Project *project = activeProject();
    if (!project || generationTask())
        return false;
    if (editorWordCount() > reDraftWordLimit)
        return false;
    // Either a stored version or loaded paragraphs will do as a starting point.
    return project->latestDraft(activePromptID()) || !m_paragraphs.isEmpty();
}

std::optional<QString> CompositionViewModel::reDraftUnavailableReason() const
{
    // No reason is given without a project, so an empty answer alone does not mean that a re-draft
    // is possible.
    if (!activeProject())
        return std::nullopt;
    // Length is tested before running work, so an overlong piece gets this sentence even while
    // something is being written; waiting would not help it.
    if (editorWordCount() > reDraftWordLimit)
        return QStringLiteral(
            "Re-draft from Concept is off for pieces over 2,000 words \u2014 it would write a much shorter draft.");
    if (m_phase.kind == Phase::Kind::generating || reviewPhase().kind == ReviewPhase::Kind::generating ||
        reviewPhase().kind == ReviewPhase::Kind::reviewing || generationTask())
        return QStringLiteral("Re-draft is off while Scrivet is writing or a review is open.");
    if (canReDraftFromConcept())
        return std::nullopt;
    // Project, length and running generation have been ruled out above, so the one cause left is
    // that there is neither a version nor a paragraph.
    return QStringLiteral("Re-draft needs a draft to start from.");
}

std::optional<qint64> CompositionViewModel::currentDraftVersion() const
{
    const Project *project = activeProject();
    const Draft *latest = project ? project->latestDraft(activePromptID()) : nullptr;
    return latest ? std::optional(latest->version()) : std::nullopt;
}

std::optional<QDateTime> CompositionViewModel::currentDraftFinalizedAt() const
{
    const Project *project = activeProject();
    const Draft *final = project ? project->currentFinalDraft(activePromptID()) : nullptr;
    return final ? final->finalizedAt() : std::nullopt;
}

bool CompositionViewModel::hasFinalDraft() const
{
    const Project *project = activeProject();
    return project && project->currentFinalDraft(activePromptID());
}

bool CompositionViewModel::hasStandingRefusal() const
{
    return m_buffer.refusalStanding();
}

// ---- Life ---------------------------------------------------------------

void CompositionViewModel::onAppear()
{
    Project *project = activeProject();
    if (!project) {
        setPhase(Phase::failed(QStringLiteral("No active project.")));
        return;
    }
    // Runs before the load, so the list read next holds the records as the collapse left them.
    collapseDuplicateParagraphs(*project);
    loadFromProject(*project);
    showPieceWork(*project);
    restoreMarginTab(*project);
    presentRevisionArrivalBannerIfNeeded(*project);
    refreshVoiceFingerprint(*project);

    // A waiting re-draft goes before the other ways in: it returns before the opening is taken and
    // before stored paragraphs are considered.
    if (m_workspace && m_workspace->takePendingReDraftRequest(*project, activePromptID())) {
        startReDraftFromConcept(*project);
        return;
    }
    const std::optional<CompositionOpening> opening =
        m_workspace ? m_workspace->takePendingCompositionOpening(*project, activePromptID()) : std::nullopt;
    // An opening is placed only in a piece without paragraphs. With paragraphs present it has been
    // taken but is not used, so it cannot replace stored text.
    if (opening && m_paragraphs.isEmpty()) {
        if (const auto *draft = std::get_if<CompositionOpening::WritersDraft>(&opening->how)) {
            setEditorBuffer(draft->text);
            commitEditorBuffer();
            // Read back from the buffer after the commit, so the baseline is the text the room now
            // holds.
            setBaselineBuffer(editorBuffer());
        } else if (const auto *word = std::get_if<CompositionOpening::WordFile>(&opening->how)) {
            placeWordFileInCurrentPiece(word->file.document, word->file.filename, word->file.original);
        }
        // Reached whatever placing the Word file returned; the room opens on the buffer it has.
        setPhase(Phase::ready());
        startRescuePoll();
        return;
    }
    if (!m_paragraphs.isEmpty()) {
        setPhase(Phase::ready());
        startRescuePoll();
        return;
    }
    if (!project->assemblyBlocks().isEmpty()) {
        seedDraftFromAssembly(*project);
        startRescuePoll();
        return;
    }
    const WritingType type = project->writingType();
    // An empty student piece opens ready, with nothing written for it, while other types fall
    // through to a generated first draft. isStudentWork() makes the same test, so a new student
    // type belongs in both.
    if (type == WritingType::studentApplication || type == WritingType::studentSchoolAssignment) {
        setPhase(Phase::ready());
        startRescuePoll();
        return;
    }
    startDraftGeneration(*project);
}

std::optional<DraftPlaces::Place> CompositionViewModel::draftPlace() const
{
    if (!m_workspace || !bufferOwner())
        return std::nullopt;
    return m_workspace->draftPlaces().place(*bufferOwner());
}

void CompositionViewModel::keepDraftPlace(const DraftPlaces::Place &place)
{
    if (m_workspace && bufferOwner())
        m_workspace->draftPlaces().keep(*bufferOwner(), place);
}

void CompositionViewModel::flushOnDisappear()
{
    // Owed text is saved before any work is cancelled, and regardless of whether any was running.
    m_buffer.flushOwedText();
    m_rescue.stopRescuePoll();

    const bool replying = m_conversation.cancelReply();
    m_proposal.cancelIntent();
    const bool drafting = m_drafting.cancelGeneration();

    // Cancelled work never reaches its own ending, so nothing may be left
    // spinning: the reply's flag and the mentor's thinking, the drafting phase.
    if (replying) {
        setConversationStreaming(false);
        // The mode changes only if it is still thinking, so a mode set for another reason is not
        // overwritten.
        if (m_presenceController && m_presenceController->mode() == MentorPresenceMode::thinking)
            m_presenceController->setMode(MentorPresenceMode::listening);
    }
    if (drafting && m_phase.kind == Phase::Kind::generating) {
        setDraftingFromVoiceBrief(false);
        // An interrupted re-draft leaves the existing paragraphs to work with, so the room returns
        // to ready. With no paragraphs there is nothing to show, and the failure sentence takes
        // their place.
        setPhase(m_paragraphs.isEmpty() ? Phase::failed(QStringLiteral("Drafting was interrupted \u2014 try again."))
                                        : Phase::ready());
    }
}

void CompositionViewModel::editorBufferDidChange()
{
    setLastTypingActivity(clock().now());
    // Comes before the early returns below, so an undo that lands exactly on the saved text still
    // reaches the applied revision it may have taken back.
    m_conversation.followAppliedRevision();
    // Growth the writer has allowed is committed with this change, not after the quiet time,
    // during which further edits could join it.
    if (allowGrowthOnce()) {
        commitEditorBuffer();
        return;
    }
    // Back at the saved text, nothing is owed; unless a refusal stands (its
    // sentence may have been closed): the commit that lifts it is owed.
    if (!commitError() && !m_buffer.saveOwed() && !m_buffer.refusalStanding() && m_buffer.bufferIsLastCommitted()) {
        cancelPendingCommit();
        return;
    }
    scheduleCommit();
}

void CompositionViewModel::highlightParagraph(std::optional<int> paragraphIndex, const std::optional<QString> &quote,
                                              bool fades, std::optional<qsizetype> quoteOffset)
{
    if (!paragraphIndex)
        return;
    // assign() stays silent for equal values, so asking twice for the same paragraph and quote
    // would do nothing the second time. The raised nonce makes the targets differ: the same
    // request with nonce 4 and then 5 is told twice.
    setHighlightNonce(m_highlightNonce + 1);
    setEditorHighlight(EditorHighlightTarget{*paragraphIndex, quote, m_highlightNonce, fades, quoteOffset});
}

// ---- Versions and room actions -------------------------------------------

Project *CompositionViewModel::committedProject()
{
    if (!activeProject())
        return nullptr;
    commitEditorBuffer();
    // Under a refusal the stored text is not what the writer sees: finishing,
    // versioning or handing it on would use a text the writer moved away from.
    if (m_buffer.refusalStanding())
        return nullptr;
    return activeProject();
}

void CompositionViewModel::markFinal()
{
    // Commits before looking for `m_finishing`, so the text is stored even when there is nothing
    // to mark the piece final with.
    Project *project = committedProject();
    if (!project || !m_finishing)
        return;
    m_finishing->markFinal(*project, activePromptID(), clock().now());
}

void CompositionViewModel::saveAsVersion()
{
    versionCurrentText(&WorkspaceStore::saveAsVersion);
}

void CompositionViewModel::startNewVersion()
{
    versionCurrentText(&WorkspaceStore::startNewVersion);
}

void CompositionViewModel::versionCurrentText(Draft *(WorkspaceStore::*operation)(Project &, const QString &,
                                                                                  const std::optional<QUuid> &))
{
    // `operation` receives the joined records, which match the writer's text only after this
    // commit; under a standing refusal no version is made.
    Project *project = committedProject();
    if (!project || !m_workspace)
        return;
    (m_workspace.data()->*operation)(*project, joinedParagraphText(), activePromptID());
    // The reading stays with the version it read: the margin shows the
    // newest version's feedback and says where the last reading went.
    reloadCritiqueFeedback(*project);
    refreshFlaggedParagraphs(*project);
}

void CompositionViewModel::handToCritique()
{
    Project *project = committedProject();
    if (!project || !m_workspace)
        return;
    const QString text = joinedParagraphText();
    // A blank piece is not handed over, and the critique room is not opened for it.
    if (text::isBlank(text))
        return;
    const std::optional<QUuid> promptID = activePromptID();
    const Draft *latest = project->latestDraft(promptID);
    // A version is made only when the text differs from the latest one. If version 3 already holds
    // exactly this text, it is handed on as it is; otherwise a new version is made with 3 as its
    // parent. The first version of a prompt has no parent.
    if (!latest || latest->body() != text) {
        // The room's own version: made without a trigger.
        Draft &version = m_workspace->mintDraftVersion(*project, text, promptID, std::nullopt, nullptr);
        version.parentVersion.set(latest ? std::optional(latest->version()) : std::nullopt);
        m_modelContext.save();
    }
    // Looked up again because `latest` still points to the version from before a new one may have
    // been made.
    Draft *newest = project->latestDraft(promptID);
    if (newest && m_workspace) {
        m_workspace->beginCritiqueHandoff();
        m_workspace->listenToDraft(*project, *newest, clock().now());
    }
    if (m_workspace)
        m_workspace->openCritique();
}

void CompositionViewModel::returnToAssembly()
{
    if (!isStudentWork())
        return;
    // A standing refusal does not keep the writer here, unlike in the operations built on
    // committedProject(), as no text is handed on.
    commitEditorBuffer();
    // The qualified name is needed: inside this class, Phase means the room's own loading state.
    if (m_workspace)
        m_workspace->setActivePhase(scrivet::Phase::assembly);
}

// ---- Margin tab and revision-arrival banner ----------------------------------

void CompositionViewModel::selectMarginTab(MarginTab tab)
{
    // The choice is remembered here and not in setMarginTab(), so a default set by
    // restoreMarginTab() is not recorded as the writer's choice. Without a project the tab changes
    // but is not remembered.
    setMarginTab(tab);
    if (const Project *project = activeProject())
        m_rememberedMarginTabs.remember(project->id(), tab);
}

void CompositionViewModel::restoreMarginTab(const Project &project)
{
    const bool academic = scrivet::isAcademicPaper(project);
    // With nothing remembered, an academic paper opens on the rubric and other writing on the
    // discussion.
    MarginTab tab = academic ? MarginTab::rubric : MarginTab::discussion;
    if (const std::optional<MarginTab> remembered = m_rememberedMarginTabs.tab(project.id())) {
        tab = *remembered;
        // Discovery and rubric stand in for each other, depending on the kind of piece. A
        // remembered discovery tab becomes rubric once the piece is an academic paper, and a
        // remembered rubric becomes discovery when it is not; other tabs are restored as they
        // were.
        if (tab == MarginTab::discovery || tab == MarginTab::rubric)
            tab = academic ? MarginTab::rubric : MarginTab::discovery;
    }
    setMarginTab(tab);
}

void CompositionViewModel::presentRevisionArrivalBannerIfNeeded(const Project &project)
{
    if (!m_workspace)
        return;
    const std::optional<RevisionArrival> arrival = m_workspace->takePendingRevisionArrival(project);
    if (!arrival)
        return;
    // Happens before the list of shown banners is read, so an arrival opens the critique tab, and
    // has it remembered, even when its banner was shown before.
    selectMarginTab(MarginTab::critique);
    // With a draft the banner is shown once per draft; without one the project's ID stands in,
    // giving one such banner per project. The prefix keeps the two kinds of key apart.
    const QString key =
        arrival->draftID ? standardText(*arrival->draftID) : QStringLiteral("project-") + standardText(project.id());
    Preferences *defaults = arrivalBannerDefaults();
    QStringList shown;
    if (defaults) {
        const QVariant value = defaults->value(shownBannersKey);
        // The stored value may come back as a string list or as a general list.
        if (value.typeId() == QMetaType::QStringList) {
            shown = value.toStringList();
        } else if (value.typeId() == QMetaType::QVariantList) {
            const QVariantList list = value.toList();
            // A general list counts only if all its entries are strings. One entry of another
            // type, or a value of another shape, leaves `shown` empty; the banner then appears and
            // the stored value is replaced by a list holding just this key.
            bool allText = true;
            for (const QVariant &entry : list)
                allText = allText && entry.typeId() == QMetaType::QString;
            if (allText)
                shown = value.toStringList();
        }
    }
    if (shown.contains(key))
        return;
    shown.append(key);
    shown.removeDuplicates();
    // Recorded before the banner is set, so it counts as shown even if the writer leaves at once.
    // Without preferences it is shown but not remembered.
    if (defaults)
        defaults->setValue(shownBannersKey, shown);
    setRevisionArrivalBanner(RevisionArrivalBanner{arrival->findingCount, arrival->hasRubric, arrival->draftID});
}

} // namespace scrivet
