/*
 * Builds a saved piece, a critique view model over it and the scripted replies that feed it, so a
 * test can run a whole reading without a network service. A test usually calls piece, adds a brief
 * if it wants an audit, calls make, starts work and then waits with waitIdle. The reply builders
 * only return values and touch no server. Their quotes, paragraph numbers and requirement id are
 * written to fit the sample text and checklist here, so a change to one needs a matching change to
 * the others.
 */
#pragma once

// A critique view model over a workspace in a temporary folder, its readings
// answered by one fake Messages API server and its audits by another, so the
// two streams can be timed apart.

#include "ApiClientHarness.h"
#include "WorkspaceFixture.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "brief/engine/RequirementsAuditService.h"
#include "core/Text.h"
#include "critique/core/CritiqueViewModel.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace scrivet::test {

// Blank lines part the paragraphs, which count from 0. The replies below quote "long aside about
// weather" from paragraph 1 and "too quickly" from paragraph 2, so those words must stay.
inline const QString threeParagraphs = QStringLiteral(
    "The opening paragraph sets out the claim.\n\nThe second paragraph wanders off into a long aside about "
    "weather.\n\nThe closing paragraph returns, too quickly, to the claim.");

// A reading reply in the tagged form: the verdict, the argument, the hook,
// two findings, a confirmation, a mechanics note and the letter.
inline QStringList readingDeltas(bool withLetter = true)
{
    // The first piece stops inside the central_argument tag, so a parser has to join pieces before
    // it reads tags. The findings differ in how they can be placed: the first has a quote from
    // paragraph 1 but claims paragraph 0, the second has only a paragraph, and the third has only
    // a quote that the text does not contain.
    QStringList deltas{
        QStringLiteral("<readiness>close: nearly there</readiness>\n<central_"),
        QStringLiteral("argument>The essay argues that the claim holds.</central_argument>\n"),
        QStringLiteral("<opening_hook>It opens on the claim.</opening_hook>\n<findings>\n"),
        QStringLiteral("<finding category=\"structural\" paragraph=\"0\" quote=\"long aside about weather\" "
                       "confidence=\"72\"><summary>The aside stalls the argument.</summary>"),
        QStringLiteral("<reader_impact>The reader loses the thread.</reader_impact><recommendation>Cut the "
                       "aside.</recommendation></finding>\n"),
        QStringLiteral("<finding category=\"tonal\" paragraph=\"2\"><summary>The ending rushes.</summary>"
                       "<reader_impact>It feels abrupt.</reader_impact><recommendation>Slow down.</recommendation>"
                       "</finding>\n"),
        QStringLiteral("<finding category=\"audience\" quote=\"words that are nowhere\"><summary>An unplaced "
                       "remark.</summary><reader_impact>Odd.</reader_impact><recommendation>Look "
                       "again.</recommendation></finding>\n"),
        QStringLiteral("</findings>\n<confirmations><confirmation paragraph=\"0\"><summary>A clear claim."
                       "</summary><reader_impact>Sets expectations.</reader_impact></confirmation></confirmations>\n"),
        QStringLiteral("<mechanics><item kind=\"grammar\" paragraph=\"2\"><quote>too quickly</quote><issue>Comma "
                       "splice nearby.</issue><fix>too quickly; to</fix></item></mechanics>\n"),
    };
    // Without the letter the reply is still well formed and simply ends after the mechanics, nine
    // pieces instead of ten.
    if (withLetter)
        deltas.append(QStringLiteral("<full_critique>Dear writer, this is close.</full_critique>"));
    return deltas;
}

// The reply as an event stream, `delayMs` between pieces.
inline ScriptedReply readingReply(const QStringList &deltas, const QString &stopReason = QStringLiteral("end_turn"),
                                  int delayMs = 0)
{
    // The order is the one the Messages API streams: start, text, the delta with the stop reason,
    // stop. Ten deltas therefore make thirteen pieces.
    QList<QByteArray> pieces{StreamEvents::messageStart()};
    for (const QString &delta : deltas)
        pieces.append(StreamEvents::textDelta(delta));
    pieces.append(StreamEvents::messageDelta(stopReason, 900));
    pieces.append(StreamEvents::messageStop());
    return ScriptedReply::eventStream(pieces, delayMs);
}

inline ScriptedReply auditReply(int delayMs = 0)
{
    // Answers for R1, the one requirement in auditableChecklist; another id would match nothing
    // there.
    return ScriptedReply::eventStream(
        {StreamEvents::messageStart(),
         StreamEvents::textDelta(QStringLiteral("<requirement id=\"R1\" status=\"met\" paragraphs=\"0\">Stated at "
                                                "once.</requirement>")),
         StreamEvents::messageDelta(QStringLiteral("end_turn"), 40), StreamEvents::messageStop()},
        delayMs);
}

inline BriefChecklist auditableChecklist()
{
    BriefChecklist checklist;
    checklist.requirements.push_back(
        {QStringLiteral("R1"), QStringLiteral("Content"), QStringLiteral("State a claim."), false});
    checklist.rubricLevels = {QStringLiteral("Excellent"), QStringLiteral("Good")};
    return checklist;
}

// Owns both servers, the view model and the critiques folder, on top of the fixture's context,
// workspace and clock.
class CritiqueEnv : public WorkspaceFixture {
public:
    CritiqueEnv()
    {
        // Each test starts from an empty memory of sections and readings.
        CritiqueSectionMemory::shared()->lastSection.clear();
        // This memory is shared by the whole process, so what one test leaves would otherwise
        // reach the next.
        CritiqueSectionMemory::shared()->seenReadings.clear();
    }

    // The folder is declared after the view model and would be removed before it; resetting here
    // ends the view model while the folder, servers and context still exist.
    ~CritiqueEnv() { viewModel.reset(); }

    QString critiquesFolder() const { return m_critiques.path(); }

    // A piece with one prompt and the text as its paragraphs and newest draft.
    Project *piece(const QString &body = threeParagraphs, WritingType type = WritingType::personalEssay)
    {
        Project *p = project(QStringLiteral("The Claim"));
        p->writingTypeRaw.set(rawValue(type));
        Prompt *pr = prompt(p, QStringLiteral("Prompt"));
        int order = 0;
        // The sample text gives order indexes 0, 1 and 2, the same numbers the scripted replies
        // use.
        for (const QString &text : text::splitIntoParagraphs(body)) {
            Paragraph *para = paragraph(p, text);
            para->promptID.set(pr->id());
            para->orderIndex.set(order++);
        }
        // The draft holds the same text as the paragraphs, so a quote can be found in either.
        Draft *d = draft(p, pr->id(), 1, 5);
        d->body.set(body);
        context().save();
        workspace().setActiveProject(p);
        workspace().setActivePrompt(pr);
        return p;
    }

    void addBrief(Project *p, const BriefChecklist &checklist = auditableChecklist())
    {
        // The context takes ownership and the pointer kept here only borrows. The checklist is set
        // directly, so no extraction has to run first.
        auto *doc = context().insert(std::make_unique<BriefDocument>(
            BriefRole::prompt, QStringLiteral("Assignment"), QStringLiteral("Write a paper."), std::nullopt, clock()));
        doc->project.set(p);
        doc->setExtractedChecklist(checklist);
        context().save();
    }

    CritiqueViewModel &make(std::optional<QString> folder = std::nullopt)
    {
        // A second call replaces the view model, and references from the first call dangle. With
        // the default folder the new one works over the same stored files.
        viewModel = std::make_unique<CritiqueViewModel>(
            CritiqueService(llm.client), CritiqueResultStore(folder.value_or(critiquesFolder())), context(),
            &workspace(),
            [this](const RequirementsAuditService::Request &request) {
                // The clock is read for each request, so a test that moves it affects later
                // audits.
                return RequirementsAuditService(auditLLM.client).stream(request, clock().now());
            },
            clock());
        return *viewModel;
    }

    // Waits until the view model is neither reading nor auditing.
    bool waitIdle(int ms = 10000)
    {
        if (!viewModel->isBusy())
            return true;
        // Reached only while busy, since an idle view model has no signal to send and the wait
        // would run to its limit. The wait turns the event loop, which lets the replies arrive;
        // the last check accepts work that is over even if no signal was caught.
        QSignalSpy idle(viewModel.get(), &CritiqueViewModel::becameIdle);
        return idle.wait(ms) || !viewModel->isBusy();
    }

    ApiClientHarness llm;
    ApiClientHarness auditLLM;
    std::unique_ptr<CritiqueViewModel> viewModel;

private:
    QTemporaryDir m_critiques;
};

} // namespace scrivet::test
