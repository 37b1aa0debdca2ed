/*
 * Tests how controls and labels behave for people who use a keyboard or assistive technology:
 * label colours inside buttons, plain text in tooltips, heading roles, and the focus ring. The
 * first three read back palettes, documents and accessible interfaces. The ring is judged by
 * pictures: a control is grabbed unfocused, focused without the keyboard, focused by Tab and
 * unfocused again, and the pictures are compared pixel by pixel.
 */
#include "Screenshot.h"

#include "design/AccessibleHeading.h"
#include "design/CheckBox.h"
#include "design/LinkButton.h"
#include "design/PinChip.h"
#include "design/PrimaryButton.h"
#include "design/ScrivetFonts.h"
#include "design/SecondaryButton.h"
#include "design/StyledLabel.h"
#include "design/TagChip.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "design/core/ToolTipText.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace scrivet;

namespace {

// The pixels that differ clearly between two pictures of one control.
int changedPixels(const QImage &a, const QImage &b)
{
    // The three channel differences are added up, and alpha is left out. A shift of 20 in each
    // channel sums to 60 and doesn't count; 21 in each gives 63 and does. The loop runs over the
    // size of the first picture, so both should be grabs of one control at an unchanged size.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            if (std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 60)
                ++count;
        }
    return count;
}

// Builds the control for a row of the focus ring test, without a parent; the caller's layout takes
// it over.
QWidget *makeControl(const QString &kind)
{
    if (kind == QLatin1String("primary"))
        return new PrimaryButton(QStringLiteral("Start"));
    if (kind == QLatin1String("secondary"))
        return new SecondaryButton(QStringLiteral("Cancel"));
    if (kind == QLatin1String("link"))
        return new LinkButton(QStringLiteral("Open"));
    if (kind == QLatin1String("checkbox"))
        return new CheckBox(QStringLiteral("Include mechanics"));
    if (kind == QLatin1String("checked checkbox")) {
        auto *box = new CheckBox(QStringLiteral("Include mechanics"));
        box->setChecked(true);
        return box;
    }
    if (kind == QLatin1String("chip"))
        return new PinChip;
    // The "tag" row has no branch of its own and ends here, as would any name not handled above,
    // so a new kind needs a branch as well as a row.
    return new TagChip(QStringLiteral("Evidence"), TagColor::green);
}

} // namespace

// A title drawn by a label of our own.
class TitleLabel final : public QLabel {
    Q_OBJECT

public:
    using QLabel::QLabel;
};

// What the design system's controls and labels offer keyboard and
// assistive-technology users, and how outside text reaches them.
class ControlAccessTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A label inside a button takes the button's colour roles unless its own
    // colour is the one drawn.
    void aLabelKeepsItsColourInsideAButton_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::newRow("muted") << Palette::inkMuted();
        // A colour with partial opacity shows that alpha survives too, since comparing colours
        // includes it.
        QTest::newRow("ink at 70 %") << withOpacity(Palette::ink(), 0.7);
    }
    void aLabelKeepsItsColourInsideAButton()
    {
        QFETCH(QColor, color);
        QPushButton button;
        // Adding a label to this layout makes it a child of the button, and only from then on can
        // the button's colour roles reach it. Both checks therefore come after addWidget.
        auto *column = new QVBoxLayout(&button);
        QLabel *label = styledLabel(QStringLiteral("PROMPT 2"), TextStyles::sans(9, QFont::DemiBold), color);
        column->addWidget(label);
        // The colour is looked up through the label's current foreground role, which is the one
        // used for drawing and which can change with the parent. Reading a fixed role could pass
        // while another colour is painted.
        QCOMPARE(label->palette().color(label->foregroundRole()), color);
        QLabel *later = styledLabel(QStringLiteral("Title"), TextStyles::sans(9), Palette::ink());
        column->addWidget(later);
        // The second label is already inside the button when it gets its colour, which covers
        // recolouring as well as creation.
        setLabelColor(later, color);
        QCOMPARE(later->palette().color(later->foregroundRole()), color);
    }

    // A tooltip reads markup-like text as rich text; outside text must come
    // back exactly as written.
    void aPlainToolTipShowsTheTextAsWritten_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comparisons") << QStringLiteral("cost < b and c > d");
        QTest::newRow("tags") << QStringLiteral("<b>not bold</b>");
        // The text already holds an entity. Its ampersand has to be escaped again, or the reader
        // would see "&" where "&amp;" was written.
        QTest::newRow("entities") << QStringLiteral("fish &amp; chips & peas");
        // HTML normally folds a line break and spaces into one space, so this row fails unless the
        // markup preserves white space.
        QTest::newRow("line break and spaces") << QStringLiteral("one\n  two");
        QTest::newRow("a path") << QStringLiteral("/home/a<b>/Documents/Scrivet Backups");
    }
    void aPlainToolTipShowsTheTextAsWritten()
    {
        QFETCH(QString, text);
        const QString tip = plainToolTip(text);
        // Even text without tags must be recognised as rich text; otherwise the tooltip would show
        // the escapes themselves instead of resolving them.
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
        // Empty text has to stay empty and not become empty markup, because Qt shows no tooltip
        // for an empty string.
        QCOMPARE(plainToolTip(QString()), QString());
    }

    void aMarkedTitleIsAHeading()
    {
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *named = new TitleLabel(QStringLiteral("A room for writing"));
        markAsHeading(named);
        // The name is set after the label was marked and differs from its text by the full stop,
        // so the check below proves that the accessible name wins over the text.
        named->setAccessibleName(QStringLiteral("A room for writing."));
        auto *unnamed = new TitleLabel(QStringLiteral("Versions"));
        markAsHeading(unnamed);
        // The same class without the mark: the heading role has to come from markAsHeading, not
        // from the type of the label.
        auto *plain = new TitleLabel(QStringLiteral("Body text"));
        column->addWidget(named);
        column->addWidget(unnamed);
        column->addWidget(plain);
        QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(named);
        QVERIFY(heading);
        QCOMPARE(heading->role(), QAccessible::Heading);
        QCOMPARE(heading->text(QAccessible::Name), QStringLiteral("A room for writing."));
        QCOMPARE(QAccessible::queryAccessibleInterface(unnamed)->role(), QAccessible::Heading);
        QCOMPARE(QAccessible::queryAccessibleInterface(unnamed)->text(QAccessible::Name), QStringLiteral("Versions"));
        QVERIFY(QAccessible::queryAccessibleInterface(plain)->role() != QAccessible::Heading);
    }

    // Every painted control shows where the keyboard is: once the writer
    // moves the focus with the keyboard, an accent outline appears along its
    // shape while it has the focus, and goes with it.
    void aFocusedControlShowsARing_data()
    {
        QTest::addColumn<QString>("kind");
        // These names are the ones makeControl tells apart, and they also go into the names of the
        // screenshots.
        for (const char *kind : {"primary", "secondary", "link", "checkbox", "checked checkbox", "chip", "tag"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void aFocusedControlShowsARing()
    {
        QFETCH(QString, kind);
        ScrivetFonts::registerApplicationFonts();
        QWidget window;
        // A fixed paper background keeps the pictures independent of the palette of the machine
        // running the test.
        window.setAutoFillBackground(true);
        QPalette colors = window.palette();
        colors.setColor(QPalette::Window, Palette::paper());
        window.setPalette(colors);
        auto *row = new QVBoxLayout(&window);
        // Gives the focus a place to rest away from the control. It is added first, so one press
        // of Tab moves from here to the control.
        auto *other = new PrimaryButton(QStringLiteral("Elsewhere"));
        row->addWidget(other);
        QWidget *control = makeControl(kind);
        // Makes each kind reachable by Tab, whatever focus policy it starts with.
        control->setFocusPolicy(Qt::StrongFocus);
        row->addWidget(control, 0, Qt::AlignLeft);
        window.show();
        window.activateWindow();
        // Widgets report focus only in the active window, so every focus check below depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        const QImage before = control->grab().toImage();
        // Focused without the keyboard (at launch, by a click): no ring yet.
        control->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(control->hasFocus());
        // Not one pixel may differ clearly, which also rules out a ring left over from the Tab
        // reason used just before.
        QCOMPARE(changedPixels(before, control->grab().toImage()), 0);
        other->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        // A real key press, not setFocus, so the control is reached the way a writer at the
        // keyboard would reach it.
        QTest::keyClick(other, Qt::Key_Tab);
        QTRY_VERIFY(control->hasFocus());
        const QImage focused = control->grab().toImage();
        test::screenshot(control, QStringLiteral("focus-") + QString(kind).replace(QLatin1Char(' '), QLatin1Char('-')));
        // At least a third of the outline of the control (of its box, for a
        // check box) changes clearly.
        const int outline = 2 * (std::min(control->width(), 14) + std::min(control->height(), 14));
        const int changed = changedPixels(before, focused);
        QVERIFY2(changed >= outline / 3, qPrintable(QStringLiteral("%1 pixels changed").arg(changed)));
        // The focus leaves with a keyboard reason, so the ring must go because the focus went, not
        // because the keyboard fell out of use.
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!control->hasFocus());
        QCOMPARE(changedPixels(before, control->grab().toImage()), 0);
    }
};

QTEST_MAIN(ControlAccessTest)
#include "tst_control_access.moc"
