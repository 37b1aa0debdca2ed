// The faults the writer's road can meet, each driven through the whole
// application: readings that finish after the writer moved on, text typed
// and left in the same turn of the event loop, and the screens each
// navigation builds.

#include "RoadFixture.h"
#include "WorkspaceFixture.h"
#include "app/BackupFolder.h"
#include "app/ScrivetStore.h"
#include "composition/CompositionView.h"
#include "composition/core/CompositionViewModel.h"
#include "critique/CritiqueView.h"
#include "critique/core/CritiqueViewModel.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/parts/ScreenWidget.h"
#include "store/Context.h"
#include "workspace/BackgroundLLMGate.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceVoice.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Runs Qt Test slots against a complete application held by a RoadFixture, with a scripted local
// server giving the model's replies. A test makes its own fixture, calls openOnAPiece to reach
// Composition with one typed paragraph, then clicks widgets found by object name. The two
// same-turn tests quit and read the store again from disk, so they see only what was really saved.
// The navigation test counts child widgets of the content area, and the two reading tests compare
// the live model, the screens and the requests the server recorded. Scripted replies have to be
// registered before the click that causes the request.
const QString firstPieceText = QStringLiteral("The tide pools behind the house held forty anemones.");

// A reading of two findings, its parts `delayMs` apart.
ScriptedReply slowReading(int delayMs)
{
    // Each finding travels in a part of its own, so the application can announce the first one
    // while the second, the full critique and the end of the message are still to come. The tests
    // rely on that gap to leave a screen in the middle of a reading.
    return ScriptedReply::eventStream(
        {StreamEvents::messageStart(),
         StreamEvents::textDelta(QStringLiteral("<readiness>close: nearly there</readiness>\n<central_argument>A "
                                                "claim.</central_argument>\n<opening_hook>A hook.</opening_hook>\n"
                                                "<findings>\n")),
         StreamEvents::textDelta(QStringLiteral("<finding category=\"structural\" paragraph=\"0\"><summary>One."
                                                "</summary><reader_impact>Waits.</reader_impact><recommendation>Move."
                                                "</recommendation></finding>\n")),
         StreamEvents::textDelta(QStringLiteral("<finding category=\"tonal\" paragraph=\"0\"><summary>Two.</summary>"
                                                "<reader_impact>Rushes.</reader_impact><recommendation>Slow."
                                                "</recommendation></finding>\n</findings>\n")),
         StreamEvents::textDelta(QStringLiteral("<full_critique>Dear writer.</full_critique>")),
         StreamEvents::messageDelta(QStringLiteral("end_turn"), 900), StreamEvents::messageStop()},
        delayMs);
}

// Counts the screens placed in the main window's content area.
class ScreenCounter final : public QObject {
public:
    // Only ever grows. A caller notes the value before a step and compares it afterwards.
    int built = 0;

protected:
    // Watches the parent rather than the screens, so a screen that is built and dropped again
    // within one step is still counted. The base class's answer is passed back, which lets the
    // event go on to the watched widget.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded) {
            // ChildAdded can arrive while the child is still being constructed, so only its
            // QObject side is used here: the widget flag and the object name.
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child->isWidgetType() && child->objectName() != QStringLiteral("saveFailureLine"))
                ++built;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The screens alive in the content area, once the deleted ones are gone.
int liveScreens(QWidget *area)
{
    // An object given to deleteLater stays among its parent's children until its DeferredDelete
    // event is delivered. Sending those events now, for all receivers, keeps a screen that is
    // merely waiting to be deleted out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int live = 0;
    // Direct children only, since the widgets inside a screen would otherwise be counted as
    // screens. The comparison adds 1 for each child that isn't the save failure line.
    for (QWidget *child : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        live += child->objectName() != QStringLiteral("saveFailureLine");
    return live;
}

} // namespace

class TestRoadFaults : public QObject {
    Q_OBJECT

    // The application past its welcome and backup sheet, with one piece in
    // Composition whose paragraph the writer typed; the Messages API chosen.
    void openOnAPiece(RoadFixture &road, int prompts = 0)
    {
        // Both preferences are written before road.open(), so they are already in place when the
        // application launches. The helper returns void because the QVERIFY and QTRY macros leave
        // a function with a plain return.
        road.app->preferences().setValue(BackupFolder::decisionKey, QStringLiteral("declined"));
        road.app->preferences().setValue(QString::fromLatin1(llmTransportPreferenceKey), rawValue(LLMTransport::api));
        WorkspaceStore &workspace = road.workspace();
        workspace.voice().dismissVoiceLabIntro();
        QVERIFY(road.open());
        QTRY_COMPARE(road.app->launchCount(), 1);
        workspace.startProject(QStringLiteral("The second piece"), std::nullopt, std::nullopt, Phase::composition);
        // Started last so that this piece is the active one: the prompts and the typed paragraph
        // below go to it, while the second piece stays in the store as the other place to go.
        workspace.startProject(QStringLiteral("Tide pools"), std::nullopt, std::nullopt, Phase::composition);
        // Prompts already worked to Composition, the first one shown.
        for (int i = 0; i < prompts; ++i)
            workspace.addPrompt(QStringLiteral("Prompt %1").arg(i + 1))
                ->currentPhaseRaw.set(rawValue(Phase::composition));
        // Saves the pieces and prompts before the room is opened, so what a test later finds
        // missing can only be what was typed or read after this point.
        QVERIFY(workspace.modelContext().save());
        QVERIFY(road.room<CompositionView>());
        type(road, firstPieceText);
    }

    // Moves the caret to the end of the document first, so a second call appends. After
    // openOnAPiece, typing " Left in the same turn." gives the first sentence followed directly by
    // that text, which is why the text starts with a space.
    void type(RoadFixture &road, const QString &text)
    {
        auto *editor = road.await(QStringLiteral("compositionEditor"));
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    // Finds a piece by the seed text given to startProject. Returns null when none matches, so
    // callers check the pointer before using it.
    static Project *piece(WorkspaceStore &workspace, const QString &seed)
    {
        for (Project *project : workspace.modelContext().fetch<Project>())
            if (project->seedText() == seed)
                return project;
        return nullptr;
    }

    // The texts of the stored paragraphs, from the store reopened after the
    // application quit.
    static QStringList storedParagraphs(const RoadFixture &road)
    {
        // The context is owned by the variant in `opened`, and the paragraphs belong to the
        // context, so the texts are copied out as strings before both go away on return.
        ScrivetStore::OpenResult opened =
            ScrivetStore::open(road.storePath(), road.folder.filePath(QStringLiteral("reopened")));
        auto *context = std::get_if<std::unique_ptr<store::Context>>(&opened);
        // A failed open comes back as an ordinary one-item list. The caller's search for the typed
        // text then fails, and its message prints this sentence as the reason.
        if (!context)
            return {QStringLiteral("the store did not open")};
        QStringList texts;
        for (const Paragraph *paragraph : (*context)->fetch<Paragraph>())
            texts << paragraph->content();
        return texts;
    }

private Q_SLOTS:
    // Runs once before the other slots, so the standard paths already point to Qt's test locations
    // when the first application is made.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Text typed and left in the same turn of the event loop, by a rail
    // click, a switch of prompt or a quit, is in the store.
    void textLeftInTheSameTurnIsStored_data()
    {
        // Qt Test pairs this slot with the test of the same name without `_data` and runs that
        // test once for each row, with `how` naming the way out.
        QTest::addColumn<QString>("how");
        QTest::newRow("rail click") << QStringLiteral("rail");
        QTest::newRow("prompt switch") << QStringLiteral("prompt");
        QTest::newRow("quit") << QStringLiteral("quit");
    }

    // A title typed in the room's header and left in the same turn.
    void aTitleLeftInTheSameTurnIsStored_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("rail click") << QStringLiteral("rail");
        QTest::newRow("quit") << QStringLiteral("quit");
    }

    // Nothing drains the event loop between the last key and the quit, in either row. The title
    // therefore has to be taken over by the click or by the quit itself, not by work put off to a
    // later turn.
    void aTitleLeftInTheSameTurnIsStored()
    {
        QFETCH(QString, how);
        RoadFixture road;
        openOnAPiece(road);
        drainEvents();
        auto *title = road.await<QLineEdit>(QStringLiteral("editableTitle"));
        QVERIFY(title);
        title->setFocus();
        // With the old title selected, the first key replaces it, so the stored title has to be
        // exactly the new words. Return is never pressed, so the edit is still open when the
        // writer leaves.
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("Forty anemones"));
        // The rail row adds a click on the Library and then falls through to the same quit as the
        // other row.
        if (how == QLatin1String("rail"))
            QTest::mouseClick(road.find<QAbstractButton>(QStringLiteral("railLibrary")), Qt::LeftButton);
        road.windows->action(QStringLiteral("quit"))->trigger();
        QVERIFY(road.app->hasQuit());
        ScrivetStore::OpenResult opened =
            ScrivetStore::open(road.storePath(), road.folder.filePath(QStringLiteral("reopened")));
        auto *context = std::get_if<std::unique_ptr<store::Context>>(&opened);
        QVERIFY(context);
        QStringList titles;
        // `opened` must stay alive for this loop, since it owns the context the projects come
        // from.
        for (const Project *project : (*context)->fetch<Project>())
            titles << project->title();
        // The store also holds the second piece, whose title is untouched, so the check asks for
        // the new title among all of them.
        QVERIFY2(titles.contains(QStringLiteral("Forty anemones")), qPrintable(titles.join(QStringLiteral(", "))));
    }

    void textLeftInTheSameTurnIsStored()
    {
        QFETCH(QString, how);
        RoadFixture road;
        // Only the prompt row needs prompts: two are made, the first is shown, and promptRow2
        // below is then a real switch to another one.
        openOnAPiece(road, how == QLatin1String("prompt") ? 2 : 0);
        drainEvents();
        const QString typed = QStringLiteral(" Left in the same turn.");
        type(road, typed);
        if (how == QLatin1String("rail")) {
            QTest::mouseClick(road.find<QAbstractButton>(QStringLiteral("railLibrary")), Qt::LeftButton);
        } else if (how == QLatin1String("prompt")) {
            auto *row = road.find<QAbstractButton>(QStringLiteral("promptRow2"));
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
        }
        // After a click the loop runs once more, so the navigation finishes while the application
        // is alive. The quit row skips this, because there the quit must come in the same turn as
        // the typing.
        if (how != QLatin1String("quit"))
            drainEvents();
        road.windows->action(QStringLiteral("quit"))->trigger();
        QVERIFY(road.app->hasQuit());
        const QStringList stored = storedParagraphs(road);
        // The paragraphs are joined because the store doesn't promise their order here. Looking
        // for the first sentence and the addition as one string also proves that the late text was
        // appended to the same paragraph.
        QVERIFY2(stored.join(u'\n').contains(firstPieceText + typed), qPrintable(stored.join(u'\n')));
    }

    // Each navigation builds one screen, and none outlives its place.
    void everyNavigationBuildsOneScreen()
    {
        RoadFixture road;
        openOnAPiece(road);
        drainEvents();
        // The parent of the current screen is taken once and watched through all the steps, so the
        // screens must go on being placed in this same widget.
        QWidget *area = road.content().currentScreen()->parentWidget();
        QCOMPARE(liveScreens(area), 1);
        ScreenCounter counter;
        area->installEventFilter(&counter);
        // The order matters: each step has to lead to a different ContentScreen from the one it
        // starts on, because the loop waits for the value to change. Two steps in a row to the
        // same screen would run into the 5 second limit.
        const QStringList steps{
            QStringLiteral("railLibrary"),      QStringLiteral("railVoiceLab"),     QStringLiteral("railNewDraft"),
            QStringLiteral("railLibrary"),      QStringLiteral("railCurrentDraft"), QStringLiteral("sendToCritique"),
            QStringLiteral("railLibrary"),      QStringLiteral("pieceRow"),         QStringLiteral("railVoiceLab"),
            QStringLiteral("railCurrentDraft"),
        };
        // No delay between the parts, and an answer for any number of requests, since this test is
        // about screens and not about how often a reading is asked for.
        road.server.answerWhen(QStringLiteral("You are a thoughtful, perspective-taking reader."), slowReading(0),
                               FakeMessagesServer::always);
        road.server.answerWhen(QStringLiteral("You are the reader behind Voice Lab"),
                               ScriptedReply::message(QStringLiteral(R"({"notes": [], "axes": []})")),
                               FakeMessagesServer::always);
        ContentScreen before = road.content().screen();
        for (const QString &step : steps) {
            const int built = counter.built;
            QVERIFY2(road.click(step), qPrintable(step));
            QVERIFY2(QTest::qWaitFor([&] { return road.content().screen() != before; }, 5000), qPrintable(step));
            drainEvents();
            before = road.content().screen();
            // Equality catches both faults: with 4 screens built before a step the count must be 5
            // after it. 4 would mean that an old screen was reused, 6 that the screen was built
            // twice.
            QVERIFY2(
                counter.built == built + 1,
                qPrintable(QStringLiteral("%1 built %2 screens").arg(step, QString::number(counter.built - built))));
            // The count of built screens can't show an old screen left behind the new one, so the
            // living ones are counted as well.
            QVERIFY2(liveScreens(area) == 1,
                     qPrintable(QStringLiteral("%1 left %2 screens").arg(step, QString::number(liveScreens(area)))));
            // The workshop holds one room.
            if (road.content().screen() == ContentScreen::workshop)
                QCOMPARE(road.window().findChildren<ScreenWidget *>().size(), 1);
        }
        // The counter is destroyed before `road`, which was declared earlier, so it is detached
        // while both still exist.
        area->removeEventFilter(&counter);
    }

    // The writer leaves the Critique while its reading streams, opens another
    // piece from the Library and comes back: the reading is the first
    // piece's alone, and nothing holds the background calls.
    void aReadingFinishingAfterTheWriterMovedOn()
    {
        RoadFixture road;
        openOnAPiece(road);
        WorkspaceStore &workspace = road.workspace();
        Project *first = piece(workspace, QStringLiteral("Tide pools"));
        Project *second = piece(workspace, QStringLiteral("The second piece"));
        QVERIFY(first && second);
        // At 150 ms between parts, four parts still follow the first finding, which leaves about
        // 600 ms of streaming in which to check the phase and click away.
        road.server.answerWhen(QStringLiteral("You are a thoughtful, perspective-taking reader."), slowReading(150));
        road.server.answerWhen(QStringLiteral("You are the reader behind Voice Lab"),
                               ScriptedReply::message(QStringLiteral(R"({"notes": [], "axes": []})")),
                               FakeMessagesServer::always);
        QVERIFY(road.click(QStringLiteral("sendToCritique")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::critique);
        auto *critique = qobject_cast<CritiqueView *>(road.content().currentScreen());
        QVERIFY(critique);
        QTRY_VERIFY(critique->viewModel());
        // wait() returns at the next finding after the spy is made. Even if that were the second
        // one, the full critique and the end of the message would still be outstanding, so the
        // phase check below holds.
        QSignalSpy findings(critique->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(findings.wait(10000));
        QVERIFY(critique->viewModel()->phase().is(CritiqueViewModel::Phase::Kind::streaming));

        // Away to the Library, into the other piece, and back.
        QVERIFY(road.click(QStringLiteral("railLibrary")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::library);
        // All rows in the Library share one object name, so the right one is picked by its
        // accessible name, which carries the piece's title.
        for (QWidget *each : road.window().findChildren<QWidget *>(QStringLiteral("pieceRow")))
            if (each->accessibleName() == second->title())
                QTest::mouseClick(each, Qt::LeftButton);
        QTRY_COMPARE(workspace.activeProject(), second);
        QTRY_COMPARE(road.content().screen(), ContentScreen::workshop);
        QVERIFY(road.click(QStringLiteral("railLibrary")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::library);

        // The reading's stream ends and it lands; its record is the first
        // piece's.
        QVERIFY(QTest::qWaitFor([&] { return road.server.openConnections() == 0; }, 10000));
        // A closed connection only says that the server has finished sending. The application may
        // still be storing the reading, so the piece's own count of running work is waited for
        // too.
        QTRY_COMPARE(workspace.pieceWork().runningCount(first->id()), 0);
        drainEvents();
        QTRY_VERIFY2(workspace.backgroundLLM().isClear(), "a hold is left on the background calls");
        const QList<CritiqueResult *> readings = workspace.modelContext().fetch<CritiqueResult>();
        // The draft is checked before it is followed to its project. A reading filed under
        // whichever piece was active at the end would show up here, because the second piece was
        // opened while the first one's reading ran.
        for (const CritiqueResult *reading : readings) {
            QVERIFY(reading->draft());
            QCOMPARE(reading->draft()->project(), first);
        }
        for (const Draft *draft : second->drafts())
            QVERIFY(draft->critiques().isEmpty());
        // The count is checked before first() is used, which must not be called on an empty list.
        QCOMPARE(readings.size(), 1);
        QCOMPARE(readings.first()->findings().size(), 2);

        // Back in the first piece's Critique, the reading that finished while
        // the writer was away shows, and none is asked for again.
        for (QWidget *each : road.window().findChildren<QWidget *>(QStringLiteral("pieceRow")))
            if (each->accessibleName() == first->title())
                QTest::mouseClick(each, Qt::LeftButton);
        QTRY_COMPARE(workspace.activeProject(), first);
        QVERIFY(road.room<CompositionView>());
        QVERIFY(road.click(QStringLiteral("sendToCritique")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::critique);
        critique = qobject_cast<CritiqueView *>(road.content().currentScreen());
        QVERIFY(critique);
        QTRY_VERIFY(critique->viewModel());
        drainEvents();
        // The phase carries the id of the stored record, so this proves that the screen shows the
        // very reading that landed while it was away, not a fresh one.
        QCOMPARE(critique->viewModel()->phase(), CritiqueViewModel::Phase::completed(readings.first()->id()));
        QVERIFY(road.await(QStringLiteral("critique-finding-2")));
        qsizetype asked = 0;
        // Counts requests by words from the system text that the scripted reading answers to, so
        // Voice Lab calls are left out. A second reading started on the way back would make this
        // 2.
        for (const RecordedRequest &request : road.server.requests())
            asked += request.systemText().contains(QStringLiteral("perspective-taking reader"));
        QCOMPARE(asked, 1);
        QVERIFY2(road.server.unanswered().isEmpty(), qPrintable(road.server.unansweredSummary()));
    }

    // The writer runs the margin's reading in Composition and, while it
    // streams, sends the piece to the Critique; leaves the Critique's reading
    // streaming too, opens another piece from the Library and comes back:
    // both readings are stored for the first piece and shown, and none is
    // asked for again.
    void readingsLeftMidRunAreStoredAndShown()
    {
        RoadFixture road;
        openOnAPiece(road);
        WorkspaceStore &workspace = road.workspace();
        Project *first = piece(workspace, QStringLiteral("Tide pools"));
        Project *second = piece(workspace, QStringLiteral("The second piece"));
        QVERIFY(first && second);
        // Good for two answers: the margin's reading and the Critique's both match these words,
        // and the test allows no third.
        road.server.answerWhen(QStringLiteral("You are a thoughtful, perspective-taking reader."), slowReading(150), 2);
        road.server.answerWhen(QStringLiteral("You are the reader behind Voice Lab"),
                               ScriptedReply::message(QStringLiteral(R"({"notes": [], "axes": []})")),
                               FakeMessagesServer::always);

        // The margin's reading starts; the writer moves on to the Critique.
        auto *composition = road.room<CompositionView>();
        QVERIFY(composition);
        // The view model may not exist yet when the room appears, so the pointer is tested first
        // on every try.
        QTRY_VERIFY(composition->viewModel() && composition->viewModel()->canRunInlineCritique());
        composition->viewModel()->selectMarginTab(CompositionViewModel::MarginTab::critique);
        QVERIFY(road.click(QStringLiteral("runInlineCritiqueButton")));
        QTRY_VERIFY(composition->viewModel()->inlineCritiqueStreaming());
        // Waits until the server has really received the request, so the writer leaves a running
        // call and not one that is still to be sent.
        QVERIFY(QTest::qWaitFor([&] { return road.server.requests().size() >= 1; }, 10000));
        QVERIFY(road.click(QStringLiteral("sendToCritique")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::critique);
        auto *critique = qobject_cast<CritiqueView *>(road.content().currentScreen());
        QVERIFY(critique);
        QTRY_VERIFY(critique->viewModel());
        // Listens to the Critique's own view model, so findings from the margin's reading, which
        // may be streaming at the same time, can't end the wait.
        QSignalSpy findings(critique->viewModel(), &CritiqueViewModel::findingAppended);
        QVERIFY(findings.wait(10000));
        QVERIFY(critique->viewModel()->phase().is(CritiqueViewModel::Phase::Kind::streaming));

        // Away to the Library and into the other piece while both stream.
        QVERIFY(road.click(QStringLiteral("railLibrary")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::library);
        for (QWidget *each : road.window().findChildren<QWidget *>(QStringLiteral("pieceRow")))
            if (each->accessibleName() == second->title())
                QTest::mouseClick(each, Qt::LeftButton);
        QTRY_COMPARE(workspace.activeProject(), second);
        QTRY_COMPARE(road.content().screen(), ContentScreen::workshop);

        // Both streams end; both readings are the first piece's.
        QVERIFY(QTest::qWaitFor([&] { return road.server.openConnections() == 0; }, 10000));
        // Both connections can be closed before both records exist, so the store is polled until
        // it holds two before the records are examined.
        QVERIFY(QTest::qWaitFor([&] { return workspace.modelContext().fetch<CritiqueResult>().size() == 2; }, 10000));
        for (const CritiqueResult *reading : workspace.modelContext().fetch<CritiqueResult>()) {
            QVERIFY(reading->draft());
            QCOMPARE(reading->draft()->project(), first);
            QCOMPARE(reading->findings().size(), 2);
        }
        QTRY_VERIFY2(workspace.backgroundLLM().isClear(), "a hold is left on the background calls");

        // Back in the first piece: the margin shows its reading, and so does
        // the Critique.
        QVERIFY(road.click(QStringLiteral("railLibrary")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::library);
        for (QWidget *each : road.window().findChildren<QWidget *>(QStringLiteral("pieceRow")))
            if (each->accessibleName() == first->title())
                QTest::mouseClick(each, Qt::LeftButton);
        QTRY_COMPARE(workspace.activeProject(), first);
        // Fetched anew, because the screen behind the old pointer was left behind several
        // navigations ago and may be gone.
        composition = road.room<CompositionView>();
        QVERIFY(composition);
        QTRY_VERIFY(composition->viewModel());
        // A run cut off by leaving could show as still streaming, as an error or as an empty
        // margin. The three checks rule these out one by one, and the last also makes first()
        // valid on the next line.
        QVERIFY(!composition->viewModel()->inlineCritiqueStreaming());
        QVERIFY(!composition->viewModel()->inlineCritiqueError());
        QVERIFY(!composition->viewModel()->feedbackGroups().isEmpty());
        QCOMPARE(composition->viewModel()->feedbackGroups().first().findings.size(), 2);
        composition->viewModel()->selectMarginTab(CompositionViewModel::MarginTab::critique);
        QVERIFY(road.await(QStringLiteral("feedbackGroups")));
        QVERIFY(road.click(QStringLiteral("sendToCritique")));
        QTRY_COMPARE(road.content().screen(), ContentScreen::critique);
        critique = qobject_cast<CritiqueView *>(road.content().currentScreen());
        QVERIFY(critique);
        QTRY_VERIFY(critique->viewModel());
        drainEvents();
        QVERIFY(critique->viewModel()->phase().is(CritiqueViewModel::Phase::Kind::completed));
        QVERIFY(critique->viewModel()->latestReading());
        QVERIFY(road.await(QStringLiteral("critique-finding-2")));
        qsizetype asked = 0;
        for (const RecordedRequest &request : road.server.requests())
            asked += request.systemText().contains(QStringLiteral("perspective-taking reader"));
        // One request from the margin and one from the Critique. Coming back to either place must
        // show the stored reading without adding a third.
        QCOMPARE(asked, 2);
        QVERIFY2(road.server.unanswered().isEmpty(), qPrintable(road.server.unansweredSummary()));
    }
};

// Supplies main() with the application object the widgets need. The moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestRoadFaults)
#include "tst_road_faults.moc"
