#include "papercheck/FormattedText.h"
#include "papercheck/OutlineNavigatorView.h"
#include "papercheck/PaperCheckPanel.h"
#include "papercheck/core/PaperCheck.h"

#include "design/ScrivetFonts.h"
#include "design/core/Palette.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace scrivet;

namespace {

// A paper with something in every part of the panel.
QString samplePaper()
{
    QStringList p;
    p << QStringLiteral("# Water Rights in the Upper Basin")
      << QStringLiteral("The basin's farms drew more water in the dry decade than the compact allowed, and the "
                        "state answered with a patchwork of local rules [^1].")
      << QStringLiteral("## 1. Background")
      << QStringLiteral("Settlement followed the rivers. As *The Long Dry Years* argues, the first claims were "
                        "made before any survey existed [^2].")
      << QStringLiteral("## 2. Methods")
      << QString(QStringLiteral("We read the ledgers of every district office and compared them with the survey "
                                "maps, the rainfall records and the court filings of the period. "))
             .repeated(4)
      << QStringLiteral("## 4. Findings")
      << QStringLiteral("The districts that kept [cite] their own ledgers used less water per acre. TODO: check "
                        "the 1931 figures [^3].")
      << QStringLiteral("[^1]: Jane Marsh, *Basin and Compact* (1998), 41.")
      << QStringLiteral("[^2]: Jane Marsh, *Basin and Compact* (1998).")
      << QStringLiteral("[^3]: Ibid. See The Long Dry Years for the figures.");
    return p.join(QStringLiteral("\n\n"));
}

BriefChecklist sampleChecklist()
{
    BriefChecklist checklist;
    BriefChecklist::SectionBudget background{
        QStringLiteral("1"), QStringLiteral("Background"), 150, 250, false, {}, {}};
    BriefChecklist::SectionBudget methods{
        QStringLiteral("2"), QStringLiteral("Methods"), std::nullopt, 60, true, {}, {}};
    BriefChecklist::SectionBudget findings{QStringLiteral("4"), QStringLiteral("Findings"), 10, 40, false, {}, {}};
    BriefChecklist::SectionBudget discussion{QStringLiteral("5"), QStringLiteral("Discussion"), 400, 600, true, {}, {}};
    checklist.sectionBudgets = {background, methods, findings, discussion};
    return checklist;
}

QWidget *framed(QWidget *content)
{
    auto *frame = new QWidget;
    frame->setAutoFillBackground(true);
    QPalette colors = frame->palette();
    colors.setColor(QPalette::Window, Palette::surface());
    frame->setPalette(colors);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 18, 20, 20);
    layout->addWidget(content);
    frame->setFixedWidth(440);
    return frame;
}

// Grabs the frame, cut 20 px below the last row that holds anything but the
// frame's ground.
void screenshot(QWidget *widget, const QString &name)
{
    QCoreApplication::sendPostedEvents();
    widget->adjustSize(); // as a popover sizes itself to the panel
    QCoreApplication::sendPostedEvents();
    const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QImage image = widget->grab().toImage();
    const QRgb ground = Palette::surface().rgb();
    int bottom = 0;
    for (int y = image.height() - 1; y >= 0 && bottom == 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                bottom = y;
                break;
            }
        }
    }
    QDir().mkpath(dir);
    image.copy(0, 0, image.width(), std::min(image.height(), bottom + 21))
        .save(QDir(dir).filePath(QStringLiteral("papercheck-%1.png").arg(name)));
}

} // namespace

class TestPaperCheckPanel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ScrivetFonts::registerApplicationFonts();
    }

    void fullPanel()
    {
        PaperCheckPanelModel model;
        model.setCheck(PaperCheck::run(samplePaper(), sampleChecklist(), 120));
        auto *panel = new PaperCheckPanel(&model);
        std::unique_ptr<QWidget> frame(framed(panel));
        frame->show();
        screenshot(frame.get(), QStringLiteral("panel"));

        auto *header = panel->findChild<QAbstractButton *>(QStringLiteral("partHeader-budgets"));
        QVERIFY(header);
        QCOMPARE(header->accessibleName(), QStringLiteral("Section budgets, expanded"));
        auto *remainder = panel->findChild<QLabel *>(QStringLiteral("wordCountRemainder"));
        QVERIFY(remainder->text().endsWith(QStringLiteral(" over")));

        // A note flag's italic title shows styled, its asterisks gone.
        bool styled = false;
        for (auto *message : panel->findChildren<FormattedText *>(QStringLiteral("noteFlagMessage")))
            styled = styled || (message->text().contains(u'*') && !message->displayedText().contains(u'*'));
        QVERIFY(styled);

        // The chip passes its paragraph on unchanged.
        QSignalSpy selected(&model, &PaperCheckPanelModel::paragraphSelected);
        auto *chip = panel->findChild<QAbstractButton *>(QStringLiteral("paragraphChip7"));
        QVERIFY(chip);
        QCOMPARE(chip->accessibleName(), QStringLiteral("Go to paragraph 7"));
        chip->click();
        QCOMPARE(selected.takeFirst().at(0).toInt(), 7);

        // A budget without a paragraph cannot be tapped.
        bool disabledTitle = false;
        for (auto *title : panel->findChildren<QAbstractButton *>(QStringLiteral("budgetTitle")))
            disabledTitle = disabledTitle || (title->text() == QStringLiteral("Discussion") && !title->isEnabled());
        QVERIFY(disabledTitle);

        header->click();
        QCOMPARE(header->accessibleName(), QStringLiteral("Section budgets, collapsed"));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("partContent-budgets"))->isHidden());
        panel->findChild<QAbstractButton *>(QStringLiteral("partHeader-support"))->click();
        screenshot(frame.get(), QStringLiteral("panel-collapsed"));
    }

    void clearPanel()
    {
        PaperCheckPanelModel model;
        model.setCheck(
            PaperCheck::run(QStringLiteral("A short clean paper with nothing left to fix."), std::nullopt, 1500));
        auto *panel = new PaperCheckPanel(&model);
        std::unique_ptr<QWidget> frame(framed(panel));
        frame->show();
        screenshot(frame.get(), QStringLiteral("panel-clear"));
        // No budgets and no note flags: only Before you submit and the opening's support.
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("part-budgets")));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("part-notes")));
        QCOMPARE(panel->findChild<QAbstractButton *>(QStringLiteral("partHeader-submission"))->accessibleName(),
                 QStringLiteral("Before you submit, expanded"));
        QCOMPARE(panel->findChild<FormattedText *>(QStringLiteral("quietLine"))->displayedText(),
                 QStringLiteral("No placeholders, numbering gaps, or note mismatches found."));
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("wordCountRemainder"))->text(),
                 QStringLiteral("1,491 left"));
    }

    void outline()
    {
        const PaperCheck::Result check = PaperCheck::run(samplePaper(), sampleChecklist(), 120);
        OutlineNavigatorModel model;
        model.setSections(check.sections, check.budgets);
        model.setActiveParagraph(5);
        model.setFindings({{5, std::nullopt}, {std::nullopt, 3}, {7, std::nullopt}}, samplePaper());
        auto *view = new OutlineNavigatorView(&model);
        std::unique_ptr<QWidget> frame(framed(view));
        frame->show();
        screenshot(frame.get(), QStringLiteral("outline"));
        auto *row = view->findChild<QAbstractButton *>(QStringLiteral("outlineRow4"));
        QVERIFY(row);
        QVERIFY(row->accessibleName().endsWith(QStringLiteral(", current")));
        QSignalSpy selected(&model, &OutlineNavigatorModel::paragraphSelected);
        row->click();
        QCOMPARE(selected.takeFirst().at(0).toInt(), 4);
    }
};

QTEST_MAIN(TestPaperCheckPanel)
#include "tst_paper_check_panel.moc"
