/*
 * Sends real key and mouse events to a MainWindow and checks which widget holds the focus
 * afterwards. Each test gets a new fixture and controllers from init(), sets the workspace
 * location, and then calls open(), so the location already decides what the window first shows.
 * Keys are sent to the window and not to a chosen widget, so text arriving in the desk field
 * confirms the focus as well as the typing.
 */
#include "ShellFixture.h"
#include "app/MainWindow.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "shell/ContentView.h"
#include "shell/EmptyDeskView.h"
#include "shell/RailDestination.h"
#include "shell/WorkspaceRail.h"
#include "shell/core/RailCeremonyController.h"
#include "workspace/MentorPresenceController.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

// The main window walked with the keyboard: where typing lands after each
// way of reaching the desk, and what Tab and clicks leave focused.
class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<RailCeremonyController> m_ceremony;
    std::unique_ptr<MentorPresenceController> m_presence;
    std::unique_ptr<MainWindow> m_window;
    // Owned by m_window once it is the central widget, so the pointer is valid only from open()
    // until cleanup() resets the window.
    ContentView *m_content = nullptr;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    void open()
    {
        m_window = std::make_unique<MainWindow>();
        m_content = new ContentView(workspace(), *m_presence, *m_ceremony, {});
        m_window->setCentralWidget(m_content);
        m_window->show();
        m_window->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus checks depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // Looked up afresh on each call, since the desk may appear only after a navigation. Null when
    // the content holds no EmptyDeskView.
    QLineEdit *deskField() const
    {
        auto *desk = m_content->findChild<EmptyDeskView *>();
        return desk ? desk->field() : nullptr;
    }

    // Keys as the window system delivers them: to whatever has the focus.
    void type(const QString &text)
    {
        // toLatin1() gives 0 for a character outside Latin-1, so the text passed in has to stay
        // within that range.
        for (const QChar c : text)
            QTest::keyClick(m_window->windowHandle(), c.toLatin1());
    }

private Q_SLOTS:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void init()
    {
        setReduceMotion(true);
        m_fixture = std::make_unique<ShellFixture>();
        m_ceremony = std::make_unique<RailCeremonyController>(m_fixture->preferences(), ShellFixture::at(1));
        m_presence = std::make_unique<MentorPresenceController>();
    }

    void cleanup()
    {
        // Taken down in the reverse order of building: the window uses the controllers and the
        // workspace, and the ceremony controller was given the fixture's preferences.
        m_window.reset();
        m_presence.reset();
        m_ceremony.reset();
        m_fixture.reset();
    }

    void typingLandsInTheDeskFieldHoweverTheDeskAppears_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("at launch") << QStringLiteral("launch");
        QTest::newRow("the new-draft command") << QStringLiteral("command");
        QTest::newRow("a click on the rail") << QStringLiteral("click");
        QTest::newRow("Tab to the rail, then space") << QStringLiteral("tab");
    }
    void typingLandsInTheDeskFieldHoweverTheDeskAppears()
    {
        QFETCH(QString, way);
        Project *piece = m_fixture->project(QStringLiteral("Letters"));
        workspace().setActiveProject(piece);
        // At launch the desk is chosen before the window exists. The other ways begin in the
        // library, so the desk has to appear inside a window that is already open.
        if (way == QStringLiteral("launch"))
            workspace().openNewDraftDesk();
        else
            workspace().setLocation(WorkspaceLocation::library);
        open();
        RailDestination *newDraft = m_content->rail().destination(1);
        if (way == QStringLiteral("command")) {
            workspace().openNewDraftDesk();
        } else if (way == QStringLiteral("click")) {
            QTest::mouseClick(newDraft, Qt::LeftButton);
            QVERIFY(!newDraft->hasFocus());
        } else if (way == QStringLiteral("tab")) {
            // Stands in for walking to the button with Tab; the space typed next then presses it.
            newDraft->setFocus(Qt::TabFocusReason);
            QVERIFY(newDraft->hasFocus());
            type(QStringLiteral(" "));
        }
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
        QVERIFY(deskField());
        // Retries while events run, because the focus may settle only after the location has
        // changed.
        QTRY_COMPARE(QApplication::focusWidget(), deskField());
        // A space no longer presses a rail button and leaves the desk.
        type(QStringLiteral("a letter to my sister"));
        // The text holds four spaces, each of which would press a focused rail button. An exact
        // match also means the space that pressed the button in the Tab row did not end up in the
        // field.
        QCOMPARE(deskField()->text(), QStringLiteral("a letter to my sister"));
        QCOMPARE(workspace().location(), WorkspaceLocation::newDraft);
    }

    // A click moves to the destination without keeping the keyboard there;
    // Tab still reaches every destination.
    void railDestinationsTakeFocusFromTabOnly()
    {
        workspace().setLocation(WorkspaceLocation::library);
        open();
        for (int i = 0; i < 4; ++i) {
            RailDestination *destination = m_content->rail().destination(i);
            // Compared for equality and not as a bit test, because Qt::StrongFocus also contains
            // the Tab bit but takes the focus on a click too.
            QCOMPARE(destination->focusPolicy(), Qt::TabFocus);
        }
        QTest::mouseClick(m_content->rail().destination(2), Qt::LeftButton);
        QVERIFY(!m_content->rail().destination(2)->hasFocus());
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
