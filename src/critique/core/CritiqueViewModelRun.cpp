// The reading's run.

#include "critique/core/CritiqueViewModel.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "critique/engine/DiscussionTranscript.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCritique)

namespace scrivet {

namespace {

const QSet<QString> &liveTags()
{
    static const QSet<QString> tags{QStringLiteral("central_argument"), QStringLiteral("opening_hook"),
                                    QStringLiteral("recipient_simulation")};
    return tags;
}

template <typename Stream>
void dropStream(std::unique_ptr<Stream> &stream, QObject *receiver)
{
    if (!stream)
        return;
    QObject::disconnect(stream.get(), nullptr, receiver, nullptr);
    stream->cancel();
    // Possibly inside one of the stream's own signals.
    stream.release()->deleteLater();
}

} // namespace

void CritiqueViewModel::startReading(bool secondRead, const std::optional<CritiqueSectionScope> &scope)
{
    if (m_phase.is(Phase::Kind::streaming))
        return;
    Project *project = activeProject();
    // The text is refreshed before the blank test: what the writer typed on
    // the surface as typed, else the active prompt's paragraphs, else that
    // prompt's newest draft.
    if (project && !m_draftTyped) {
        Prompt *prompt = m_workspace->activePrompt();
        const std::optional<QUuid> promptID = prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt;
        if (const std::optional<QString> text = project->compositionText(promptID))
            setDraftBody(*text);
        else if (Draft *draft = promptID ? project->latestDraft(promptID) : nullptr)
            setDraftBody(draft->body());
    }
    if (!canStartReading())
        return;
    if (!project) {
        setPhase(Phase::failed(QStringLiteral("No active project. Create one to save results.")));
        return;
    }

    std::optional<CritiqueSectionScope> section;
    if (scope) {
        const QList<CritiqueSectionScope> current = CritiqueSections::sections(m_draftBody);
        for (const CritiqueSectionScope &candidate : current) {
            if (candidate.title == scope->title) {
                section = candidate;
                break;
            }
        }
        if (!section) {
            for (const CritiqueSectionScope &candidate : current) {
                if (candidate.firstParagraph == scope->firstParagraph &&
                    candidate.lastParagraph == scope->lastParagraph) {
                    section = candidate;
                    break;
                }
            }
        }
        if (!section) {
            setPhase(Phase::failed(
                scope->title + QStringLiteral(" isn't in the draft any more. Pick a section again from Readings.")));
            return;
        }
    }

    stopReading();

    // A reading the store did not take is given up for a new one; one whose
    // records went in stays pending in the context all the same.
    m_unstoredReading.reset();
    m_rawBuffer.clear();
    m_aggregate = CritiqueAggregate();
    m_completedSections.clear();
    m_currentSection.reset();
    m_liveSection.reset();
    m_liveTagStart = -1;
    setMechanicsAtReading(std::nullopt);
    m_runRecipient = effectiveRecipient();
    m_runIncludesMechanics = project->critiqueIncludesMechanics();
    m_runSectionScope = section;
    setSelectedReadingID(std::nullopt);
    setActiveSection(CritiqueSection::findings);
    emit aggregateReset();
    emit liveChanged();
    setPhase(Phase::streaming());

    takeReadingHold();

    std::optional<std::pair<qint64, qint64>> span;
    if (section)
        span = std::make_pair(section->firstParagraph, section->lastParagraph);
    m_anchorContext = CritiqueReanchor::Context::of(m_draftBody, span);
    CritiqueRunTiming timing;
    timing.startedAt = m_clock.now();
    timing.paragraphCount = m_anchorContext->paragraphs.size();
    m_lastRunTiming = timing;

    const bool academic = m_writingType == WritingType::academicPaper;
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    CritiqueService::Request request;
    request.writingType = m_writingType;
    request.draftBody = m_draftBody;
    if (!m_objective.isEmpty())
        request.objective = m_objective;
    request.recipientContext = readerText();
    if (!secondRead)
        request.anchor = priorAnchor(section);
    const std::optional<PaperCheck::Result> check = section ? paperCheck() : std::nullopt;
    request.recentDiscussion = discussionTranscript(*project);
    if (academic) {
        QList<CritiqueBriefContext::Source> sources;
        for (const BriefDocument *document : project->briefDocuments())
            sources.append(CritiqueBriefContext::Source::fromDocument(*document));
        request.briefContext = CritiqueBriefContext::render(sources, checklist);
        request.wordLimit = project->wordLimit() ? project->wordLimit()
            : checklist                          ? checklist->wordLimit
                                                 : std::nullopt;
        if (checklist) {
            request.rubricCriteria =
                QList<BriefChecklist::RubricCriterion>(checklist->rubric.begin(), checklist->rubric.end());
            request.rubricLevels = checklist->rubricLevels;
        }
        if (section)
            request.sectionBudgetLine = CritiqueSections::budgetLine(section->firstParagraph, check);
    }
    request.includeMechanics = project->critiqueIncludesMechanics();
    request.sectionScope = section;

    const bool wasBusy = isBusy();
    m_runBody = m_draftBody;
    m_runProjectID = project->id();
    Prompt *prompt = m_workspace->activePrompt();
    m_runPromptID = prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt;
    m_runHold = m_readingHold;
    const quint64 runNumber = ++m_runNumber;
    m_runStream = m_readingStreamer ? m_readingStreamer(request) : m_service.stream(request);
    connect(m_runStream.get(), &PartialStreamBase::partialsAvailable, this,
            [this, runNumber] { pullReading(runNumber); });
    connect(m_runStream.get(), &PartialStreamBase::finished, this, [this, runNumber] { pullReading(runNumber); });

    if (!section)
        startRequirementsAudit(*project);
    Q_UNUSED(wasBusy);
}

void CritiqueViewModel::stopReading()
{
    const bool wasBusy = isBusy();
    ++m_runNumber;
    dropStream(m_runStream, this);
    m_runHold.reset();
    releaseReadingHold();
    if (m_phase.is(Phase::Kind::streaming))
        setPhase(Phase::idle());
    noteBusyChanged(wasBusy);
}

void CritiqueViewModel::noteBusyChanged(bool wasBusy)
{
    if (wasBusy && !isBusy())
        emit becameIdle();
}

void CritiqueViewModel::pullReading(quint64 runNumber)
{
    if (runNumber != m_runNumber || !m_runStream)
        return;
    const QUuid projectID = m_runProjectID.value_or(QUuid());
    for (const CritiquePartial &partial : m_runStream->takePartials()) {
        handlePartial(partial, projectID);
        if (runNumber != m_runNumber || !m_runStream)
            return;
    }
    if (!m_runStream->isFinished())
        return;
    if (const std::optional<LLMError> &error = m_runStream->error())
        failReading(*error);
    endRun(runNumber);
}

void CritiqueViewModel::endRun(quint64 runNumber)
{
    if (runNumber != m_runNumber)
        return;
    const bool wasBusy = isBusy();
    dropStream(m_runStream, this);
    releaseRunHold(m_runHold);
    m_runHold.reset();
    noteBusyChanged(wasBusy);
}

ParsedFinding CritiqueViewModel::reanchored(ParsedFinding finding) const
{
    if (m_anchorContext)
        finding.paragraphAnchor = CritiqueReanchor::anchor(
            finding.paragraphAnchor, finding.quotedSubstring,
            finding.noteAnchor ? std::optional<QString>(QString::number(*finding.noteAnchor)) : std::nullopt,
            *m_anchorContext);
    return finding;
}

ParsedConfirmation CritiqueViewModel::reanchored(ParsedConfirmation confirmation) const
{
    if (m_anchorContext)
        confirmation.paragraphAnchor = CritiqueReanchor::anchor(
            confirmation.paragraphAnchor, confirmation.quotedSubstring, std::nullopt, *m_anchorContext);
    return confirmation;
}

CritiqueMechanicsItem CritiqueViewModel::reanchored(CritiqueMechanicsItem item) const
{
    if (m_anchorContext)
        item.paragraph = CritiqueReanchor::anchor(item.paragraph, item.quote, item.note, *m_anchorContext);
    return item;
}

void CritiqueViewModel::insertCompleted(const QString &tag)
{
    if (m_completedSections.contains(tag))
        return;
    m_completedSections.insert(tag);
    emit liveChanged();
}

void CritiqueViewModel::handlePartial(const CritiquePartial &partial, const QUuid &projectID)
{
    const auto firstFindingMark = [this] {
        if (m_lastRunTiming && !m_lastRunTiming->firstFindingAt)
            m_lastRunTiming->firstFindingAt = m_clock.now();
    };
    if (const auto *delta = partial.as<CritiquePartial::TextDelta>()) {
        m_rawBuffer.append(delta->text);
        if (delta->text.contains(QLatin1Char('>'))) {
            const qsizetype k = std::min<qsizetype>(m_rawBuffer.size(), delta->text.size() + 24);
            const QStringView tail = QStringView(m_rawBuffer).right(k);
            if (const std::optional<QString> tag = latestOpenedSection(tail)) {
                const qsizetype at =
                    m_rawBuffer.size() - k + tail.lastIndexOf(QLatin1Char('<') + *tag + QLatin1Char('>'));
                if (tag != m_currentSection || at != m_liveTagStart)
                    m_liveTagStart = at;
                setCurrentSection(tag);
            }
        }
        refreshLiveSection();
        emit liveChanged();
        return;
    }
    if (const auto *hook = partial.as<CritiquePartial::OpeningHook>()) {
        m_aggregate.openingHook = hook->text;
        insertCompleted(QStringLiteral("opening_hook"));
    } else if (const auto *drop = partial.as<CritiquePartial::Disengagement>()) {
        m_aggregate.disengagementParagraph = drop->paragraph;
        m_aggregate.disengagementReason = drop->reason;
        insertCompleted(QStringLiteral("disengagement"));
    } else if (const auto *argument = partial.as<CritiquePartial::CentralArgument>()) {
        m_aggregate.centralArgument = argument->text;
        insertCompleted(QStringLiteral("central_argument"));
    } else if (const auto *simulation = partial.as<CritiquePartial::RecipientSimulation>()) {
        m_aggregate.recipientSimulation = simulation->text;
        insertCompleted(QStringLiteral("recipient_simulation"));
    } else if (const auto *score = partial.as<CritiquePartial::NumericScore>()) {
        m_aggregate.numericScore = score->score;
        insertCompleted(QStringLiteral("numeric_score"));
    } else if (const auto *readiness = partial.as<CritiquePartial::Readiness>()) {
        m_aggregate.readiness = readiness->readiness;
        m_aggregate.readinessNote = readiness->note;
        insertCompleted(QStringLiteral("readiness"));
        if (m_lastRunTiming && !m_lastRunTiming->readinessAt)
            m_lastRunTiming->readinessAt = m_clock.now();
    } else if (const auto *letter = partial.as<CritiquePartial::FullCritique>()) {
        m_aggregate.fullCritique = letter->text;
        m_aggregate.fullCritiqueClosed = true;
        insertCompleted(QStringLiteral("full_critique"));
    } else if (const auto *finding = partial.as<CritiquePartial::Finding>()) {
        m_aggregate.findings.append(reanchored(finding->finding));
        firstFindingMark();
        emit findingAppended(int(m_aggregate.findings.size() - 1));
    } else if (const auto *findings = partial.as<CritiquePartial::Findings>()) {
        QList<ParsedFinding> list;
        for (const ParsedFinding &item : findings->findings)
            list.append(reanchored(item));
        m_aggregate.findings = list;
        m_aggregate.findingsClosed = true;
        insertCompleted(QStringLiteral("findings"));
        if (!list.isEmpty())
            firstFindingMark();
        emit aggregateReset();
    } else if (const auto *confirmation = partial.as<CritiquePartial::Confirmation>()) {
        m_aggregate.confirmations.append(reanchored(confirmation->confirmation));
        emit confirmationAppended(int(m_aggregate.confirmations.size() - 1));
    } else if (const auto *confirmations = partial.as<CritiquePartial::Confirmations>()) {
        QList<ParsedConfirmation> list;
        for (const ParsedConfirmation &item : confirmations->confirmations)
            list.append(reanchored(item));
        m_aggregate.confirmations = list;
        insertCompleted(QStringLiteral("confirmations"));
        emit aggregateReset();
    } else if (const auto *line = partial.as<CritiquePartial::RubricLine>()) {
        m_aggregate.rubric.append(line->line);
    } else if (const auto *rubric = partial.as<CritiquePartial::Rubric>()) {
        m_aggregate.rubric = rubric->lines;
        insertCompleted(QStringLiteral("rubric"));
    } else if (const auto *item = partial.as<CritiquePartial::MechanicsItem>()) {
        m_aggregate.mechanics.append(reanchored(item->item));
        emit mechanicsAppended(int(m_aggregate.mechanics.size() - 1));
    } else if (const auto *mechanics = partial.as<CritiquePartial::Mechanics>()) {
        QList<CritiqueMechanicsItem> list;
        for (const CritiqueMechanicsItem &each : mechanics->items)
            list.append(reanchored(each));
        m_aggregate.mechanics = list;
        insertCompleted(QStringLiteral("mechanics"));
        emit aggregateReset();
    } else if (const auto *completed = partial.as<CritiquePartial::Completed>()) {
        completeRun(completed->aggregate, projectID);
        return;
    }
    emit aggregateChanged();
}

void CritiqueViewModel::refreshLiveSection()
{
    if (m_currentSection && liveTags().contains(*m_currentSection) &&
        !m_completedSections.contains(*m_currentSection) && m_liveTagStart >= 0) {
        const QStringView from = QStringView(m_rawBuffer).mid(m_liveTagStart);
        if (const std::optional<QString> text = CritiqueStreamParser::trailingOpenSection(*m_currentSection, from)) {
            setLiveSection(LiveSection{*m_currentSection, *text});
            return;
        }
    }
    if (m_liveSection)
        setLiveSection(std::nullopt);
}

void CritiqueViewModel::completeRun(const CritiqueAggregate &final, const QUuid &projectID)
{
    m_aggregate = final;
    emit aggregateReset();
    emit aggregateChanged();
    if (m_lastRunTiming) {
        m_lastRunTiming->finishedAt = m_clock.now();
        m_lastRunTiming->outputTokens = final.outputTokens;
        m_lastRunTiming->estimatedOutputTokens = m_rawBuffer.size() / 4;
        m_lastRunTiming->findingCount = final.findings.size();
    }
    CritiqueRunTiming logTiming;
    if (m_lastRunTiming) {
        logTiming = *m_lastRunTiming;
    } else {
        logTiming.startedAt = m_clock.now();
    }
    if (final.findingsClosed) {
        const bool complete = final.fullCritiqueClosed && final.stopReason != QStringLiteral("max_tokens");
        CritiqueRunTiming::log(logTiming, complete ? QStringLiteral("complete") : QStringLiteral("cutAfterFindings"));
        completeReading(final, projectID);
    } else {
        CritiqueRunTiming::log(logTiming, QStringLiteral("cutOff"));
        setPhase(Phase::failed(QStringLiteral("The reading was cut off before it finished \u2014 run it again.")));
    }
}

void CritiqueViewModel::completeReading(const CritiqueAggregate &final, const QUuid &projectID)
{
    CritiquePersistence::Reading reading;
    reading.aggregate = final;
    reading.draftBody = m_runBody;
    reading.promptID = m_runPromptID;
    reading.recipient = m_runRecipient;
    reading.includeMechanics = m_runIncludesMechanics;
    reading.sectionScope = m_runSectionScope;
    reading.createdAt = m_clock.now();
    m_unstoredReading = UnstoredReading{reading, projectID, std::nullopt};
    storeReading();
}

void CritiqueViewModel::storeReading()
{
    // The piece the reading started from, fetched again: never the one open now.
    Project *project = m_context.object<Project>(m_unstoredReading->projectID);
    if (!project) {
        m_unstoredReading.reset();
        setPhase(Phase::idle());
        return;
    }
    CritiquePersistence::Outcome outcome;
    try {
        if (const std::optional<QUuid> pending = m_unstoredReading->pendingID) {
            // Its records are in the context already: only the save is owed.
            auto *result = m_context.object<CritiqueResult>(*pending);
            if (!result) {
                m_unstoredReading.reset();
                setPhase(Phase::idle());
                return;
            }
            if (!m_context.save()) {
                const store::StoreError error = m_context.lastSaveError().value_or(store::StoreError());
                throw CritiquePersistError(error.description(), error.detail(), *pending);
            }
            outcome = {*pending, result->draft(), result};
        } else {
            outcome = CritiquePersistence::persist(m_unstoredReading->reading, *project, m_context, m_store, m_clock);
        }
    } catch (const CritiquePersistError &error) {
        qCWarning(lcCritique) << "couldn't store the reading:" << error.detail();
        if (error.readingID())
            m_unstoredReading->pendingID = error.readingID();
        setPhase(Phase::failed(QStringLiteral("Saved draft, but couldn't write result: ") + error.description()));
        return;
    }
    m_unstoredReading.reset();
    finishStoredReading(outcome);
}

void CritiqueViewModel::finishStoredReading(const CritiquePersistence::Outcome &outcome)
{
    if (m_runSectionScope) {
        setSelectedReadingID(outcome.critiqueID);
        setActiveSection(CritiqueSection::findings);
    } else if (outcome.result) {
        attachRequirementsAudit(*outcome.result);
    }
    m_sectionMemory->seenReadings.insert(outcome.critiqueID);
    setPhase(Phase::completed(outcome.critiqueID));
}

void CritiqueViewModel::tryAgain()
{
    if (m_phase.is(Phase::Kind::streaming))
        return;
    if (m_unstoredReading) {
        storeReading();
        return;
    }
    startReading(false, m_runSectionScope);
}

void CritiqueViewModel::failReading(const LLMError &error)
{
    if (m_lastRunTiming && !m_lastRunTiming->finishedAt) {
        m_lastRunTiming->finishedAt = m_clock.now();
        CritiqueRunTiming::log(*m_lastRunTiming, QStringLiteral("error"));
    }
    setPhase(Phase::failed(userMessageForLLMError(error)));
}

} // namespace scrivet
