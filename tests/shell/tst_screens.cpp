/*
 * Drives a shown main window and its content view through changes of the workspace store, and
 * checks which screen or room results, when it is built and what it is told as it goes. Each test
 * sets up the store first, calls open(), moves the store and then drains the event queue, because
 * the screens follow in a later turn. A test room registered for the composition phase writes its
 * life into a shared log, which can still be read once the room is gone. The finishing sheet is
 * checked against the finishing's moment, without going through the registry.
 */
#include "ShellFixture.h"
#include "TestScreens.h"
#include "app/MainWindow.h"
#include "design/PaintedButton.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "shell/ContentView.h"
#include "shell/Screens.h"
#include "shell/core/RailCeremonyController.h"
#include "word/sheets/DeskWordImport.h"
#include "word/sheets/FinalMomentSheet.h"
#include "word/sheets/WordImportSummarySheet.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

// The content view's routing over registered screens: a screen is built once
// the turn that moved the store is over, told when it appears and when it
// goes, and the finishing sheet follows the finishing's moment.
class TestScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    // Handed to the content view by reference and built on the fixture's preferences, so it has to
    // outlive the window and go before the fixture.
    std::unique_ptr<RailCeremonyController> m_ceremony;
    ScreenRegistry m_screens;
    RoomLog m_log;
    std::unique_ptr<MainWindow> m_window;
    // Owned by the window once it is the central widget; the pointer is good only until m_window
    // is reset.
    ContentView *m_content = nullptr;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // Call this after the store holds the state the test starts from. The closing drain lets the
    // first screen be built, so a test can ask for its room straight away.
    void open(ContentView::Hooks hooks = {})
    {
        m_window = std::make_unique<MainWindow>();
        m_content = new ContentView(m_fixture->screenContext(), *m_ceremony, m_screens, std::move(hooks));
        m_window->setCentralWidget(m_content);
        m_window->resize(1440, 900);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        drainEvents();
    }

    // A piece in composition with one prompt, made active.
    Project *pieceInComposition(int prompts = 1, Phase secondPhase = Phase::composition)
    {
        // Any count above 1 adds just one more prompt, and secondPhase matters only then. The
        // first prompt is the active one, so otherPrompt() finds the second.
        Project *piece = m_fixture->project(QStringLiteral("The lake house"), 1, Phase::composition);
        Prompt *first = m_fixture->prompt(piece, QStringLiteral("Describe a place."), 0, Phase::composition);
        if (prompts > 1)
            m_fixture->prompt(piece, QStringLiteral("Why this college?"), 1, secondPhase);
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(first);
        return piece;
    }

    Prompt *otherPrompt(const Project &piece)
    {
        for (Prompt *prompt : piece.prompts()) {
            if (prompt != workspace().activePrompt())
                return prompt;
        }
        return nullptr;
    }

    // Null when there is no room, and also when the room shown is not a TestRoom, as after a move
    // to a phase the test registry has no factory for.
    TestRoom *testRoom() const { return dynamic_cast<TestRoom *>(m_content->room()); }

private Q_SLOTS:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void init()
    {
        // Rooms change without movement unless a test asks for it; aPhaseChangeMovesTheRooms
        // switches motion on before it opens the window.
        setReduceMotion(true);
        m_fixture = std::make_unique<ShellFixture>();
        m_ceremony = std::make_unique<RailCeremonyController>(m_fixture->preferences(), ShellFixture::at(1));
        // A new registry and an empty log for each test, since the tests compare exact counts such
        // as one room built. Only composition gets a test room.
        m_screens = ScreenRegistry();
        m_log = RoomLog();
        registerTestRoom(m_screens, Phase::composition, m_log);
    }

    void cleanup()
    {
        // The window goes first and takes the content view with it, while the ceremony and the
        // fixture that the view was given are still alive. The rest follows in the reverse of the
        // order in init().
        m_window.reset();
        m_content = nullptr;
        m_ceremony.reset();
        m_fixture.reset();
    }

    // Once the application has entered its screens, every place the content
    // view does not build itself and every phase's room has a factory: no
    // location falls through to an empty screen.
    void theApplicationRegistersEveryScreenAndRoom()
    {
        // A registry of its own, so that the test room init() put into m_screens cannot stand in
        // for a factory the application should have entered.
        ScreenRegistry registry;
        registerScreens(registry);
        for (const ContentScreen screen : allContentScreens) {
            if (!ContentView::buildsItself(screen))
                QVERIFY2(registry.hasScreen(screen), qPrintable(QString::number(static_cast<int>(screen))));
        }
        for (const RawCase<Phase> &phase : RawEnum<Phase>::cases)
            QVERIFY2(registry.hasRoom(phase.value), phase.raw.data());
    }

    // The desk's Word file, confirmed in the summary sheet, reaches the
    // composition room: the room is built once, after the opening is waiting.
    void aWordFileFromTheDeskReachesItsRoom()
    {
        // With the variable unset the path begins at /samples, and the check below stops the test
        // before any window opens.
        const QString file =
            qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/samples/features-libreoffice.docx");
        QVERIFY(QFileInfo::exists(file));
        // The answer is laid ready before the click, because the import starts and asks for its
        // file inside the click's own handler.
        m_fixture->chooser.answerOpen(file);
        QPointer<DeskWordImport> import;
        workspace().setLocation(WorkspaceLocation::newDraft);
        // The hook runs at the click, not here, so m_window is already set when it is read. The
        // window is the import's parent, and the QPointer turns null if the import is deleted.
        open({[this, &import](QWidget *) {
            import = new DeskWordImport(workspace(), m_fixture->chooser, m_window.get(), m_window.get());
            import->start();
        }});
        QTest::mouseClick(m_window->findChild<QAbstractButton *>(QStringLiteral("openWordFile")), Qt::LeftButton);
        QVERIFY(import);
        auto *sheet = m_window->findChild<WordImportSummarySheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QSignalSpy finished(import.data(), &DeskWordImport::finished);
        sheet->findChild<PaintedButton *>(QStringLiteral("wordImportOpen"))->click();
        // The import reports its end within the click itself. The room is looked for only after
        // the drain that follows.
        QCOMPARE(finished.size(), 1);
        drainEvents();

        QCOMPARE(m_content->screen(), ContentScreen::workshop);
        QVERIFY(testRoom());
        QCOMPARE(m_log.built, 1);
        QCOMPARE(m_log.count(QStringLiteral("appeared")), 1);
        QVERIFY(m_log.opening);
        const auto *word = std::get_if<CompositionOpening::WordFile>(&m_log.opening->how);
        QVERIFY(word);
        QCOMPARE(word->file.filename, QStringLiteral("features-libreoffice.docx"));
        // The opening has been taken by the room, so none is left waiting in the store for a later
        // room.
        QVERIFY(!workspace().pendingCompositionOpening());
    }

    // Whatever takes the room away, its typing is committed once, before it
    // is hidden and destroyed.
    void aRoomGoingAwayCommitsItsTypingOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("registered");
        // Four ways of leaving, each with the flush registered and not, make eight rows, named for
        // example "route, registered".
        for (const bool registered : {true, false}) {
            const char *flush = registered ? "registered" : "unregistered";
            QTest::addRow("route, %s", flush) << QStringLiteral("route") << registered;
            QTest::addRow("phase change, %s", flush) << QStringLiteral("phase") << registered;
            QTest::addRow("prompt in another phase, %s", flush) << QStringLiteral("prompt") << registered;
            QTest::addRow("window closing, %s", flush) << QStringLiteral("close") << registered;
        }
    }

    void aRoomGoingAwayCommitsItsTypingOnce()
    {
        QFETCH(QString, how);
        QFETCH(bool, registered);
        // The second prompt stands in another phase, so choosing it in the "prompt" row replaces
        // the room instead of keeping it.
        Project *piece = pieceInComposition(2, Phase::assembly);
        open();
        TestRoom *room = testRoom();
        QVERIFY(room);
        QCOMPARE(m_log.count(QStringLiteral("appeared")), 1);
        room->type(QStringLiteral("Typed"), registered);
        if (how == QLatin1String("route")) {
            workspace().setLocation(WorkspaceLocation::library);
        } else if (how == QLatin1String("phase")) {
            workspace().setActivePhase(Phase::assembly);
        } else if (how == QLatin1String("prompt")) {
            workspace().setActivePrompt(otherPrompt(*piece));
        } else {
            // The content view has to be told while the window still owns it; after the reset
            // m_content points at nothing usable.
            m_content->leaveScreens();
            m_window.reset();
        }
        drainEvents();
        // Processing events by hand does not carry out deleteLater(), so the deferred deletions
        // are sent explicitly before the log is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_log.count(QStringLiteral("flushed")), 1);
        QCOMPARE(m_log.count(QStringLiteral("destroyed")), 1);
        // The counts above prove both entries are present, so neither index can be -1 and the
        // comparison really tells the order.
        QVERIFY(m_log.events.indexOf(QStringLiteral("flushed")) < m_log.events.indexOf(QStringLiteral("destroyed")));
        QCOMPARE(m_log.count(QStringLiteral("leaving")), 1);
        QCOMPARE(piece->title(), QStringLiteral("Typed"));
    }

    // A change of prompt within the phase keeps the room where it is.
    void aPromptChangeWithinThePhaseKeepsTheRoom()
    {
        Project *piece = pieceInComposition(2, Phase::composition);
        open();
        TestRoom *room = testRoom();
        QVERIFY(room);
        workspace().setActivePrompt(otherPrompt(*piece));
        drainEvents();
        // The same pointer as before, with one room built and none told to leave, shows the room
        // was kept and not swapped for an equal one.
        QCOMPARE(testRoom(), room);
        QCOMPARE(m_log.built, 1);
        QCOMPARE(m_log.count(QStringLiteral("leaving")), 0);
    }

    // With motion allowed the new room moves in over 0.18 s while the old one
    // is already told it is leaving; both end in place.
    void aPhaseChangeMovesTheRooms()
    {
        setReduceMotion(false);
        pieceInComposition();
        open();
        // Kept for comparing addresses; the old room is destroyed during the test and must not be
        // used through this pointer later.
        QWidget *old = testRoom();
        QVERIFY(old);
        workspace().setActivePhase(Phase::discovery);
        drainEvents();
        QCOMPARE(m_log.count(QStringLiteral("leaving")), 1);
        QWidget *room = m_content->room();
        QVERIFY(room && room != old);
        // The graphics effect is there while the room moves and is gone when it has arrived, so
        // its removal serves as the signal that the movement is over.
        QVERIFY(room->graphicsEffect());
        QTRY_VERIFY(!room->graphicsEffect());
        QCOMPARE(room->pos(), QPoint(0, 0));
        QCOMPARE(room->size(), room->parentWidget()->size());
        QCOMPARE(m_log.count(QStringLiteral("destroyed")), 1);
    }

    // Marking the piece final presents its sheet; Done or Escape clear the
    // moment, and a second moment presents the sheet again.
    void markingFinalPresentsTheSheet_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("done") << false;
        QTest::newRow("escape") << true;
    }

    void markingFinalPresentsTheSheet()
    {
        QFETCH(bool, byEscape);
        Project *piece = pieceInComposition();
        m_fixture->paragraph(piece, QStringLiteral("The water was quiet at dawn."));
        open();
        QVERIFY(!m_content->finalMomentSheet());
        QVERIFY(m_fixture->finishing.markFinal(*piece, std::nullopt, ShellFixture::at(3)));
        // Read without draining events: the sheet is there as soon as markFinal() returns.
        FinalMomentSheet *sheet = m_content->finalMomentSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        if (!byEscape) {
            const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
            QPixmap shot = m_window->grab();
            // QPixmap::size() counts device pixels, so the window's 1440 by 900 is matched at a
            // device pixel ratio of 1.
            QCOMPARE(shot.size(), QSize(1440, 900));
            if (!dir.isEmpty()) {
                QPainter painter(&shot);
                // The sheet is grabbed by itself and laid over a light black veil, centred: a card
                // 480 wide would start at (1440 - 480) / 2 = 480. The painter must end before the
                // pixmap is saved.
                const QPixmap card = sheet->grab();
                painter.fillRect(shot.rect(), QColor(0, 0, 0, 40));
                painter.drawPixmap((shot.width() - card.width()) / 2, (shot.height() - card.height()) / 2, card);
                painter.end();
                QDir().mkpath(dir);
                shot.save(QDir(dir).filePath(QStringLiteral("shell-final-moment.png")));
            }
        }
        if (byEscape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("finalDone")), Qt::LeftButton);
        // The moment is cleared within the key press or click, while the sheet may take some turns
        // of the event loop to go, hence the polling below.
        QVERIFY(!m_fixture->finishing.finalMoment());
        QTRY_VERIFY(!m_content->finalMomentSheet());

        // The piece is already final here; marking it again at a later time still succeeds and
        // sets a new moment.
        QVERIFY(m_fixture->finishing.markFinal(*piece, std::nullopt, ShellFixture::at(4)));
        QVERIFY(m_content->finalMomentSheet());
        QVERIFY(m_content->finalMomentSheet() != sheet || !sheet->isVisible());
        QVERIFY(m_content->finalMomentSheet()->isVisible());
        // Cleared elsewhere, the sheet goes with its moment.
        m_fixture->finishing.dismiss();
        QTRY_VERIFY(!m_content->finalMomentSheet());
    }
};

// Creates a QApplication, which the widgets here need.
QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
