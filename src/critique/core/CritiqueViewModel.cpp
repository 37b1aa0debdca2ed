/*
 * Holds the state behind the critique screen and passes the work on to helpers for the running
 * reading, the stored readings, the set-up, the reader, the grammar check, the finding actions and
 * the requirements audit. The helpers reach back through callbacks for the active project, the
 * readings and the save, and their signals are forwarded as this object's own. Derived values are
 * worked out on request from the workspace's active project and from either the editable draft or
 * the text of the reading on screen, a difference that matters in several methods. The costlier
 * ones, such as the paper check, the outline, the sections and the closing letters, are cached.
 */
#include "critique/core/CritiqueViewModel.h"

#include "app/CritiqueRecord.h"
#include "brief/engine/AcademicPaper.h"
#include "core/Clock.h"
#include "core/JsonError.h"
#include "core/JsonRead.h"
#include "core/RawEnum.h"
#include "core/Text.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "critique/engine/DiscussionTranscript.h"
#include "critique/engine/NumberedDraft.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperOutline.h"
#include "word/flows/WorkspaceFinishing.h"
#include "workspace/RevisionArrival.h"
#include "workspace/WorkspaceStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCritique, "scrivet.critique.screen")

namespace scrivet {

namespace {

template <typename T>
std::optional<T> decodeJSONText(const std::optional<QString> &text, T (*decode)(const QJsonValue &))
{
    if (!text)
        return std::nullopt;
    try {
        return decode(json::parse(text->toUtf8()));
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

// A reading without a rubric assessment gives an empty list, so callers test for emptiness rather
// than for a missing value.
QList<CritiqueRubricLine> decodedRubricLines(const CritiqueResult &reading)
{
    const auto lines = reading.rubricAssessment();
    if (!lines)
        return {};
    return QList<CritiqueRubricLine>(lines->begin(), lines->end());
}

} // namespace

// Builds each helper and connects it before the running reading is taken up at the end. The
// callbacks capture this object and look things up when called, so they follow a later change of
// project or reading.
CritiqueViewModel::CritiqueViewModel(CritiqueService critiqueService, CritiqueResultStore critiqueStore,
                                     store::Context &modelContext, WorkspaceStore *workspace,
                                     AuditStreamer auditStreamer, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_store(std::move(critiqueStore))
    , m_context(modelContext)
    , m_workspace(workspace)
    , m_clock(clock)
{
    m_reading = new CritiqueReadingRun(std::move(critiqueService), m_store, m_context, workspace, m_clock, this);
    connect(m_reading, &CritiqueReadingRun::liveChanged, this, &CritiqueViewModel::liveChanged);
    connect(m_reading, &CritiqueReadingRun::aggregateChanged, this, &CritiqueViewModel::aggregateChanged);
    connect(m_reading, &CritiqueReadingRun::aggregateReset, this, &CritiqueViewModel::aggregateReset);
    connect(m_reading, &CritiqueReadingRun::findingAppended, this, &CritiqueViewModel::findingAppended);
    connect(m_reading, &CritiqueReadingRun::confirmationAppended, this, &CritiqueViewModel::confirmationAppended);
    connect(m_reading, &CritiqueReadingRun::mechanicsAppended, this, &CritiqueViewModel::mechanicsAppended);
    connect(m_reading, &CritiqueReadingRun::readingFollowed, this, [this] { setPhase(Phase::streaming()); });
    connect(m_reading, &CritiqueReadingRun::ended, this, &CritiqueViewModel::readingEnded);
    // A reading and an audit can run at the same time. Each stop handler checks the other, so
    // becameIdle is emitted by whichever stops last: if the reading ends while an audit goes on,
    // nothing is emitted until the audit stops too.
    connect(m_reading, &CritiqueReadingRun::stoppedReading, this, [this] {
        if (!isAuditing())
            emit becameIdle();
    });
    m_requirementsAudit = std::make_unique<CritiqueRequirementsAudit>(m_context, workspace, std::move(auditStreamer),
                                                                      m_clock, [this] { return save(); });
    connect(m_requirementsAudit.get(), &CritiqueRequirementsAudit::changed, this, &CritiqueViewModel::auditChanged);
    connect(m_requirementsAudit.get(), &CritiqueRequirementsAudit::stoppedAuditing, this, [this] {
        if (!isReading())
            emit becameIdle();
    });
    connect(m_requirementsAudit.get(), &CritiqueRequirementsAudit::readingAuditStored, this,
            &CritiqueViewModel::readingRecordsChanged);
    m_readerChoice = new CritiqueReaderChoice(this);
    connect(m_readerChoice, &CritiqueReaderChoice::recipientChanged, this, &CritiqueViewModel::recipientChanged);
    connect(m_readerChoice, &CritiqueReaderChoice::archetypesChanged, this, &CritiqueViewModel::archetypesChanged);
    m_readings = new CritiqueReadings({[this] { return activeProject(); }, [this] { return criterionNames(); }}, this);
    connect(m_readings, &CritiqueReadings::selectionChanged, this, &CritiqueViewModel::selectedReadingChanged);
    // The callbacks fill CritiqueSetup::Sources by position: piece, newest live draft, latest
    // reading, displayed reading. Swapping the last two would still compile, since both return a
    // CritiqueResult pointer, but a new reading would then be judged seen or unseen by the wrong
    // record.
    m_setup = new CritiqueSetup({[this] { return activeProject(); }, [this] { return newestLiveDraft(); },
                                 [this] { return latestReading(); }, [this] { return displayedReading(); }},
                                CritiqueSectionMemory::shared(), this);
    connect(m_setup, &CritiqueSetup::samplesChanged, this, &CritiqueViewModel::samplesChanged);
    m_grammarCheck =
        new CritiqueGrammarCheck({[this] { return activeProject(); }, [this] { return latestReading(); },
                                  [this] { return m_phase.is(Phase::Kind::streaming); }, [this] { return save(); }},
                                 this);
    connect(m_grammarCheck, &CritiqueGrammarCheck::changed, this, &CritiqueViewModel::mechanicsChanged);
    // Pins, dismissals and notes get the same save() as the audit and the grammar check, so a
    // failed write ends in the one notice whichever helper asked for it.
    m_recordActions = new CritiqueRecordActions(
        m_context, m_clock, [this] { return activeProject(); }, [this] { return save(); }, this);
    connect(m_recordActions, &CritiqueRecordActions::recordsChanged, this, &CritiqueViewModel::readingRecordsChanged);
    connect(m_recordActions, &CritiqueRecordActions::queuedIDsChanged, this, &CritiqueViewModel::queuedIDsChanged);
    if (Project *project = activeProject()) {
        m_projectID = project->id();
        // A reading an earlier visit started: shown running, or what it left.
        Prompt *prompt = m_workspace->activePrompt();
        // Called once the helpers exist and are connected, so that signals sent while a reading is
        // taken up, readingFollowed among them, already reach this object and move its phase to
        // streaming.
        m_reading->takeUp(project->id(), prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt);
    }
}

// A note whose delayed save is still waiting would be lost with the screen, so it is written now.
// The helper can still be asked here because it is a child object, and Qt deletes children later,
// in the QObject destructor.
CritiqueViewModel::~CritiqueViewModel()
{
    if (m_recordActions->hasPendingNoteSave())
        save();
}

// --- Observed setters.

void CritiqueViewModel::setDraftBody(const QString &body)
{
    if (m_draftBody == body)
        return;
    m_draftBody = body;
    emit draftBodyChanged();
}

// The flag is raised before the text changes, so a slot on draftBodyChanged already finds it set.
// It is raised even when the text is the same and no signal follows.
void CritiqueViewModel::setDraftBodyTyped(const QString &body)
{
    m_draftTyped = true;
    setDraftBody(body);
}

// Like the objective below, this is only stored; no change signal follows.
void CritiqueViewModel::setWritingType(WritingType type)
{
    m_writingType = type;
}

void CritiqueViewModel::setObjective(const QString &objective)
{
    m_objective = objective;
}

void CritiqueViewModel::setRecipientContext(const QString &context)
{
    m_readerChoice->setRecipientContext(context);
}

void CritiqueViewModel::setRecipient(const std::optional<Recipient> &recipient)
{
    m_readerChoice->setRecipient(recipient);
}

void CritiqueViewModel::setRecipientArchetypes(const QList<RecipientArchetype> &archetypes)
{
    m_readerChoice->setRecipientArchetypes(archetypes);
}

void CritiqueViewModel::setSelectedReadingID(const std::optional<QUuid> &id)
{
    m_readings->setSelectedID(id);
}
// The new phase is in place before the signal, so slots that ask canStartReading() or
// shouldReadOnOpen() get answers that match it. Setting an equal phase emits nothing.
void CritiqueViewModel::setPhase(const Phase &phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void CritiqueViewModel::setActiveSection(CritiqueSection section)
{
    if (m_activeSection == section)
        return;
    m_activeSection = section;
    emit activeSectionChanged();
}

void CritiqueViewModel::setMechanicsAtReading(const std::optional<MechanicsAtReading> &value)
{
    m_grammarCheck->setAtReading(value);
}

void CritiqueViewModel::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

// Writes the context and turns a failure into a notice for the screen. The waiting note save is
// cancelled first because this save covers the note as well; leaving it would write the same
// change twice.
bool CritiqueViewModel::save()
{
    m_recordActions->cancelPendingNoteSave();
    if (m_context.save())
        return true;
    // The store may give no error object, so both texts have a fallback. The detail goes to the
    // log and the description to the notice.
    const std::optional<store::StoreError> error = m_context.lastSaveError();
    qCWarning(lcCritique) << "critique save failed:" << (error ? error->detail() : QString());
    setNotice(QStringLiteral("Couldn't save your changes to this reading: %1")
                  .arg(error ? error->description() : QStringLiteral("the store refused the save.")));
    return false;
}

// --- Derived views.

Project *CritiqueViewModel::activeProject() const
{
    // Without a workspace there is no project, so a method that got a project may use m_workspace
    // without testing it again; markFinal() and finalizedAt() rely on this.
    return m_workspace ? m_workspace->activeProject() : nullptr;
}

Draft *CritiqueViewModel::newestLiveDraft() const
{
    return m_readings->newestLiveDraft();
}

CritiqueResult *CritiqueViewModel::latestReading() const
{
    return m_readings->latest();
}

CritiqueResult *CritiqueViewModel::latestSectionReading() const
{
    return m_readings->latestSection();
}

QList<CritiqueResult *> CritiqueViewModel::readings() const
{
    return m_readings->all();
}

QList<CritiqueReadingSummary> CritiqueViewModel::readingSummaries() const
{
    return m_readings->summaries();
}

CritiqueResult *CritiqueViewModel::displayedReading() const
{
    return m_readings->displayed();
}

bool CritiqueViewModel::isViewingEarlierReading() const
{
    return m_readings->isViewingEarlier();
}

bool CritiqueViewModel::isReadOnly() const
{
    return m_readings->isReadOnly();
}

// An earlier reading is shown against the text of its own draft, so that its findings meet the
// words they were written about. In other cases, and when that reading has lost its draft, this is
// the editable text. The displayed reading is used without a null check, so viewing an earlier
// reading must imply that one is displayed.
QString CritiqueViewModel::shownText() const
{
    if (isViewingEarlierReading()) {
        if (Draft *draft = displayedReading()->draft())
            return draft->body();
    }
    return m_draftBody;
}

// Of the phases, only streaming blocks a start, so a reading can be started again after a failure.
// The text tested is the editable draft, not the one shown for an earlier reading.
bool CritiqueViewModel::canStartReading() const
{
    if (m_phase.is(Phase::Kind::streaming))
        return false;
    if (text::isBlank(m_draftBody))
        return false;
    return activeProject() != nullptr;
}

bool CritiqueViewModel::isAcademicPaper() const
{
    Project *project = activeProject();
    return project && scrivet::isAcademicPaper(*project);
}

// A kind that cannot be recognised counts as submitted work, in line with
// CritiqueSetup::seededDraft(), which treats such a piece as a student application.
bool CritiqueViewModel::isForSubmission() const
{
    Project *project = activeProject();
    if (!project)
        return false;
    const QString raw = project->writingTypeRaw();
    return raw == QLatin1String("studentApplication") || raw == QLatin1String("studentSchoolAssignment") ||
        !enumFromRaw<WritingType>(raw);
}

QString CritiqueViewModel::draftTitle() const
{
    Project *project = activeProject();
    const QString title = project ? text::trimmed(project->title()) : QString();
    return title.isEmpty() ? QStringLiteral("Untitled draft") : title;
}

QStringList CritiqueViewModel::rubricLevels() const
{
    Project *project = activeProject();
    if (!project)
        return {};
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    return checklist ? checklist->rubricLevels : QStringList();
}

// Maps criterion ids to the names in the merged brief. When an id occurs twice the first name is
// kept; a bare insert would leave the last one, because QHash::insert replaces the value.
QHash<QString, QString> CritiqueViewModel::criterionNames() const
{
    QHash<QString, QString> names;
    Project *project = activeProject();
    if (!project)
        return names;
    if (const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project)) {
        for (const BriefChecklist::RubricCriterion &criterion : checklist->rubric) {
            if (!names.contains(criterion.id))
                names.insert(criterion.id, criterion.name);
        }
    }
    return names;
}

// The piece's own limit wins over the brief's: with 1500 on the piece and 2000 in the merged
// checklist the answer is 1500. The checklist is merged only when the piece has no limit.
std::optional<qint64> CritiqueViewModel::wordLimit() const
{
    Project *project = activeProject();
    if (!project)
        return std::nullopt;
    if (project->wordLimit())
        return project->wordLimit();
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    return checklist ? checklist->wordLimit : std::nullopt;
}

// Names each line by the brief as it stands now, else by the name stored with the reading, else by
// its id. The names are set on decoded copies, so the stored reading stays as it was.
QList<CritiqueRubricLine> CritiqueViewModel::displayedRubricLines() const
{
    CritiqueResult *shown = displayedReading();
    if (!shown)
        return {};
    QList<CritiqueRubricLine> lines = decodedRubricLines(*shown);
    const QHash<QString, QString> names = criterionNames();
    for (CritiqueRubricLine &line : lines) {
        // The stored name is used only when the brief lacks the id. If the brief has the id with
        // an empty name, the result is empty and the id is shown.
        QString name = names.value(line.id, line.name);
        if (name.isEmpty())
            name = line.id;
        line.name = name;
    }
    return lines;
}

// Checks the shown text of an academic paper; another kind of piece, or a blank text, gives none.
std::optional<PaperCheck::Result> CritiqueViewModel::paperCheck() const
{
    Project *project = activeProject();
    const QString body = shownText();
    if (!project || !scrivet::isAcademicPaper(*project) || text::isBlank(body))
        return std::nullopt;
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    const std::optional<qint64> limit = wordLimit();
    // One result is kept, and all three inputs must match, since a change of brief or limit alters
    // the result even when the text stays the same. Going back and forth between two readings with
    // different texts therefore runs the check each time.
    if (m_paperCheckCache && m_paperCheckCache->body == body && m_paperCheckCache->checklist == checklist &&
        m_paperCheckCache->limit == limit)
        return m_paperCheckCache->result;
    PaperCheck::Result result = PaperCheck::run(body, checklist, limit);
    m_paperCheckCache = PaperCheckCache{body, checklist, limit, result};
    return result;
}

// A paper takes its rows from the paper check, with budgets. Otherwise the outline is built from
// the shown text alone with no budgets, which is why the text is a sufficient cache key there.
std::vector<OutlineNavigator::Row> CritiqueViewModel::outlineRows() const
{
    if (const std::optional<PaperCheck::Result> check = paperCheck())
        return OutlineNavigator::buildRows(check->sections, check->budgets);
    const QString body = shownText();
    if (m_plainOutlineCache && m_plainOutlineCache->first == body)
        return m_plainOutlineCache->second;
    std::vector<OutlineNavigator::Row> rows =
        OutlineNavigator::buildRows(PaperCheck::outlineEntries(PaperOutline(body)), {});
    m_plainOutlineCache = std::make_pair(body, rows);
    return rows;
}

// Places the undismissed findings of the displayed reading on the outline rows. Rows, anchors and
// text must all belong to the same reading, because a paragraph number means something only in the
// text it was counted in; shownText() and displayedReading() keep them together.
std::map<int, int> CritiqueViewModel::findingCounts() const
{
    std::vector<OutlineNavigator::FindingAnchor> anchors;
    for (const CritiqueFinding *finding : undismissedFindings(displayedReading())) {
        // Either anchor may be absent, so a finding can carry a paragraph, a note, both or
        // neither; it is passed on in each case.
        OutlineNavigator::FindingAnchor anchor;
        if (finding->paragraphAnchor())
            anchor.paragraph = int(*finding->paragraphAnchor());
        if (finding->noteAnchor())
            anchor.note = int(*finding->noteAnchor());
        anchors.push_back(anchor);
    }
    return OutlineNavigator::findingCounts(outlineRows(), anchors, shownText());
}

// Cut from the editable draft, not from the shown text, so looking at an earlier reading does not
// change the sections. The last result is reused until the draft differs.
QList<CritiqueSectionScope> CritiqueViewModel::sections() const
{
    if (m_sectionsCache && m_sectionsCache->first == m_draftBody)
        return m_sectionsCache->second;
    QList<CritiqueSectionScope> found = CritiqueSections::sections(m_draftBody);
    m_sectionsCache = std::make_pair(m_draftBody, found);
    return found;
}

std::optional<RequirementsAudit> CritiqueViewModel::displayedAudit() const
{
    // Looked up by the shown text, while an audit is started on the editable draft; for an earlier
    // reading the two texts can differ.
    return m_requirementsAudit->displayed(shownText(), displayedReading());
}

// The final draft is sought for the active prompt, so a project with no active prompt has no date
// even if one of its drafts is final.
std::optional<QDateTime> CritiqueViewModel::finalizedAt() const
{
    Project *project = activeProject();
    if (!project || !m_workspace->activePrompt())
        return std::nullopt;
    Draft *draft = project->currentFinalDraft(m_workspace->activePrompt()->id());
    return draft ? draft->finalizedAt() : std::nullopt;
}

// Returns the reading's findings in number order without the dismissed ones; a null reading gives
// an empty list. The sort is stable, so findings sharing a number keep their stored order: 3, 1, 1
// becomes 1, 1, 3 with the two ones as they stood.
QList<CritiqueFinding *> CritiqueViewModel::undismissedFindings(const CritiqueResult *reading)
{
    if (!reading)
        return {};
    QList<CritiqueFinding *> kept;
    for (CritiqueFinding *finding : reading->findings()) {
        if (!finding->dismissedAt())
            kept.append(finding);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CritiqueFinding *a, const CritiqueFinding *b) { return a->number() < b->number(); });
    return kept;
}

QList<CritiqueConfirmation *> CritiqueViewModel::undismissedConfirmations() const
{
    CritiqueResult *shown = displayedReading();
    if (!shown)
        return {};
    QList<CritiqueConfirmation *> kept;
    for (CritiqueConfirmation *confirmation : shown->confirmations()) {
        if (!confirmation->dismissedAt())
            kept.append(confirmation);
    }
    std::stable_sort(kept.begin(), kept.end(), [](const CritiqueConfirmation *a, const CritiqueConfirmation *b) {
        return a->number() < b->number();
    });
    return kept;
}

namespace {

// Reads the letter out of a record file. An unreadable file, a record that does not decode and a
// blank letter all come back as an empty string. It also runs on a pool thread, so it must work
// from the path alone and touch no view model state.
QString letterInRecord(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    try {
        return text::trimmed(CritiqueRecord::decoded(file.readAll()).fullCritiqueMarkdown);
    } catch (...) {
        return {};
    }
}

} // namespace

// None has two meanings: the reading has no letter, or its record is still being read in the
// background. In the second case letterRead follows, and the caller should ask again.
std::optional<QString> CritiqueViewModel::closingLetter(const CritiqueResult &reading) const
{
    auto cached = m_letterCache.constFind(reading.id());
    if (cached == m_letterCache.constEnd()) {
        const QString path = QDir(m_store.directory()).filePath(CritiqueResultStore::fileName(reading.id()));
        // A large record would hold up the caller, so it is read in the background. A missing file
        // has size 0 in Qt, so it normally takes the direct way and is cached as empty.
        if (QFileInfo(path).size() >= letterReadAsideFrom) {
            readLetterAside(reading.id(), path);
            return std::nullopt;
        }
        // An empty answer is cached too, so a record without a letter is not opened again at each
        // call.
        cached = m_letterCache.insert(reading.id(), letterInRecord(path));
    }
    if (cached->isEmpty())
        return std::nullopt;
    return *cached;
}

void CritiqueViewModel::readLetterAside(const QUuid &readingID, const QString &path) const
{
    // Views may ask again before the read has finished; the set keeps a second read of the same
    // record from starting.
    if (m_lettersBeingRead.contains(readingID))
        return;
    m_lettersBeingRead.insert(readingID);
    // Reading the letter changes nothing the caller sees but the answer.
    auto *self = const_cast<CritiqueViewModel *>(this);
    const QFuture<QString> reading = QtConcurrent::run(workPool(), [path] { return letterInRecord(path); });
    whenFinished(self, reading, [self, readingID](const QString &letter) {
        self->m_lettersBeingRead.remove(readingID);
        // The letter must be cached before the signal. A slot that calls closingLetter() on
        // letterRead would otherwise miss the cache and start the read again.
        self->m_letterCache.insert(readingID, letter);
        emit self->letterRead(readingID);
    });
}

std::optional<QString> CritiqueViewModel::latestOpenedSection(QStringView text)
{
    return CritiqueReadingRun::latestOpenedSection(text);
}

QString CritiqueViewModel::readerNoun() const
{
    return isAcademicPaper() ? QStringLiteral("grader") : QStringLiteral("reader");
}

// Words the status line from the section being written. Three tags share the reader's line, so
// "disengagement" with the noun "grader" gives "Reading as your grader…". No tag and an unknown
// tag both fall back to reading the whole draft.
QString CritiqueViewModel::liveStatusText(const std::optional<QString> &tag, const QString &noun)
{
    if (!tag)
        return QStringLiteral("Reading the whole draft\u2026");
    if (*tag == QLatin1String("opening_hook") || *tag == QLatin1String("disengagement") ||
        *tag == QLatin1String("recipient_simulation"))
        return QStringLiteral("Reading as your ") + noun + QStringLiteral("\u2026");
    if (*tag == QLatin1String("findings"))
        return QStringLiteral("Drafting findings\u2026");
    if (*tag == QLatin1String("rubric"))
        return QStringLiteral("Scoring against the rubric\u2026");
    if (*tag == QLatin1String("confirmations"))
        return QStringLiteral("Noting what works\u2026");
    if (*tag == QLatin1String("mechanics"))
        return QStringLiteral("Checking grammar & citations\u2026");
    if (*tag == QLatin1String("full_critique"))
        return QStringLiteral("Writing the letter\u2026");
    return QStringLiteral("Reading the whole draft\u2026");
}

// The comparison is strict because sorting needs readings with equal times to count as equivalent;
// using >= would break that rule.
bool CritiqueViewModel::newestReadingFirst(const CritiqueResult &a, const CritiqueResult &b)
{
    return a.createdAt() > b.createdAt();
}

// --- Small operations.

void CritiqueViewModel::showSection(CritiqueSection section)
{
    // Shows the section and remembers it for the piece. selectReading() and chooseInitialSection()
    // call setActiveSection() directly, so their moves do not overwrite the remembered section.
    setActiveSection(section);
    m_setup->rememberSection(section);
}

void CritiqueViewModel::selectReading(const QUuid &id)
{
    // Must come before displayedReading() is asked, which answers for the new selection. A section
    // reading then moves the screen to the findings, the same rule that holds when the screen
    // opens.
    m_readings->select(id);
    if (CritiqueResult *shown = displayedReading(); shown && !CritiqueReadings::isWholePaper(*shown))
        setActiveSection(CritiqueSection::findings);
}

void CritiqueViewModel::markFinal(WorkspaceFinishing &finishing)
{
    Project *project = activeProject();
    if (!project)
        return;
    Prompt *prompt = m_workspace->activePrompt();
    finishing.markFinal(*project, prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt, m_clock.now());
}

// Sends the writer to Composition with a summary of what there is to revise. Without a project or
// a whole-draft reading the move still happens, only without the summary.
void CritiqueViewModel::reviseInComposition()
{
    if (!m_workspace)
        return;
    Project *project = activeProject();
    CritiqueResult *latest = latestReading();
    if (project && latest) {
        // Describes the newest reading even when an earlier one is on screen, so the count of
        // findings comes from that reading and leaves out the dismissed ones. It is handed over
        // before the phase changes, so that it is already there when Composition comes up.
        RevisionArrival arrival;
        arrival.projectID = project->id();
        if (Draft *draft = latest->draft())
            arrival.draftID = draft->id();
        arrival.findingCount = undismissedFindings(latest).size();
        arrival.hasRubric = !decodedRubricLines(*latest).isEmpty();
        m_workspace->setPendingRevisionArrival(arrival);
    }
    // Qualified because Phase inside this class means the state of the reading, not the part of
    // the workspace.
    m_workspace->setActivePhase(scrivet::Phase::composition);
    if (m_workspace)
        m_workspace->returnToWorkshop();
}

// --- Set-up.

void CritiqueViewModel::loadSamples(const FixtureLoader &loader)
{
    m_setup->loadSamples(loader);
}

void CritiqueViewModel::seedDraft()
{
    // Existing text is never replaced, and since the test is for an empty string, even a few
    // spaces keep the seed out. Seeding uses setDraftBody(), so the text does not count as typed.
    if (!m_draftBody.isEmpty())
        return;
    if (const std::optional<CritiqueSetup::SeededDraft> seeded = m_setup->seededDraft()) {
        setDraftBody(seeded->body);
        m_writingType = seeded->writingType;
    }
}

void CritiqueViewModel::seedRecipient()
{
    m_readerChoice->seedRecipient(activeProject());
}

void CritiqueViewModel::chooseInitialSection()
{
    // More than a query: the set-up marks the newest reading as seen, so calling this again can
    // give another section for the same paper.
    setActiveSection(m_setup->chooseInitialSection(m_phase.is(Phase::Kind::streaming)));
}

bool CritiqueViewModel::shouldReadOnOpen() const
{
    // Never over a reading still running or a failure it left.
    return m_phase.is(Phase::Kind::idle) && m_setup->newestDraftUnread();
}

// --- Recipient and anchors.

std::optional<Recipient> CritiqueViewModel::effectiveRecipient() const
{
    return m_readerChoice->effectiveRecipient(activeProject());
}

std::optional<QString> CritiqueViewModel::readerText() const
{
    return m_readerChoice->readerText(activeProject());
}

// Finds the earlier reading that a new one of the same section, or of the whole draft, can be
// measured against. The search covers the live drafts of the project and takes the editable text
// into account; without a match there is no anchor.
std::optional<CritiqueAnchor> CritiqueViewModel::priorAnchor(const std::optional<CritiqueSectionScope> &section) const
{
    Project *project = activeProject();
    if (!project)
        return std::nullopt;
    CritiqueResult *earlier = CritiqueSections::latestReading(project->liveDrafts(), m_draftBody, section);
    if (!earlier)
        return std::nullopt;
    const std::optional<Recipient> before = earlier->recipient();
    const std::optional<QString> beforeText = before ? before->promptContext() : std::nullopt;
    const std::optional<Recipient> &now = runRecipient();
    const std::optional<QString> nowText = now ? now->promptContext() : std::nullopt;
    // Readers are compared by the context text they give the prompt, not by identity. Two absent
    // texts are equal as well, so a reading without a reader matches a run without one.
    return CritiqueAnchor::fromReading(*earlier, beforeText == nowText);
}

std::optional<QString> CritiqueViewModel::namedRecipientDescriptor() const
{
    return CritiqueReaderChoice::namedRecipientDescriptor(activeProject());
}

void CritiqueViewModel::recordMechanicsAtReading(bool previous)
{
    m_grammarCheck->recordAtReading(previous);
}

std::optional<bool> CritiqueViewModel::latestReadingIncludedMechanics() const
{
    return m_grammarCheck->latestReadingIncluded();
}

// --- Grammar check and word count.

bool CritiqueViewModel::includeMechanics() const
{
    return m_grammarCheck->includeMechanics();
}

void CritiqueViewModel::setIncludeMechanics(bool value)
{
    m_grammarCheck->setIncludeMechanics(value);
}

MechanicsNoteState CritiqueViewModel::mechanicsNoteState() const
{
    return m_grammarCheck->noteState();
}

// Counts the shown text, so the label follows an earlier reading. The limit is passed on only for
// an academic paper, even if another piece has one set.
QString CritiqueViewModel::wordCountLabel() const
{
    const bool academic = isAcademicPaper();
    return critiqueWordCountLabel(shownText(), academic, academic ? wordLimit() : std::nullopt);
}

// --- Findings and confirmations.

void CritiqueViewModel::toggleDiscussion(CritiqueFinding &finding)
{
    m_recordActions->toggleDiscussion(finding);
}

void CritiqueViewModel::toggleDiscussion(CritiqueConfirmation &confirmation)
{
    m_recordActions->toggleDiscussion(confirmation);
}

void CritiqueViewModel::togglePin(CritiqueFinding &finding)
{
    m_recordActions->togglePin(finding);
}

void CritiqueViewModel::togglePin(CritiqueConfirmation &confirmation)
{
    m_recordActions->togglePin(confirmation);
}

void CritiqueViewModel::dismiss(CritiqueFinding &finding)
{
    m_recordActions->dismiss(finding);
}

void CritiqueViewModel::dismiss(CritiqueConfirmation &confirmation)
{
    m_recordActions->dismiss(confirmation);
}

void CritiqueViewModel::setNote(const QString &note, CritiqueFinding &finding)
{
    m_recordActions->setNote(note, finding);
}

void CritiqueViewModel::setNote(const QString &note, CritiqueConfirmation &confirmation)
{
    m_recordActions->setNote(note, confirmation);
}

void CritiqueViewModel::flushNotes()
{
    m_recordActions->flushNotes();
}

bool CritiqueViewModel::hasPendingNoteSave() const
{
    return m_recordActions->hasPendingNoteSave();
}

// Dismissed findings are left out even when pinned: of three pinned findings with one dismissed,
// the count is 2.
int CritiqueViewModel::pinnedFindingCount() const
{
    int count = 0;
    for (const CritiqueFinding *finding : undismissedFindings(displayedReading()))
        count += finding->isPinned() ? 1 : 0;
    return count;
}

void CritiqueViewModel::refreshQueuedIDs()
{
    m_recordActions->refreshQueuedIDs();
}

// --- Requirements audit.

void CritiqueViewModel::startRequirementsAudit(Project &project)
{
    // Audits the editable draft, even while the screen shows the text of an earlier reading.
    m_requirementsAudit->start(project, m_draftBody);
}

void CritiqueViewModel::cancelRequirementsAudit()
{
    m_requirementsAudit->cancel();
}

bool CritiqueViewModel::isReusableAudit(const RequirementsAudit &audit, const BriefChecklist &checklist,
                                        const QString &hash)
{
    return CritiqueRequirementsAudit::isReusable(audit, checklist, hash);
}

QString CritiqueViewModel::auditFailureText(const LLMError &error)
{
    return CritiqueRequirementsAudit::failureText(error);
}

} // namespace scrivet
