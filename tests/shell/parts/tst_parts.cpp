/*
 * Checks the shell's small controls as drawn and clicked widgets, and the registry that builds
 * screens and rooms from entered factories. The widget tests put a control in a paper-coloured
 * host, wait until its window is exposed, then click it or read its pixels. Each test that needs
 * stored data makes its own ScreenFixture before the host, so the host and its control are
 * destroyed first, while the workspace they refer to still exists.
 */
#include "ScreenFixture.h"
#include "design/ScrivetFonts.h"
#include "design/core/Palette.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/AddPromptAffordance.h"
#include "shell/parts/CrumbAddPromptButton.h"
#include "shell/parts/ScaffoldingToggle.h"
#include "shell/parts/ScreenRegistry.h"
#include "shell/parts/ScreenWidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A small thing four times its size, for looking at its drawing.
void closeUp(QWidget *widget, const QString &name)
{
    // Pictures are written only when this variable names a directory; an ordinary run saves
    // nothing.
    const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    const QPixmap shot = widget->grab();
    // The fast transformation repeats pixels instead of blending them, so each drawn pixel shows
    // as a sharp 4 by 4 square.
    shot.scaled(shot.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation)
        .save(QDir(dir).filePath(QStringLiteral("shell-parts-%1.png").arg(name)));
}

// Distance between two colours, channel by channel.
int distance(const QColor &a, const QColor &b)
{
    // Runs from 0 for equal colours to 765 between black and white, and ignores alpha. Colours
    // (10, 20, 30) and (13, 18, 30) are 3 + 2 + 0 = 5 apart.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// A host on the paper colour, as a room header would be.
std::unique_ptr<QWidget> paperHost(QWidget *child)
{
    auto host = std::make_unique<QWidget>();
    QPalette colors = host->palette();
    colors.setColor(QPalette::Window, Palette::paper());
    host->setPalette(colors);
    host->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(host.get());
    row->setContentsMargins(6, 6, 6, 6);
    // The layout gives the child to the host as its parent, so the returned pointer owns both and
    // a test must not delete the child itself.
    row->addWidget(child);
    return host;
}

} // namespace

class TestParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // The crumb shows while the piece has at most one prompt, and hides once
    // a second arrives.
    void theCrumbShowsUpToOnePrompt_data()
    {
        QTest::addColumn<bool>("activePiece");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("shown");
        // The piece exists in this row too but is not made active, so the crumb has no prompts to
        // count.
        QTest::newRow("no piece") << false << 0 << true;
        QTest::newRow("no prompt") << true << 0 << true;
        QTest::newRow("one prompt") << true << 1 << true;
        QTest::newRow("two prompts") << true << 2 << false;
    }

    void theCrumbShowsUpToOnePrompt()
    {
        QFETCH(bool, activePiece);
        QFETCH(int, prompts);
        QFETCH(bool, shown);
        ScreenFixture f;
        Project *piece = f.project(QStringLiteral("Rivers"));
        // The prompts exist before the crumb is built, so the first check covers its starting
        // state; the loop at the end covers a change while it is showing.
        for (int i = 0; i < prompts; ++i)
            f.prompt(piece, QStringLiteral("Prompt %1").arg(i), i);
        if (activePiece)
            f.workspace().setActiveProject(piece);
        auto *crumb = new CrumbAddPromptButton(f.workspace());
        auto host = paperHost(crumb);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCOMPARE(crumb->isVisible(), shown);
        QCOMPARE(crumb->button()->toolTip(), QStringLiteral("Add another prompt to this project"));
        QCOMPARE(crumb->button()->accessibleName(), QStringLiteral("Add a prompt"));
        if (shown && prompts == 1)
            closeUp(host.get(), QStringLiteral("crumb"));
        // Adding a prompt goes to the active piece, so without one the loop below would have
        // nothing to fill.
        if (!shown || !activePiece)
            return;
        // Adding prompts until there are two hides the crumb.
        while (piece->prompts().size() < 2)
            f.workspace().addPrompt(QStringLiteral("Another prompt"));
        // Lets queued updates reach the crumb before its visibility is read.
        drainEvents();
        QVERIFY(!crumb->isVisible());
    }

    // Pressing the crumb opens the add-prompt popover under it.
    void theCrumbOpensThePopover()
    {
        ScreenFixture f;
        Project *piece = f.project(QStringLiteral("Rivers"));
        f.prompt(piece, QStringLiteral("The first"));
        f.workspace().setActiveProject(piece);
        auto *crumb = new CrumbAddPromptButton(f.workspace());
        auto host = paperHost(crumb);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QTest::mouseClick(crumb->button(), Qt::LeftButton);
        QVERIFY(crumb->affordance().popover());
        QVERIFY(crumb->affordance().popover()->isVisible());
    }

    // The knob sits at the trailing end of the ochre track when on, at the
    // leading end of the pale track when off; a click runs the owner's action
    // and changes nothing drawn.
    void theToggleDrawsItsStateAndRunsItsAction_data()
    {
        QTest::addColumn<bool>("isOn");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void theToggleDrawsItsStateAndRunsItsAction()
    {
        QFETCH(bool, isOn);
        int runs = 0;
        const QString tip = QStringLiteral("Toggle off to collapse the scaffold into a composition draft");
        auto *toggle = new ScaffoldingToggle(
            isOn, [&runs] { ++runs; }, tip);
        auto host = paperHost(toggle);
        host->show();
        QVERIFY(QTest::qWaitForWindowExposed(host.get()));
        QCOMPARE(toggle->toolTip(), tip);
        QCOMPARE(toggle->accessibleName(), QStringLiteral("Scaffolding"));
        closeUp(host.get(), isOn ? QStringLiteral("toggle-on") : QStringLiteral("toggle-off"));

        const QImage before = host->grab().toImage();
        // Both samples lie on the toggle's middle line, 7 and 19 pixels from its left edge, where
        // the knob rests when off and when on. One therefore hits the knob and the other bare
        // track, and isOn tells which.
        const QPoint origin = toggle->mapTo(host.get(), QPoint(0, toggle->height() / 2));
        const QColor leading = before.pixelColor(origin + QPoint(7, 0));
        const QColor trailing = before.pixelColor(origin + QPoint(19, 0));
        const QColor knob = Palette::surface();
        // The limit of 12 leaves room for slight blending in the drawing, while the track must
        // differ from the knob by more than 20, so one colour cannot pass as both.
        QCOMPARE(distance(isOn ? trailing : leading, knob) < 12, true);
        const QColor track = isOn ? leading : trailing;
        QVERIFY(distance(track, knob) > 20);
        // The on track leans to the ochre; the off track stays grey.
        if (isOn)
            QVERIFY(track.red() - track.blue() > 40);
        else
            QVERIFY(std::abs(track.red() - track.blue()) < 20);

        QTest::mouseClick(toggle, Qt::LeftButton);
        // Exactly one run shows that press and release together count as a single click. The state
        // stays as it was because the owner, not the toggle, decides it.
        QCOMPARE(runs, 1);
        QCOMPARE(toggle->isOn(), isOn);
        QCOMPARE(host->grab().toImage(), before);
    }

    // A later entry for a place replaces the earlier; a place without one
    // builds nothing.
    void theRegistryBuildsWhatWasEntered()
    {
        ScreenFixture f;
        ScreenRegistry registry;
        const ScreenContext context = f.screenContext();
        // Asking for a screen before any entry gives null rather than an empty widget.
        QVERIFY(!registry.makeScreen(ContentScreen::library, context));
        int first = 0;
        int second = 0;
        registry.setScreen(ContentScreen::library, [&first](const ScreenContext &) {
            ++first;
            return new ScreenWidget;
        });
        registry.setScreen(ContentScreen::library, [&second](const ScreenContext &) {
            ++second;
            return new ScreenWidget;
        });
        // The caller owns the screen it gets. The counters show that entering a factory does not
        // run it, and that the replaced one is not called even when the screen is built.
        std::unique_ptr<ScreenWidget> screen(registry.makeScreen(ContentScreen::library, context));
        QVERIFY(screen);
        QCOMPARE(first, 0);
        QCOMPARE(second, 1);
        QVERIFY(registry.hasScreen(ContentScreen::library));
        QVERIFY(!registry.hasRoom(Phase::assembly));
        Project *piece = f.project(QStringLiteral("Rivers"));
        QVERIFY(!registry.makeRoom(Phase::assembly, context, *piece));
    }
};

// Widgets need a full QApplication, which this macro creates before running the tests.
QTEST_MAIN(TestParts)
#include "tst_parts.moc"
