/*
 * Exercises the paper-check panel and the outline navigator as real widgets, through Qt Test. The
 * helpers build one sample paper, a checklist and an audit that fit together by paragraph index
 * and section number; the tests put them into a model, construct a widget on that model and look
 * up its children by object name. Checks then compare displayed text, accessible names and the
 * signals or callbacks that clicks produce. Changes made to a model after construction are
 * expected to show in the existing panel. Images are written along the way when an output
 * directory is set in the environment.
 */
#include "papercheck/AuditRequirementRow.h"
#include "papercheck/ChainConnector.h"
#include "papercheck/FormattedText.h"
#include "papercheck/OutlineNavigatorView.h"
#include "papercheck/PaperCheckPanel.h"
#include "papercheck/PendingLine.h"
#include "papercheck/TraceabilityChainList.h"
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
    // Tests refer to these entries by position, counted from 0: 0 is the title, 4 the Methods
    // heading, 5 its body, 7 the Findings body and 8 to 10 the note definitions. Inserting an
    // entry shifts the numbers after it, and the audit, chip and outline expectations must then
    // move too.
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
    // The blank line between entries is what makes them separate paragraphs, eleven in total.
    return p.join(QStringLiteral("\n\n"));
}

// Section numbers and titles match samplePaper()'s headings, except Discussion, which has no
// heading there. That gap gives fullPanel() a budget with no paragraph to go to.
BriefChecklist sampleChecklist()
{
    BriefChecklist checklist;
    BriefChecklist::SectionBudget background{
        QStringLiteral("1"), QStringLiteral("Background"), 150, 250, false, {}, {}};
    // The Methods body is a 25-word sentence repeated four times, so 100 words stand against the
    // 60 given here. The other figure is left out to cover a budget with a single number.
    BriefChecklist::SectionBudget methods{
        QStringLiteral("2"), QStringLiteral("Methods"), std::nullopt, 60, true, {}, {}};
    BriefChecklist::SectionBudget findings{QStringLiteral("4"), QStringLiteral("Findings"), 10, 40, false, {}, {}};
    BriefChecklist::SectionBudget discussion{QStringLiteral("5"), QStringLiteral("Discussion"), 400, 600, true, {}, {}};
    checklist.sectionBudgets = {background, methods, findings, discussion};
    return checklist;
}

// An audit of the sample paper: a met, a thin, a missing and an unreturned
// requirement in two groups, and a chain of four steps with one link of
// each kind.
RequirementsAudit sampleAudit()
{
    using S = RequirementsAudit::Status;
    using L = RequirementsAudit::LinkStatus;
    RequirementsAudit audit;
    const QString self = QStringLiteral("Self-check");
    const QString governing = QStringLiteral("Governing requirements");
    // The two groups are interleaved on purpose of the grouping check: R3 comes after G1 here, but
    // the panel is expected to list R1, R2, R3 and then G1, G2. Row positions in the tests follow
    // that grouped order, not this one.
    audit.requirements = {
        {QStringLiteral("R1"), self, QStringLiteral("State the research question in the opening paragraph."), false},
        {QStringLiteral("R2"), self, QStringLiteral("Draw on at least five primary sources from the period."), false},
        {QStringLiteral("G1"), governing, QStringLiteral("Use notes, not author–date citations."), false},
        {QStringLiteral("R3"), self, QStringLiteral("Close with a section on the limits of the evidence."), false},
        {QStringLiteral("G2"), governing, QStringLiteral("Name the districts studied in the title."), false},
    };
    // G2 has no item, so with the audit complete its row must read "not returned". R2 names seven
    // paragraphs, out of order, to test both the limit on chips and that their order is kept.
    audit.items = {
        {QStringLiteral("R1"), S::met, {0, 1}, QStringLiteral("The opening asks why the basin overdrew its water.")},
        {QStringLiteral("R2"),
         S::thin,
         {3, 0, 5, 7, 8, 9, 10},
         QStringLiteral("Ledgers and court filings are named, but only two are cited.")},
        {QStringLiteral("G1"), S::met, {}, QStringLiteral("Every citation is a note.")},
        {QStringLiteral("R3"), S::missing, {}, QStringLiteral("No section weighs what the ledgers leave out.")},
    };
    audit.chain = {QStringLiteral("Research question"), QStringLiteral("Evidence"), QStringLiteral("Analysis"),
                   QStringLiteral("Recommendation")};
    // A link belongs to the gap between two chain steps and is found by the step names. The second
    // one spells them "evidence" and "ANALYSIS " with a trailing space, yet auditDone() expects it
    // to appear as "inferred", so matching has to tolerate differences in case and outer
    // whitespace.
    audit.links = {
        {QStringLiteral("Research question"),
         QStringLiteral("Evidence"),
         L::explicit_,
         {1, 3},
         QStringLiteral("The ledgers are introduced as the answer to the question.")},
        {QStringLiteral("evidence"),
         QStringLiteral("ANALYSIS "),
         L::inferred,
         {7},
         QStringLiteral("The comparison is made but never named as analysis.")},
        {QStringLiteral("Analysis"),
         QStringLiteral("Recommendation"),
         L::missing,
         {},
         QStringLiteral("The paper ends on findings and recommends nothing.")},
    };
    // Added to the five requirements above, this gives the total of 8 that auditDone() expects in
    // the note about skipped ones.
    audit.skippedRequirementCount = 3;
    audit.isComplete = true;
    return audit;
}

// Searches the whole subtree under root and returns names in the order findChildren yields them,
// which the callers compare as a list. A null name matches children of type T whatever they are
// called, so passing {} collects the lot. T must have accessibleName(), as QWidget subclasses do.
template <typename T>
QStringList accessibleNames(const QWidget *root, const QString &name)
{
    QStringList names;
    for (const auto *widget : root->findChildren<T *>(name))
        names.append(widget->accessibleName());
    return names;
}

// Reads QLabel::text(), so it suits plain labels; FormattedText children are read through
// displayedText() in the tests instead.
QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const auto *label : root->findChildren<QLabel *>(name))
        texts.append(label->text());
    return texts;
}

// Adding content to the layout makes the frame its parent, so the frame deletes it. Callers keep
// the returned frame in a unique_ptr and use the raw content pointer just while that frame lives.
// The fill colour must stay the same as the one screenshot() treats as empty ground.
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
    // Delivers pending layout and update events first, so that adjustSize() works from current
    // size hints; the second call below lets the resized children settle. This happens even when
    // no image is wanted, so the checks after a screenshot see a settled layout either way.
    QCoreApplication::sendPostedEvents();
    widget->adjustSize(); // as a popover sizes itself to the panel
    QCoreApplication::sendPostedEvents();
    // Without this variable the tests still run in full and write no files.
    const QString dir = qEnvironmentVariable("SCRIVET_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    const QImage image = widget->grab().toImage();
    const QRgb ground = Palette::surface().rgb();
    // Scans rows upwards from the bottom and stops at the first one with a pixel that differs from
    // the ground. The inner break leaves just the x loop; the y loop ends because bottom is no
    // longer 0. A blank image leaves bottom at 0.
    int bottom = 0;
    for (int y = image.height() - 1; y >= 0 && bottom == 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != ground) {
                bottom = y;
                break;
            }
        }
    }
    // Row indexes start at 0, so 21 is the last used row itself plus 20 below it: a last row of
    // 300 gives a height of 321. std::min keeps the cut inside the image when the content ends
    // near its lower edge.
    QDir().mkpath(dir);
    image.copy(0, 0, image.width(), std::min(image.height(), bottom + 21))
        .save(QDir(dir).filePath(QStringLiteral("papercheck-%1.png").arg(name)));
}

} // namespace

// Qt Test runs the private slots as test functions. Each test builds its own model and widgets, so
// they share nothing but the locale and fonts set in initTestCase(). Where a model and a frame are
// both locals, the model is declared first: locals are destroyed in reverse, so the panel goes
// before the model it points to.
class TestPaperCheckPanel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase()
    {
        // Expected texts such as "1,491 left" depend on the comma as thousands separator, so the
        // machine's own locale must not decide it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        ScrivetFonts::registerApplicationFonts();
    }

    // Covers the check without an audit: the budgets part, note flags, paragraph chips and
    // collapsing.
    void fullPanel()
    {
        PaperCheckPanelModel model;
        // The last argument is the word limit. The Methods body alone has 100 words, and the other
        // sections push the paper past 120, which is why the remainder below must end in " over".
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

        // The chip shows the writer's number and passes the paragraph's index on.
        QSignalSpy selected(&model, &PaperCheckPanelModel::paragraphSelected);
        // Chip names carry the number counted from 1, while the signal carries the index from 0.
        // Index 7 is the Findings body with its placeholders, hence paragraphChip8 and the 7
        // expected below.
        auto *chip = panel->findChild<QAbstractButton *>(QStringLiteral("paragraphChip8"));
        QVERIFY(chip);
        QCOMPARE(chip->text(), QStringLiteral("¶8"));
        QCOMPARE(chip->accessibleName(), QStringLiteral("Go to paragraph 8"));
        chip->click();
        QCOMPARE(selected.takeFirst().at(0).toInt(), 7);

        // A budget without a paragraph cannot be tapped.
        bool disabledTitle = false;
        // Several titles share one object name, so the loop looks for the Discussion title among
        // them and passes if that one is disabled.
        for (auto *title : panel->findChildren<QAbstractButton *>(QStringLiteral("budgetTitle")))
            disabledTitle = disabledTitle || (title->text() == QStringLiteral("Discussion") && !title->isEnabled());
        QVERIFY(disabledTitle);

        // The click must update the same header in place, since its pointer is read again right
        // after. The content is hidden rather than removed: findChild still has to return it, and
        // isHidden() reports its own hidden state.
        header->click();
        QCOMPARE(header->accessibleName(), QStringLiteral("Section budgets, collapsed"));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("partContent-budgets"))->isHidden());
        panel->findChild<QAbstractButton *>(QStringLiteral("partHeader-support"))->click();
        screenshot(frame.get(), QStringLiteral("panel-collapsed"));
    }

    // Covers the quiet case: a paper with no flags and no checklist, where parts without content
    // must be absent from the widget tree and not merely hidden.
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
        // The sentence has 9 words, and 1500 - 9 = 1491.
        QCOMPARE(panel->findChild<QLabel *>(QStringLiteral("wordCountRemainder"))->text(),
                 QStringLiteral("1,491 left"));
    }

    // Covers a complete audit that is already in the model when the panel is built.
    void auditDone()
    {
        PaperCheckPanelModel model;
        model.setCheck(PaperCheck::run(samplePaper(), sampleChecklist(), 120));
        model.setAudit(sampleAudit());
        auto *panel = new PaperCheckPanel(&model);
        std::unique_ptr<QWidget> frame(framed(panel));
        frame->show();
        screenshot(frame.get(), QStringLiteral("panel-audit"));

        QCOMPARE(panel->findChild<QAbstractButton *>(QStringLiteral("partHeader-requirements"))->accessibleName(),
                 QStringLiteral("Requirements, expanded"));
        QCOMPARE(panel->findChild<FormattedText *>(QStringLiteral("skippedRequirementsNote"))->displayedText(),
                 QStringLiteral("The brief lists 8 requirements. This audit checks the 5 self-check and governing "
                                "ones and skips 3 others."));
        // Grouped by first appearance: the self-checks, then the governing ones.
        QStringList groups;
        for (auto *group : panel->findChildren<FormattedText *>(QStringLiteral("requirementGroup")))
            groups.append(group->displayedText());
        QCOMPARE(groups, (QStringList{QStringLiteral("Self-check"), QStringLiteral("Governing requirements")}));
        // In grouped order these are R1, R2, R3, G1 and G2; the last has no item.
        QCOMPARE(accessibleNames<QWidget>(panel, QStringLiteral("auditStatusMark")),
                 (QStringList{QStringLiteral("met"), QStringLiteral("thin"), QStringLiteral("missing"),
                              QStringLiteral("met"), QStringLiteral("not returned")}));
        // Seven paragraphs give four chips, in the audit's order.
        const auto rows = panel->findChildren<QWidget *>(QStringLiteral("auditRequirementRow"));
        // Row 1 is R2, with paragraphs {3, 0, 5, 7, 8, 9, 10}. The first four are kept unsorted
        // and shown counted from 1: 4, 1, 6, 8.
        QCOMPARE(accessibleNames<QAbstractButton>(rows.at(1), {}),
                 (QStringList{QStringLiteral("Go to paragraph 4"), QStringLiteral("Go to paragraph 1"),
                              QStringLiteral("Go to paragraph 6"), QStringLiteral("Go to paragraph 8")}));
        // Row 4 is G2, which has no item and therefore no reason to show.
        QVERIFY(rows.at(4)->findChildren<FormattedText *>(QStringLiteral("requirementReason")).isEmpty());
        QSignalSpy selected(&model, &PaperCheckPanelModel::paragraphSelected);
        rows.at(1)->findChild<QAbstractButton *>(QStringLiteral("paragraphChip1"))->click();
        QCOMPARE(selected.takeFirst().at(0).toInt(), 0);

        // Four steps leave three gaps, so the status list below has three entries.
        QCOMPARE(panel->findChildren<QWidget *>(QStringLiteral("chainStep")).size(), 4);
        QCOMPARE(labelTexts(panel, QStringLiteral("linkStatus")),
                 (QStringList{QStringLiteral("explicit"), QStringLiteral("inferred"), QStringLiteral("missing")}));
        const auto *inferred = panel->findChildren<QLabel *>(QStringLiteral("linkStatus")).at(1);
        // Pins the exact colour of the inferred status, so changing that colour means updating
        // this value too.
        QCOMPARE(inferred->palette().color(QPalette::WindowText), QColor(217, 164, 116));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("auditCutOff")));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("auditFailure")));
    }

    // Covers an audit that is still arriving and then ends incomplete, with the panel alive across
    // the change.
    void auditStreaming()
    {
        RequirementsAudit audit = sampleAudit();
        // Keeps R1, R2 and the first link, as if the rest had yet to arrive. The remaining rows
        // and links must read as being checked while the run is in progress. With no skipped
        // count, the note about skipped requirements must be absent.
        audit.items.resize(2);
        audit.links.resize(1);
        audit.skippedRequirementCount.reset();
        audit.isComplete = false;
        PaperCheckPanelModel model;
        model.setCheck(PaperCheck::run(QStringLiteral("A short clean paper."), std::nullopt, 1500));
        model.setAudit(audit);
        model.setAuditInProgress(true);
        // Set together with the progress flag to show that progress takes precedence over a
        // failure message.
        model.setAuditFailure(QStringLiteral("The last audit could not reach the model."));
        auto *panel = new PaperCheckPanel(&model);
        std::unique_ptr<QWidget> frame(framed(panel));
        frame->show();
        screenshot(frame.get(), QStringLiteral("panel-audit-streaming"));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("skippedRequirementsNote")));
        QCOMPARE(accessibleNames<QWidget>(panel, QStringLiteral("auditStatusMark")),
                 (QStringList{QStringLiteral("met"), QStringLiteral("thin"), QStringLiteral("checking"),
                              QStringLiteral("checking"), QStringLiteral("checking")}));
        QCOMPARE(labelTexts(panel, QStringLiteral("linkStatus")),
                 (QStringList{QStringLiteral("explicit"), QStringLiteral("checking…"), QStringLiteral("checking…")}));
        // While a run streams, neither the old failure nor a cut-off shows.
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("auditFailure")));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("auditCutOff")));

        // The run ends short: the rows that never came are not returned.
        model.setAuditInProgress(false);
        model.setAuditFailure(std::nullopt);
        QCOMPARE(accessibleNames<QWidget>(panel, QStringLiteral("auditStatusMark")).last(),
                 QStringLiteral("not returned"));
        QCOMPARE(labelTexts(panel, QStringLiteral("linkStatus")).last(), QStringLiteral("not returned"));
        QVERIFY(panel->findChild<QWidget *>(QStringLiteral("auditCutOff")));
        screenshot(frame.get(), QStringLiteral("panel-audit-cutoff"));
    }

    // Covers a run that has no audit data yet, first while waiting and then after failing. In both
    // states the model holds no audit, so the chain and requirements parts have nothing to show.
    void auditPendingAndFailed()
    {
        PaperCheckPanelModel model;
        model.setCheck(PaperCheck::run(QStringLiteral("A short clean paper."), std::nullopt, 1500));
        model.setAuditInProgress(true);
        auto *panel = new PaperCheckPanel(&model);
        std::unique_ptr<QWidget> frame(framed(panel));
        frame->show();
        screenshot(frame.get(), QStringLiteral("panel-audit-pending"));
        auto *pending = panel->findChild<PendingLine *>(QStringLiteral("pendingLine"));
        QVERIFY(pending);
        QCOMPARE(pending->accessibleName(), QStringLiteral("Checking the paper against the brief…"));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("part-chain")));

        // Progress is switched off before the failure is set, as a failure stays hidden while a
        // run is in progress.
        model.setAuditInProgress(false);
        model.setAuditFailure(QStringLiteral("The audit could not reach the model. Check the connection."));
        screenshot(frame.get(), QStringLiteral("panel-audit-failed"));
        QVERIFY(!panel->findChild<QWidget *>(QStringLiteral("part-requirements")));
        QCOMPARE(panel->findChild<FormattedText *>(QStringLiteral("auditFailure"))->displayedText(),
                 QStringLiteral("The audit could not reach the model. Check the connection."));
    }

    // Builds the list and row widgets directly, without a panel or model, to reach edge cases the
    // sample audit lacks. They live on the stack and take a callback in place of the model's
    // signal.
    void rowsOnTheirOwn()
    {
        const auto ignore = [](int) {};
        RequirementsAudit audit;
        TraceabilityChainList empty(audit, false, ignore);
        QVERIFY(empty.findChildren<QWidget *>(QStringLiteral("chainStep")).isEmpty());
        // A connector joins two neighbouring steps, so a chain of one has a step and no connector.
        audit.chain = {QStringLiteral("Claim")};
        TraceabilityChainList single(audit, true, ignore);
        QCOMPARE(single.findChildren<QWidget *>(QStringLiteral("chainStep")).size(), 1);
        QVERIFY(single.findChildren<QWidget *>(QStringLiteral("chainConnector")).isEmpty());

        // A verdict without paragraphs shows its reason and no chip.
        const BriefChecklist::Requirement requirement{QStringLiteral("R1"), QStringLiteral("Self-check"),
                                                      QStringLiteral("Name the question."), false};
        const RequirementsAudit::Item item{
            QStringLiteral("R1"), RequirementsAudit::Status::thin, {}, QStringLiteral("Implied only.")};
        AuditRequirementRow row(requirement, item, false, ignore);
        QCOMPARE(row.findChild<FormattedText *>(QStringLiteral("requirementReason"))->displayedText(),
                 QStringLiteral("Implied only."));
        QVERIFY(row.findChildren<QAbstractButton *>().isEmpty());
    }

    // The audit's paragraphs come as the model counts them, from 0; its
    // chips and the numbers in its reasons show the writer's count, and a
    // chip lights the paragraph it names.
    void theAuditCountsParagraphsFromOne_data()
    {
        QTest::addColumn<bool>("link");
        QTest::newRow("requirement") << false;
        QTest::newRow("chain link") << true;
    }

    void theAuditCountsParagraphsFromOne()
    {
        QFETCH(bool, link);
        // Both the reason text and the paragraph list use indexes 2 and 0, so both must come out
        // as 3 and 1. Index 0 matters here, because showing it unshifted would give the writer a
        // paragraph 0.
        const QString reason = QStringLiteral("¶2 states it; ¶0 only hints.");
        // Declared before row, so it outlives the widget whose callback refers to it.
        std::vector<int> selected;
        const auto select = [&selected](int index) { selected.push_back(index); };
        std::unique_ptr<QWidget> row;
        // Both branches get the same reason and paragraphs, which lets the checks below serve
        // either widget; just the object name of the reason differs.
        if (link) {
            row = std::make_unique<ChainConnector>(RequirementsAudit::Link{QStringLiteral("Claim"),
                                                                           QStringLiteral("Evidence"),
                                                                           RequirementsAudit::LinkStatus::inferred,
                                                                           {2, 0},
                                                                           reason},
                                                   false, select);
        } else {
            const BriefChecklist::Requirement requirement{QStringLiteral("R1"), QStringLiteral("Self-check"),
                                                          QStringLiteral("Name the question."), false};
            row = std::make_unique<AuditRequirementRow>(
                requirement,
                RequirementsAudit::Item{QStringLiteral("R1"), RequirementsAudit::Status::thin, {2, 0}, reason}, false,
                select);
        }
        const auto *shown =
            row->findChild<FormattedText *>(link ? QStringLiteral("linkReason") : QStringLiteral("requirementReason"));
        QCOMPARE(shown->displayedText(), QStringLiteral("¶3 states it; ¶1 only hints."));
        QStringList chips;
        for (const auto *chip : row->findChildren<QAbstractButton *>())
            chips.append(chip->text());
        QCOMPARE(chips, (QStringList{QStringLiteral("¶3"), QStringLiteral("¶1")}));
        // The shift applies to display alone: clicking ¶3 and then ¶1 must hand back the original
        // indexes 2 and 0.
        row->findChild<QAbstractButton *>(QStringLiteral("paragraphChip3"))->click();
        row->findChild<QAbstractButton *>(QStringLiteral("paragraphChip1"))->click();
        QCOMPARE(selected, (std::vector<int>{2, 0}));
    }

    // Covers the outline view, which has its own model and is fed the sections and budgets from
    // the same check result.
    void outline()
    {
        const PaperCheck::Result check = PaperCheck::run(samplePaper(), sampleChecklist(), 120);
        OutlineNavigatorModel model;
        model.setSections(check.sections, check.budgets);
        // Paragraph 5 is the Methods body, not a heading. The row to be marked current is the one
        // for the section containing it, whose heading is paragraph 4.
        model.setActiveParagraph(5);
        model.setFindings({{5, std::nullopt}, {std::nullopt, 3}, {7, std::nullopt}}, samplePaper());
        auto *view = new OutlineNavigatorView(&model);
        std::unique_ptr<QWidget> frame(framed(view));
        frame->show();
        screenshot(frame.get(), QStringLiteral("outline"));
        // Outline rows are named by the heading's index from 0, unlike the chips, so row 4 selects
        // paragraph 4.
        auto *row = view->findChild<QAbstractButton *>(QStringLiteral("outlineRow4"));
        QVERIFY(row);
        QVERIFY(row->accessibleName().endsWith(QStringLiteral(", current")));
        QSignalSpy selected(&model, &OutlineNavigatorModel::paragraphSelected);
        row->click();
        QCOMPARE(selected.takeFirst().at(0).toInt(), 4);
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include must follow
// because a Q_OBJECT class is defined in this source file instead of a header.
QTEST_MAIN(TestPaperCheckPanel)
#include "tst_paper_check_panel.moc"
