// The Write with me switch: it stores the piece's flag and tells what it
// does, hides for student work, and its info button opens and closes the
// explanation; with pictures.

#include "DiscussionPartsFixture.h"
#include "Screenshot.h"
#include "composition/WriteWithMeControl.h"
#include "composition/core/CompositionMargin.h"
#include "design/Popover.h"
#include "design/Switch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QString onText = QStringLiteral("On: Scrivet proposes concrete rewrites alongside its advice whenever you ask "
                                      "about changing the text. Nothing is applied until you click Apply.");
const QString offText = QStringLiteral("Off: Scrivet advises, and writes only when you click Draft a revision.");

void clickSwitch(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drainEvents();
}

// The control at the trailing end of an action row, as the discussion tab
// places it.
std::unique_ptr<QWidget> actionRow(WriteWithMeControl *control, int width = 360)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->addStretch(1);
    layout->addWidget(control);
    // The margin's width; a wider host leaves room for the popover.
    row->setFixedWidth(360);
    return marginHost(row, width);
}

} // namespace

class TestWriteWithMe : public QObject {
    Q_OBJECT

private slots:
    // Switching stores the flag at once; the tool tip says what it does now.
    void onAndOff()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        auto host = actionRow(control);
        Switch *toggle = control->switchButton();
        QCOMPARE(toggle->objectName(), QStringLiteral("writeWithMeSwitch"));
        QVERIFY(control->isVisible());
        QVERIFY(!toggle->isChecked());
        QCOMPARE(toggle->toolTip(), offText);
        closeUp(control, QStringLiteral("composition-write-with-me-off"));

        clickSwitch(toggle);
        QVERIFY(f.piece->writeWithMe());
        QVERIFY(toggle->isChecked());
        QCOMPARE(toggle->toolTip(), onText);
    }

    void reopenedFlagReadsThrough()
    {
        DiscussionPartsFixture f;
        f.piece->writeWithMe.set(true);
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        auto host = actionRow(control);
        QVERIFY(control->switchButton()->isChecked());
        QCOMPARE(control->switchButton()->toolTip(), onText);
        closeUp(control, QStringLiteral("composition-write-with-me-on"));
        clickSwitch(control->switchButton());
        QVERIFY(!f.piece->writeWithMe());
        QCOMPARE(control->switchButton()->toolTip(), offText);
    }

    void hiddenForStudentWork_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::newRow("application") << QStringLiteral("studentApplication");
        QTest::newRow("assignment") << QStringLiteral("studentSchoolAssignment");
        QTest::newRow("unknown type") << QStringLiteral("somethingElse");
    }

    // Student work has neither the switch nor the info button; the stored
    // flag stays as it was.
    void hiddenForStudentWork()
    {
        QFETCH(QString, writingType);
        DiscussionPartsFixture f(writingType);
        f.piece->writeWithMe.set(true);
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        auto host = actionRow(control);
        QVERIFY(!control->isVisible());
        QVERIFY(!control->switchButton()->isVisible());
        QVERIFY(!control->infoButton()->isVisible());
        QVERIFY(!CompositionMargin::writeWithMeEnabled(model));
        QVERIFY(f.piece->writeWithMe());
    }

    // Made before it is placed, the control opens no window of its own.
    void placedLater()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        QVERIFY(!control->isVisible());
        auto host = actionRow(control);
        QVERIFY(control->isVisible());
    }

    // The piece turned into student work while the room is open: the
    // switch goes, and comes back with another kind.
    void kindChangesWhileOpen()
    {
        DiscussionPartsFixture f;
        f.piece->writeWithMe.set(true);
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        auto host = actionRow(control);
        QVERIFY(control->isVisible());
        f.piece->writingTypeRaw.set(QStringLiteral("studentSchoolAssignment"));
        f.context().processPendingChanges();
        QVERIFY(!control->isVisible());
        f.piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        f.context().processPendingChanges();
        QVERIFY(control->isVisible());
        QVERIFY(control->switchButton()->isChecked());
    }

    // Without an active piece switching changes nothing.
    void noActivePiece()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        auto host = actionRow(control);
        f.workspace().setActiveProject(nullptr);
        clickSwitch(control->switchButton());
        QVERIFY(!control->switchButton()->isChecked());
        QVERIFY(!f.piece->writeWithMe());
    }

    // The info button opens the explanation and, clicked again, closes it.
    void infoPopover()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open({QStringLiteral("The storm came at night.")});
        auto *control = new WriteWithMeControl(model);
        // Wide enough for the whole popover in the picture.
        auto host = actionRow(control, 560);
        QCOMPARE(control->infoButton()->toolTip(), QStringLiteral("What Write with me does"));
        clickSwitch(control->infoButton());
        QVERIFY(control->showingInfo());
        Popover *popover = control->infoPopover();
        QVERIFY(popover && popover->isVisible());
        QStringList texts;
        for (const QLabel *label : popover->findChildren<QLabel *>())
            texts.append(label->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("Write with me"), onText, offText}));
        QCOMPARE(popover->content()->width(), 280);
        QVERIFY(
            windowScreenshot(host.get(), host->size(), QStringLiteral("composition-write-with-me-info"), {popover}));
        screenshot(popover, QStringLiteral("composition-write-with-me-popover"));

        clickSwitch(control->infoButton());
        QVERIFY(!control->showingInfo());
        clickSwitch(control->infoButton());
        QVERIFY(control->showingInfo());
        control->setShowingInfo(false);
        QVERIFY(!control->showingInfo());
    }
};

QTEST_MAIN(TestWriteWithMe)
#include "tst_write_with_me.moc"
