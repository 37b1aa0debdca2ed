/*
 * Exercises the room around a draft: how it opens, when typed text is committed, how versions and
 * the final mark follow that text, and what the margin shows. Requests such as an opening, a
 * re-draft or an arrival are left on the workspace before appear(), because that call takes them
 * up and settles the phase; build() gives a room that has not appeared. Typed text is committed
 * once the debounce has passed, or sooner by an action that needs it stored. A commit can be
 * refused, and then the editor and the store differ until a later commit succeeds.
 */
#include "CompositionFixture.h"
#include "HeldWordListRead.h"
#include "ScriptedFileChooser.h"
#include "UnstartedWordListRead.h"

#include "composition/services/DraftGenerating.h"
#include "model/conversation/InterviewTurn.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/MintTrigger.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"
#include "workspace/WorkspaceVoice.h"

#include <QPromise>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

// Joins copies of one word with single spaces, so the count is exact: 2001 gives 2,001 words in a
// single paragraph. A count of 0 gives an empty string, which offersTheRedraft() uses as a page
// with no draft.
QString manyWords(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("word"));
    return list.join(u' ');
}

// A generator whose drafts never arrive: the room stays generating.
class WaitingGenerator final : public DraftGenerating {
public:
    // Hands out a future that has started but gets neither a result nor an end, so a test can look
    // at the generating phase without racing against a draft.
    QFuture<std::vector<GeneratedParagraph>> generateDraft(const Request &) override
    {
        m_promise.start();
        return m_promise.future();
    }

private:
    // Kept as a member because destroying an unfinished QPromise cancels its future, which would
    // end the wait as soon as generateDraft() returned.
    QPromise<std::vector<GeneratedParagraph>> m_promise;
};

CompositionViewModel::Services withGenerator()
{
    CompositionViewModel::Services services;
    services.draftGenerator = std::make_shared<WaitingGenerator>();
    return services;
}

// Marking final needs the finishing flow and its export.
struct Finishing {
    explicit Finishing(WorkspaceStore &workspace)
        : wordExport(workspace, chooser)
        , finishing(workspace, wordExport, chooser)
    {
    }
    // Members are built in the order they are declared, and this order matters: the export takes
    // the chooser, and the finishing flow takes both.
    ScriptedFileChooser chooser;
    WorkspaceWordExport wordExport;
    WorkspaceFinishing finishing;
};

} // namespace

class TestCompositionViewModel : public QObject {
    Q_OBJECT

private slots:
    void startsWithItsDefaults()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QCOMPARE(model.phase(), CompositionViewModel::Phase::idle());
        QCOMPARE(model.reviewPhase(), CompositionViewModel::ReviewPhase::building());
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);
        QVERIFY(model.ambientChannelOpen());
        QCOMPARE(model.commitDebounce(), 300ms);
        // Time comes from the fixture's clock, so the two readings can be compared for equality.
        QCOMPARE(model.lastTypingActivity(), f.clock().now());
        QCOMPARE(model.editorBuffer(), QString());
        // No value is different from an empty string here: nothing has been committed yet, whereas
        // an empty string could be a page committed empty.
        QCOMPARE(model.lastCommittedBuffer(), std::nullopt);
        QCOMPARE(model.bufferOwner(), std::nullopt);
    }

    // An equal value tells nobody; a new one tells once.
    void tellsOnlyOfChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy changed(&model, &CompositionViewModel::changed);
        // Both values are what a new room already has, so neither write may send a signal.
        model.setMarginTab(CompositionViewModel::MarginTab::discussion);
        model.setEditorBuffer(QString());
        QCOMPARE(changed.size(), 0);
        model.setEditorBuffer(QStringLiteral("a"));
        model.setEditorBuffer(QStringLiteral("a"));
        QCOMPARE(changed.size(), 1);
        // The count goes from 1 to 2 for an empty list on a fresh room, so a write to the groups
        // is told without the check for equal values seen above.
        model.setFeedbackGroups({});
        QCOMPARE(changed.size(), 2);
    }

    void failsWithoutAnActiveProject()
    {
        CompositionFixture f;
        f.workspace().setActiveProject(nullptr);
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.phase(), CompositionViewModel::Phase::failed(QStringLiteral("No active project.")));
        // A room that fails to open starts no rescue poll; opensTheWritersDraft() shows the poll
        // present once a room is ready.
        QCOMPARE(model.rescuePollTask(), std::nullopt);
    }

    void opensTheWritersDraft()
    {
        CompositionFixture f;
        f.workspace().requestCompositionOpening(
            CompositionOpening{CompositionOpening::WritersDraft{QStringLiteral("My start.\n\nMy middle.")}});
        CompositionViewModel &model = f.appear();
        // The blank line in the opening text is what splits it into two stored paragraphs, and
        // they are stored by the time appear() returns.
        QCOMPARE(f.stored(f.first), (QStringList{u"My start."_qs, u"My middle."_qs}));
        // The writer's own start becomes the baseline at once, so the room opens with no
        // difference between the baseline and the editor.
        QCOMPARE(model.baselineBuffer(), model.editorBuffer());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
        QVERIFY(model.rescuePollTask());
    }

    // An opening for a piece with paragraphs is consumed and dropped.
    void dropsAnOpeningForAWrittenPiece()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Already here."), 0, f.first);
        QVERIFY(f.context().save());
        f.workspace().requestCompositionOpening(
            CompositionOpening{CompositionOpening::WritersDraft{QStringLiteral("Other text.")}});
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.editorBuffer(), QStringLiteral("Already here."));
        // The opening is used up although its text is not, so it can't come back at a later
        // appearance.
        QVERIFY(!f.workspace().pendingCompositionOpening());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::ready());
    }

    // A pending re-draft wins and leaves the opening pending.
    void takesARedraftBeforeAnOpening()
    {
        CompositionFixture f;
        f.workspace().requestCompositionOpening(CompositionOpening{CompositionOpening::EmptyPage{}});
        f.workspace().setPendingReDraftRequest(ReDraftRequest{f.piece->id(), f.first->id()});
        CompositionViewModel &model = f.appear(withGenerator());
        QCOMPARE(model.phase(), CompositionViewModel::Phase::generating());
        QVERIFY(f.workspace().pendingCompositionOpening());
        // The room is generating and not ready, and as in a room that failed to open, no rescue
        // poll has been started.
        QCOMPARE(model.rescuePollTask(), std::nullopt);
    }

    void choosesHowAnEmptyPieceOpens_data()
    {
        // An unknown type opens ready on an empty page just as a school assignment does, while a
        // cover letter goes to the generator. A single assembly block in the piece changes that:
        // the same cover letter then opens ready.
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<bool>("assembly");
        QTest::addColumn<CompositionViewModel::Phase>("phase");
        QTest::newRow("school assignment")
            << QStringLiteral("studentSchoolAssignment") << false << CompositionViewModel::Phase::ready();
        QTest::newRow("unknown type") << QStringLiteral("limerick") << false << CompositionViewModel::Phase::ready();
        QTest::newRow("cover letter generates")
            << QStringLiteral("coverLetter") << false << CompositionViewModel::Phase::generating();
        QTest::newRow("assembly seeds") << QStringLiteral("coverLetter") << true
                                        << CompositionViewModel::Phase::ready();
    }
    void choosesHowAnEmptyPieceOpens()
    {
        QFETCH(QString, writingType);
        QFETCH(bool, assembly);
        QFETCH(CompositionViewModel::Phase, phase);
        CompositionFixture f(writingType);
        if (assembly) {
            auto *block = f.context().insert(std::make_unique<AssemblyBlock>());
            block->project.set(f.piece);
        }
        // Each row gets the generator that never finishes, so a ready phase proves that the room
        // did not wait for a generated draft.
        CompositionViewModel &model = f.appear(withGenerator());
        QCOMPARE(model.phase(), phase);
    }

    // Back to the saved text cancels the commit, unless a refusal stands.
    void schedulesUnderARefusal()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("One."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // Going from one stored paragraph to seven is a jump the commit refuses. The editor keeps
        // the seven, and the store keeps "One.".
        f.type(QStringLiteral("a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng"));
        // Equal to the default commitDebounce(), so the scheduled commit has just come due.
        f.wait(300ms);
        QVERIFY(model.commitError());
        // This is the stored text again, which would normally leave nothing to commit. With a
        // refusal standing the commit stays scheduled, because a commit that goes through is what
        // clears the error.
        f.type(QStringLiteral("One."));
        QVERIFY(model.hasPendingCommit());
        f.wait(300ms);
        QCOMPARE(model.commitError(), std::nullopt);
    }

    void followsVersionsAndTheFinalMark()
    {
        CompositionFixture f;
        Finishing finishing(f.workspace());
        CompositionViewModel &model = f.appear();
        // Set before markFinal(), which needs the finishing flow to do its work.
        model.setFinishing(&finishing.finishing);
        QCOMPARE(model.currentDraftVersion(), std::nullopt);
        QCOMPARE(model.currentDraftFinalizedAt(), std::nullopt);
        QVERIFY(!model.hasFinalDraft());

        f.type(QStringLiteral("The finished text."));
        model.markFinal();
        // No wait comes between typing and this check: markFinal() commits the pending text
        // itself, and version 1 is made from it.
        QCOMPARE(f.stored(f.first), QStringList{u"The finished text."_qs});
        QVERIFY(model.hasFinalDraft());
        QCOMPARE(model.currentDraftFinalizedAt(), f.clock().now());
        QCOMPARE(model.currentDraftVersion(), 1);

        // The other prompt has nothing.
        f.workspace().setActivePrompt(f.second);
        model.loadFromProject(*f.piece);
        QVERIFY(!model.hasFinalDraft());
        // Back on the first prompt the mark is found again, so the switch only hid it and did not
        // remove it.
        f.workspace().setActivePrompt(f.first);
        model.loadFromProject(*f.piece);
        QVERIFY(model.hasFinalDraft());

        // The mark belongs to the exact text that was finished. Changing "text." to "text!" is
        // enough to lose it once the debounce has passed and the new text is committed.
        f.type(QStringLiteral("The finished text!"));
        f.wait(300ms);
        QVERIFY(!model.hasFinalDraft());
        QCOMPARE(model.currentDraftFinalizedAt(), std::nullopt);
    }

    // Under a refusal the stored text is not what the writer sees: nothing
    // is finished, versioned or sent, and the banner stays.
    void actionsStopUnderARefusal_data()
    {
        // The number selects the case in the test's switch; 3 is taken by the default branch.
        QTest::addColumn<int>("action");
        QTest::newRow("mark final") << 0;
        QTest::newRow("save as version") << 1;
        QTest::newRow("start new version") << 2;
        QTest::newRow("send to critique") << 3;
    }
    void actionsStopUnderARefusal()
    {
        QFETCH(int, action);
        CompositionFixture f;
        Finishing finishing(f.workspace());
        f.paragraph(QStringLiteral("One."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        model.setFinishing(&finishing.finishing);
        // The same refused jump as in schedulesUnderARefusal(): the store still has "One." while
        // the editor shows seven paragraphs. A version made now would hold text the writer no
        // longer sees.
        f.type(QStringLiteral("a\n\nb\n\nc\n\nd\n\ne\n\nf\n\ng"));
        f.wait(300ms);
        // Kept so that the banner after the action can be compared with the one before it: the
        // action must neither clear the refusal nor replace it with another message.
        const std::optional<QString> banner = model.commitError();
        QVERIFY(banner);
        switch (action) {
        case 0: model.markFinal(); break;
        case 1: model.saveAsVersion(); break;
        case 2: model.startNewVersion(); break;
        default: model.handToCritique(); break;
        }
        QCOMPARE(model.commitError(), banner);
        // The empty list shows that no action made a version, and the unchanged location shows
        // that the draft was not sent on.
        QVERIFY(f.piece->liveDrafts().isEmpty());
        QCOMPARE(f.workspace().location(), WorkspaceLocation::workshop);
    }

    void savesVersionsOfTheCommittedText()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        f.type(QStringLiteral("First words."));
        // Called with the typed text still waiting for its debounce. The version has the new
        // words, so the commit comes before the version is made.
        model.saveAsVersion();
        QCOMPARE(f.piece->latestDraft(f.first->id())->body(), QStringLiteral("First words."));
        QCOMPARE(f.piece->latestDraft(f.first->id())->mintTrigger(), MintTrigger::saveAsVersion);
        f.type(QStringLiteral("First words, more."));
        model.startNewVersion();
        // Numbers run on within the prompt, 1 for the saved version and 2 for this one, and the
        // trigger records which action made each.
        QCOMPARE(f.piece->latestDraft(f.first->id())->version(), 2);
        QCOMPARE(f.piece->latestDraft(f.first->id())->mintTrigger(), MintTrigger::startNewVersion);
    }

    // Sending twice without edits makes one version, without a trigger.
    void handsTheDraftToCritique()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        f.type(QStringLiteral("Read this."));
        model.handToCritique();
        QCOMPARE(f.workspace().location(), WorkspaceLocation::critique);
        QVERIFY(f.workspace().critiqueHandoffHold());
        QCOMPARE(f.piece->liveDrafts().size(), 1);
        const Draft *version = f.piece->latestDraft(f.first->id());
        QCOMPARE(version->body(), QStringLiteral("Read this."));
        // A hand-off makes a version of its own kind with no trigger, which tells it apart from
        // one made by saving or by starting a new version.
        QCOMPARE(version->draftKind(), DraftKind::pastedDraft);
        QCOMPARE(version->mintTrigger(), std::nullopt);
        // Back in the workshop with the text untouched. The latest version already has this body,
        // so the second hand-off adds none and the count stays at 1.
        f.workspace().setLocation(WorkspaceLocation::workshop);
        model.handToCritique();
        QCOMPARE(f.piece->liveDrafts().size(), 1);
    }

    // The word list is read on a worker: the room hands the draft over at
    // once, and the draft is listened to, with the list, once it is read. A
    // workspace closed meanwhile is not listened for.
    void handsOverWhileTheWordListIsRead()
    {
        const QString draft = QStringLiteral("The harbor bell rang twice before the boats went out, and the pilots "
                                             "counted the gulls on the breakwater while the fog lifted slowly.");
        // Collects the axes whose evidence comes from a draft, so evidence from another source
        // can't satisfy the checks below.
        const auto heardFromDrafts = [](WorkspaceStore &workspace) {
            std::set<VoiceAxis> axes;
            for (const VoiceEvidenceItem &item : workspace.voice().voiceEvidenceItems()) {
                if (item.source == VoiceEvidenceItem::Source::draft)
                    axes.insert(item.axis);
            }
            return axes;
        };
        {
            CompositionFixture f;
            CompositionViewModel &model = f.appear();
            // Must be in place before the hand-off, because it keeps the word list from being read
            // until release() is called.
            test::HeldWordListRead held;
            f.type(draft);
            model.handToCritique();
            QCOMPARE(f.workspace().location(), WorkspaceLocation::critique);
            // Lets events already queued run first; without this the empty set would only show
            // that nothing had been handled yet.
            drainEvents();
            QVERIFY(heardFromDrafts(f.workspace()).empty());

            held.release();
            QTRY_VERIFY(heardFromDrafts(f.workspace()).count(VoiceAxis::plainOrnate) == 1);
            // The read took place on another thread, which is why the hand-off above could move to
            // critique while the list was still held.
            QVERIFY(held.thread() != QThread::currentThread());
        }
        // On the heap so the whole fixture, workspace included, can be destroyed between the
        // hand-off and the end of the read.
        auto f = std::make_unique<CompositionFixture>();
        CompositionViewModel &model = f->appear();
        test::HeldWordListRead held;
        f->type(draft);
        model.handToCritique();
        f.reset();
        held.release();
        // The read is shared and goes on without the workspace that asked for it. Waiting for it
        // and draining events makes a late callback run here, inside this test. There is no value
        // left to compare: the check is that this is reached without touching the closed
        // workspace.
        VoiceCeiling::sharedScorerRead().waitForFinished();
        drainEvents();

        // Handed over before anything asked for the list, the draft starts
        // its read and is listened to with it.
        CompositionFixture unread;
        CompositionViewModel &handing = unread.appear();
        test::UnstartedWordListRead unstarted;
        unread.type(draft);
        handing.handToCritique();
        // Checked without waiting: the hand-off itself must start the read before it returns, and
        // only the listening comes later.
        QVERIFY(unstarted.started());
        QTRY_VERIFY(heardFromDrafts(unread.workspace()).count(VoiceAxis::plainOrnate) == 1);
    }

    void sendingAnEmptyDraftOnlyCommits()
    {
        CompositionFixture f;
        f.paragraph(QStringLiteral("Gone soon."), 0, f.first);
        QVERIFY(f.context().save());
        CompositionViewModel &model = f.appear();
        // An empty page is a valid commit and removes the stored paragraph. There is then nothing
        // to read, so no version is made, no hold is set and the room stays where it is.
        f.type(QString());
        model.handToCritique();
        QVERIFY(f.stored(f.first).isEmpty());
        QVERIFY(f.piece->liveDrafts().isEmpty());
        QVERIFY(!f.workspace().critiqueHandoffHold());
        QCOMPARE(f.workspace().location(), WorkspaceLocation::workshop);
    }

    void returnsToAssemblyOnlyForStudentWork_data()
    {
        // An unknown type returns to assembly as student work does, in line with
        // choosesHowAnEmptyPieceOpens(), where it also opens like a school assignment.
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<bool>("returns");
        QTest::newRow("application") << QStringLiteral("studentApplication") << true;
        QTest::newRow("unknown") << QStringLiteral("limerick") << true;
        QTest::newRow("personal essay") << QStringLiteral("personalEssay") << false;
    }
    void returnsToAssemblyOnlyForStudentWork()
    {
        QFETCH(QString, writingType);
        QFETCH(bool, returns);
        CompositionFixture f(writingType);
        CompositionViewModel &model = f.appear();
        f.type(QStringLiteral("Pending words."));
        model.returnToAssembly();
        QCOMPARE(f.piece->currentPhaseRaw(), returns ? QStringLiteral("assembly") : QStringLiteral("discovery"));
        // The pending words are stored only when the room really returns. For the personal essay
        // the call does nothing at all: the phase still reads discovery and the typed text is not
        // committed early.
        QCOMPARE(f.stored(f.first).size(), returns ? 1 : 0);
    }

    void offersTheRedraft_data()
    {
        QTest::addColumn<int>("wordCount");
        QTest::addColumn<bool>("reviewing");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<QString>("reason");
        const QString overLimit = QStringLiteral(
            "Re-draft from Concept is off for pieces over 2,000 words \u2014 it would write a much shorter draft.");
        // The limit includes 2,000 itself: 2,000 words give no reason, shown here as an empty
        // string, and 2,001 are over.
        QTest::newRow("2000 words") << 2000 << false << true << QString();
        // Two reasons apply to this row, a long piece and an open review, and the length is the
        // one that must be given.
        QTest::newRow("2001 words while reviewing") << 2001 << true << true << overLimit;
        QTest::newRow("reviewing") << 10 << true << true
                                   << QStringLiteral("Re-draft is off while Scrivet is writing or a review is open.");
        QTest::newRow("nothing to start from")
            << 0 << false << false << QStringLiteral("Re-draft needs a draft to start from.");
    }
    void offersTheRedraft()
    {
        QFETCH(int, wordCount);
        QFETCH(bool, reviewing);
        QFETCH(bool, committed);
        QFETCH(QString, reason);
        CompositionFixture f(QStringLiteral("studentSchoolAssignment")); // opens ready on an empty page
        CompositionViewModel &model = f.appear();
        model.setAllowGrowthOnce(true);
        f.type(manyWords(wordCount));
        // No wait is needed here: paragraphs() already reflects the typed text before the debounce
        // has passed.
        QCOMPARE(model.paragraphs().isEmpty(), !committed);
        if (reviewing)
            model.setReviewPhase(CompositionViewModel::ReviewPhase::reviewing());
        QCOMPARE(model.reDraftUnavailableReason().value_or(QString()), reason);
        // Looks at the draft and its length alone. In the row with 10 words and an open review
        // this is true although a reason is given above, so a caller that must respect the review
        // has to ask for the reason as well.
        QCOMPARE(model.canReDraftFromConcept(), committed && wordCount <= 2000);
    }

    void tellsFactsOfThePiece()
    {
        CompositionFixture f(QStringLiteral("poem"));
        auto *turn = f.context().insert(std::make_unique<InterviewTurn>(InterviewSpeaker::writer, QStringLiteral("I"),
                                                                        0, f.first->id(), f.clock()));
        turn->project.set(f.piece);
        auto *mentor = f.context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::mentor, QStringLiteral("You"), 1, f.first->id(), f.clock()));
        mentor->project.set(f.piece);
        CompositionViewModel &model = f.appear();
        QVERIFY(model.preservesSingleLineBreaks());
        QVERIFY(!model.isAcademicPaper());
        // The piece has two turns, and the mentor's is left out of the count.
        QCOMPARE(model.discoveryWriterTurnCount(), 1);
        QVERIFY(!model.hasDraftText());
        // Spaces and blank lines alone don't count as draft text, although the buffer isn't empty.
        model.setEditorBuffer(QStringLiteral(" \n\n "));
        QVERIFY(!model.hasDraftText());
        model.setEditorBuffer(QStringLiteral("Line"));
        QVERIFY(model.hasDraftText());
        QCOMPARE(model.bufferParagraphs(), (QList<std::pair<int, QString>>{{0, u"Line"_qs}}));
        model.highlightParagraph(2, QStringLiteral("quote"), true);
        // An identical request still raises the nonce, from 1 to 2, so a reader can tell a
        // repeated highlight from one it has already shown.
        model.highlightParagraph(2, QStringLiteral("quote"), true);
        QCOMPARE(model.editorHighlight()->nonce, 2);
        model.highlightParagraph(std::nullopt, std::nullopt, false);
        // Clearing the highlight neither raises nor resets the count, so the next highlight can't
        // reuse a nonce that was already seen.
        QCOMPARE(model.highlightNonce(), 2);
    }

    void restoresTheMarginTab_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<std::optional<CompositionViewModel::MarginTab>>("remembered");
        QTest::addColumn<CompositionViewModel::MarginTab>("restored");
        using Tab = CompositionViewModel::MarginTab;
        const QString paper = QStringLiteral("academicPaper");
        const QString essay = QStringLiteral("personalEssay");
        // Rubric and discovery stand in for each other by writing type: a paper that remembers
        // discovery opens on rubric, and an essay that remembers rubric opens on discovery.
        // Material suits both and is restored as it is.
        QTest::newRow("paper, discovery") << paper << std::optional(Tab::discovery) << Tab::rubric;
        QTest::newRow("essay, rubric") << essay << std::optional(Tab::rubric) << Tab::discovery;
        QTest::newRow("paper, material") << paper << std::optional(Tab::material) << Tab::material;
        QTest::newRow("essay, material") << essay << std::optional(Tab::material) << Tab::material;
        // With nothing remembered the type decides: rubric for a paper, discussion for an essay.
        QTest::newRow("paper, nothing") << paper << std::optional<Tab>() << Tab::rubric;
        QTest::newRow("essay, nothing") << essay << std::optional<Tab>() << Tab::discussion;
    }
    void restoresTheMarginTab()
    {
        QFETCH(QString, writingType);
        QFETCH(std::optional<CompositionViewModel::MarginTab>, remembered);
        QFETCH(CompositionViewModel::MarginTab, restored);
        CompositionFixture f(writingType);
        if (remembered)
            f.tabs.remember(f.piece->id(), *remembered);
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.marginTab(), restored);
        // Restoring doesn't write back. A paper that remembers discovery shows rubric, yet
        // discovery is still what is remembered afterwards.
        QCOMPARE(f.tabs.tab(f.piece->id()), remembered);
    }

    // Two arrivals for one draft: both open the critique tab, one banner.
    void showsTheArrivalBannerOnce()
    {
        CompositionFixture f;
        const QUuid draftID = QUuid::createUuid();
        // The 3 becomes "3 findings" in the message, and the true adds the part about rubric
        // levels, which the arrivals with false further down leave out.
        f.workspace().setPendingRevisionArrival(RevisionArrival{f.piece->id(), draftID, 3, true});
        CompositionViewModel &model = f.appear();
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::critique);
        // Unlike a restored tab, the one opened by an arrival is remembered for the piece.
        QCOMPARE(f.tabs.tab(f.piece->id()), CompositionViewModel::MarginTab::critique);
        QVERIFY(model.revisionArrivalBanner());
        QCOMPARE(model.revisionArrivalBanner()->message(),
                 QStringLiteral("From your reading: 3 findings \u00B7 rubric levels in the strip above \u00B7 ask the "
                                "advisor in Discussion about any finding."));
        const QString key = QStringLiteral("composition.revisionArrivalBanner.shownDraftIDs");
        // Banners already shown are kept in the preferences, which outlast the room, as draft IDs
        // in capitals without braces. The form is part of what is stored: written another way, an
        // ID would no longer match and its banner would show a second time.
        QCOMPARE(f.workspaceFixture.preferences().value(key).toStringList(),
                 QStringList{draftID.toString(QUuid::WithoutBraces).toUpper()});

        // Moves the remembered tab off critique, so the next check proves that the arrival opened
        // that tab and not the memory of the last one.
        f.tabs.remember(f.piece->id(), CompositionViewModel::MarginTab::discussion);
        f.workspace().setPendingRevisionArrival(RevisionArrival{f.piece->id(), draftID, 1, false});
        CompositionViewModel &again = f.appear();
        QCOMPARE(again.marginTab(), CompositionViewModel::MarginTab::critique);
        QCOMPARE(again.revisionArrivalBanner(), std::nullopt);

        // Without a draft: keyed by the piece; a later draft still shows.
        f.workspace().setPendingRevisionArrival(RevisionArrival{f.piece->id(), std::nullopt, 1, false});
        QVERIFY(f.appear().revisionArrivalBanner());
        // Read from the room that is already open, because another appear() would find the arrival
        // used up. The count of 1 gives the singular "1 finding".
        QCOMPARE(
            f.model->revisionArrivalBanner()->message(),
            QStringLiteral("From your reading: 1 finding \u00B7 ask the advisor in Discussion about any finding."));
        // The prefix keeps an entry made for a piece apart from the entries made for drafts in the
        // same list.
        QVERIFY(f.workspaceFixture.preferences().value(key).toStringList().contains(
            QStringLiteral("project-") + f.piece->id().toString(QUuid::WithoutBraces).toUpper()));
    }

    void readsAMalformedBannerListAsEmpty()
    {
        CompositionFixture f;
        const QString key = QStringLiteral("composition.revisionArrivalBanner.shownDraftIDs");
        // A number stands where a list of IDs is expected. It must count as nothing shown yet, so
        // the banner appears, and the value is replaced by a proper list holding just the new
        // entry.
        f.workspaceFixture.preferences().setValue(key, 42);
        f.workspace().setPendingRevisionArrival(RevisionArrival{f.piece->id(), std::nullopt, 2, false});
        QVERIFY(f.appear().revisionArrivalBanner());
        QCOMPARE(f.workspaceFixture.preferences().value(key).toStringList().size(), 1);
    }
};

// Unlike QTEST_GUILESS_MAIN, this macro creates a GUI application when the test is built with Qt's
// GUI modules.
QTEST_MAIN(TestCompositionViewModel)
#include "tst_composition_view_model.moc"
