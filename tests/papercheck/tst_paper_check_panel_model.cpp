#include "papercheck/core/OutlineNavigatorModel.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperCheckPanelModel.h"
#include "papercheck/core/PaperCheckRowText.h"

#include "design/core/Palette.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using Part = PaperCheckPanelModel::Part;
using Status = PaperCheck::BudgetStatus::Status;

namespace {

PaperCheck::BudgetStatus status(Status s, qint64 words, std::optional<qint64> lower, std::optional<qint64> upper,
                                qint64 delta = 0, bool nearEdge = false)
{
    PaperCheck::BudgetStatus st;
    st.status = s;
    st.words = words;
    st.lowerBound = lower;
    st.upperBound = upper;
    st.delta = delta;
    st.nearEdge = nearEdge;
    return st;
}

} // namespace

class TestPaperCheckPanelModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void bareCheckShowsOnlyBeforeYouSubmit()
    {
        PaperCheckPanelModel model;
        QCOMPARE(model.visibleParts(), std::vector<Part>{Part::submission});
        QCOMPARE(model.summary(Part::submission), QStringLiteral("clear"));
        QCOMPARE(PaperCheckPanelModel::noIssuesText(),
                 QStringLiteral("No placeholders, numbering gaps, or note mismatches found."));
    }

    void summaries()
    {
        PaperCheck::Result check;
        check.budgets = {status(Status::notFound, 0, {}, {}), status(Status::within, 10, 1, 20)};
        check.submissionIssues.resize(3);
        check.noteFlags.resize(2);
        check.support = {{QStringLiteral("Opening"), 0, {}, {}}};
        PaperCheckPanelModel model;
        QSignalSpy changed(&model, &PaperCheckPanelModel::checkChanged);
        model.setCheck(check);
        model.setCheck(check);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.visibleParts(),
                 (std::vector<Part>{Part::budgets, Part::submission, Part::notes, Part::support}));
        QCOMPARE(model.summary(Part::budgets), QStringLiteral("all within"));
        QCOMPARE(model.summary(Part::submission), QStringLiteral("3 to look at"));
        QCOMPARE(model.summary(Part::notes), QStringLiteral("2 to look at"));
        QCOMPARE(model.summary(Part::support), std::nullopt);
        check.budgets.push_back(status(Status::under, 1, 10, 20, -9));
        check.budgets.push_back(status(Status::over, 30, 10, 20, 10));
        check.support.front().unsupported = {{1, 90, {}}, {2, 95, {}}};
        model.setCheck(check);
        QCOMPARE(model.summary(Part::budgets), QStringLiteral("2 outside"));
        QCOMPARE(model.summary(Part::support), QStringLiteral("2 long ¶ without a note"));
    }

    void collapsing()
    {
        PaperCheckPanelModel model;
        QSignalSpy toggled(&model, &PaperCheckPanelModel::collapsedChanged);
        QCOMPARE(model.headerAccessibleName(Part::budgets), QStringLiteral("Section budgets, expanded"));
        model.toggle(Part::budgets);
        QVERIFY(model.isCollapsed(Part::budgets));
        QCOMPARE(model.headerAccessibleName(Part::budgets), QStringLiteral("Section budgets, collapsed"));
        model.toggle(Part::budgets);
        QVERIFY(!model.isCollapsed(Part::budgets));
        QCOMPARE(toggled.count(), 2);
    }

    void wordCountLine()
    {
        QCOMPARE(PaperCheckRowText::countText(1250), QStringLiteral("1,250 words"));
        QCOMPARE(PaperCheckRowText::countText(1), QStringLiteral("1 words"));
        QCOMPARE(PaperCheckRowText::limitText(1500), QStringLiteral("of 1,500"));
        QCOMPARE(PaperCheckRowText::remainderText(1500, 1500), QStringLiteral("0 left"));
        QCOMPARE(PaperCheckRowText::remainderColor(1500, 1500), Palette::accent());
        QCOMPARE(PaperCheckRowText::remainderText(1501, 1500), QStringLiteral("1 over"));
        QCOMPARE(PaperCheckRowText::remainderColor(1501, 1500), Palette::ochreDeep());
    }

    void budgetLabelsAndTones()
    {
        QCOMPARE(PaperCheckRowText::budgetLabel(status(Status::within, 0, {}, {})), QStringLiteral("within"));
        QCOMPARE(PaperCheckRowText::budgetLabel(status(Status::within, 0, {}, {}, 0, true)),
                 QStringLiteral("at the line"));
        QCOMPARE(PaperCheckRowText::budgetLabel(status(Status::under, 0, {}, {}, -120)), QStringLiteral("120 under"));
        QCOMPARE(PaperCheckRowText::budgetLabel(status(Status::over, 0, {}, {}, 1040)), QStringLiteral("1,040 over"));
        QCOMPARE(PaperCheckRowText::budgetLabel(status(Status::notFound, 0, {}, {})), QStringLiteral("not found"));
        QCOMPARE(PaperCheckRowText::budgetTone(status(Status::under, 0, {}, {})), QColor(54, 78, 87));
        QCOMPARE(PaperCheckRowText::budgetTone(status(Status::within, 0, {}, {}, 0, true)), QColor(217, 164, 116));
        QCOMPARE(PaperCheckRowText::budgetTone(status(Status::notFound, 0, {}, {})), QColor(138, 148, 148));
    }

    void budgetDetail()
    {
        auto st = status(Status::within, 420, 360, 660);
        st.budget.title = QStringLiteral("Methods");
        st.budget.minWords = 400;
        st.budget.maxWords = 600;
        st.budget.approximate = true;
        st.matchedTitle = QStringLiteral("2. Method and data");
        QCOMPARE(PaperCheckRowText::budgetDetail(st), QStringLiteral("420 words · budget ~400–600"));
        st.matchedTitle = QStringLiteral("4. Procedure");
        QCOMPARE(PaperCheckRowText::budgetDetail(st), QStringLiteral("420 words in 4. Procedure · budget ~400–600"));
    }

    void budgetBars()
    {
        const auto noUpper = PaperCheckRowText::budgetBar(status(Status::within, 0, 100, {}), 230, 8);
        QVERIFY(!noUpper.marker);
        QCOMPARE(noUpper.fill.width(), 2.0);
        QCOMPARE(noUpper.fill.height(), 4.0);
        QCOMPARE(noUpper.band.left(), 100 / 115.0 * 230);
        QVERIFY(qAbs(noUpper.band.right() - 230) < 2.1);
        const auto bounded = PaperCheckRowText::budgetBar(status(Status::over, 200, 100, 150), 230, 8);
        QCOMPARE(*bounded.marker, 150 / 230.0 * 230);
        QCOMPARE(bounded.fill.width(), 200 / 230.0 * 230);
    }

    void rowTexts()
    {
        QCOMPARE(PaperCheckRowText::notesLabel({}), QStringLiteral("no notes"));
        QCOMPARE(PaperCheckRowText::notesLabel({QStringLiteral("1")}), QStringLiteral("1 note"));
        QCOMPARE(PaperCheckRowText::notesLabel({QStringLiteral("1"), QStringLiteral("2")}), QStringLiteral("2 notes"));
        QCOMPARE(PaperCheckRowText::paragraphSign(0), QStringLiteral("¶0"));
        QCOMPARE(PaperCheckRowText::chipAccessibleName(0), QStringLiteral("Go to paragraph 0"));
        QCOMPARE(PaperCheckRowText::unsupportedText({12, 1200, QStringLiteral("We")}),
                 QStringLiteral("1200 words, no note · We"));
    }

    void outlineModel()
    {
        OutlineNavigatorModel model;
        QSignalSpy rows(&model, &OutlineNavigatorModel::rowsChanged);
        QSignalSpy current(&model, &OutlineNavigatorModel::currentRowChanged);
        const PaperOutline outline(QStringLiteral("Lead.\n\n## 1. Aims\n\nText.\n\n## 2. Methods\n\nMore."));
        model.setSections(PaperCheck::outlineEntries(outline), {});
        model.setSections(PaperCheck::outlineEntries(outline), {});
        QCOMPARE(rows.count(), 1);
        model.setActiveParagraph(4);
        QCOMPARE(model.currentTitle(), QStringLiteral("2. Methods"));
        model.setActiveParagraph(4);
        QCOMPARE(current.count(), 1);
        QCOMPARE(model.accessibleName(model.rows()[2]), QStringLiteral("2. Methods, 1 word, current"));
        QSignalSpy selected(&model, &OutlineNavigatorModel::paragraphSelected);
        model.selectRow(model.rows()[1]);
        QCOMPARE(selected.takeFirst().at(0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPaperCheckPanelModel)
#include "tst_paper_check_panel_model.moc"
