#include "Screenshots.h"

#include "design/AccessibleHeading.h"
#include "design/StyledLabel.h"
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
        QTest::newRow("ink at 70 %") << withOpacity(Palette::ink(), 0.7);
    }
    void aLabelKeepsItsColourInsideAButton()
    {
        QFETCH(QColor, color);
        QPushButton button;
        auto *column = new QVBoxLayout(&button);
        QLabel *label = styledLabel(QStringLiteral("PROMPT 2"), TextStyles::sans(9, QFont::DemiBold), color);
        column->addWidget(label);
        QCOMPARE(label->palette().color(label->foregroundRole()), color);
        QLabel *later = styledLabel(QStringLiteral("Title"), TextStyles::sans(9), Palette::ink());
        column->addWidget(later);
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
        QTest::newRow("entities") << QStringLiteral("fish &amp; chips & peas");
        QTest::newRow("line break and spaces") << QStringLiteral("one\n  two");
        QTest::newRow("a path") << QStringLiteral("/home/a<b>/Documents/Scrivet Backups");
    }
    void aPlainToolTipShowsTheTextAsWritten()
    {
        QFETCH(QString, text);
        const QString tip = plainToolTip(text);
        QVERIFY(Qt::mightBeRichText(tip));
        QTextDocument shown;
        shown.setHtml(tip);
        QCOMPARE(shown.toPlainText(), text);
        QCOMPARE(plainToolTip(QString()), QString());
    }

    void aMarkedTitleIsAHeading()
    {
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        auto *named = new TitleLabel(QStringLiteral("A room for writing"));
        markAsHeading(named);
        named->setAccessibleName(QStringLiteral("A room for writing."));
        auto *unnamed = new TitleLabel(QStringLiteral("Versions"));
        markAsHeading(unnamed);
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
};

QTEST_MAIN(ControlAccessTest)
#include "tst_control_access.moc"
