/*
 * Checks the texts, counts, colours and signals that turn a paper check and a requirements audit
 * into a side panel and an outline list. Fixture builders make the check and audit values by hand,
 * the tests feed them to a model through its setters, and the getters are then compared with exact
 * strings. Cases that vary along several inputs are tables: a slot ending in _data fills the rows,
 * and the slot of the same base name runs once per row. Models are local to a test, so the one
 * thing shared between tests is the default locale set at the start.
 */
#include "papercheck/core/OutlineNavigatorModel.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/panel/AuditRowText.h"
#include "papercheck/panel/PaperCheckPanelModel.h"

#include "design/core/Palette.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using Part = PaperCheckPanelModel::Part;
using PanelStatus = PaperCheck::BudgetStatus::Status;
using Verdict = RequirementsAudit::Status;
using LinkStatus = RequirementsAudit::LinkStatus;
using ClosingKind = PaperCheckPanelModel::ClosingLine::Kind;

namespace {

// Fills the fields as given and checks nothing, so a test can pair a status with numbers that
// would not produce it. Callers that pass a delta make it negative for under and positive for
// over: 1 word against a lower bound of 10 is -9, and 30 words against an upper bound of 20 is 10.
PaperCheck::BudgetStatus budgetStatus(PanelStatus s, qint64 words, std::optional<qint64> lower,
                                      std::optional<qint64> upper, qint64 delta = 0, bool nearEdge = false)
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

// An audit of `requirements` requirements with verdicts for the first ones,
// in the order given.
RequirementsAudit audit(int requirements, const std::vector<Verdict> &verdicts)
{
    RequirementsAudit made;
    for (int i = 0; i < requirements; ++i)
        made.requirements.push_back({QStringLiteral("R%1").arg(i), QStringLiteral("Self-check"),
                                     QStringLiteral("Requirement %1").arg(i), false});
    // Verdicts are tied to requirements by id, R0 to R0 and so on, so `verdicts` must not be
    // longer than `requirements` or an item would name a requirement that does not exist. With 10
    // requirements and 3 verdicts, R3 to R9 have no item.
    for (size_t i = 0; i < verdicts.size(); ++i)
        made.items.push_back({QStringLiteral("R%1").arg(i), verdicts[i], {}, QStringLiteral("Because.")});
    // Complete even when verdicts are lacking; a test that needs a cut off audit has to clear this
    // itself.
    made.isComplete = true;
    return made;
}

// An audit whose chain has the given steps and a link for each pair that
// has a status (none where the list says so).
RequirementsAudit chained(const QStringList &steps, const std::vector<std::optional<LinkStatus>> &links)
{
    RequirementsAudit made;
    made.chain = steps;
    for (size_t i = 0; i < links.size(); ++i) {
        // Entry i joins step i to step i + 1, so `links` can have at most one entry fewer than
        // `steps`; a longer list would index past the last step. Four steps take three entries.
        if (links[i])
            made.links.push_back({steps.at(qsizetype(i)), steps.at(qsizetype(i) + 1), *links[i], {}, {}});
    }
    made.isComplete = true;
    return made;
}

} // namespace

// QtTest runs the private slots as tests in the order they are declared, after initTestCase(). The
// _data slots are not tests of their own: each is called just before its partner, so renaming one
// of a pair without the other leaves the test without its rows.
class TestPaperCheckPanelModel : public QObject {
    Q_OBJECT

private slots:
    // Expected strings such as "1,250 words" group digits with a comma. Without a pinned locale
    // they would depend on the settings of the machine that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void bareCheckShowsOnlyBeforeYouSubmit()
    {
        PaperCheckPanelModel model;
        // The submission part stays visible with nothing to report and reads "clear", while the
        // other parts need data before they appear.
        QCOMPARE(model.visibleParts(), std::vector<Part>{Part::submission});
        QCOMPARE(model.summary(Part::submission), QStringLiteral("clear"));
        QCOMPARE(PaperCheckPanelModel::noIssuesText(),
                 QStringLiteral("No placeholders, numbering gaps, or note mismatches found."));
    }

    void summaries()
    {
        PaperCheck::Result check;
        // A section that was not found does not count as outside its budget, so this pair still
        // sums up as "all within".
        check.budgets = {budgetStatus(PanelStatus::notFound, 0, {}, {}), budgetStatus(PanelStatus::within, 10, 1, 20)};
        check.submissionIssues.resize(3);
        check.noteFlags.resize(2);
        // One support entry without unsupported paragraphs: the part is visible, but it has no
        // summary at all rather than an empty or zero one.
        check.support = {{QStringLiteral("Opening"), 0, {}, {}}};
        PaperCheckPanelModel model;
        QSignalSpy changed(&model, &PaperCheckPanelModel::checkChanged);
        model.setCheck(check);
        model.setCheck(check);
        // The second call passes an equal result and must stay silent, so views are not told to
        // rebuild for nothing.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.visibleParts(),
                 (std::vector<Part>{Part::budgets, Part::submission, Part::notes, Part::support}));
        QCOMPARE(model.summary(Part::budgets), QStringLiteral("all within"));
        QCOMPARE(model.summary(Part::submission), QStringLiteral("3 to look at"));
        QCOMPARE(model.summary(Part::notes), QStringLiteral("2 to look at"));
        QCOMPARE(model.summary(Part::support), std::nullopt);
        // Of the four budgets now present, one under and one over make "2 outside"; the not found
        // one is still left out of the count.
        check.budgets.push_back(budgetStatus(PanelStatus::under, 1, 10, 20, -9));
        check.budgets.push_back(budgetStatus(PanelStatus::over, 30, 10, 20, 10));
        // The support summary counts paragraphs, not entries: a single entry with two unsupported
        // paragraphs gives 2.
        check.support.front().unsupported = {{1, 90, {}}, {2, 95, {}}};
        model.setCheck(check);
        QCOMPARE(model.summary(Part::budgets), QStringLiteral("2 outside"));
        QCOMPARE(model.summary(Part::support), QStringLiteral("2 long ¶ without a note"));
    }

    // Covers how the presence of an audit, its rows and the running flag decide visibility, the
    // pending state and the summary. Column names and types must match the QFETCH lines of
    // requirementsPart(), which are resolved at run time and not by the compiler.
    void requirementsPart_data()
    {
        QTest::addColumn<std::optional<RequirementsAudit>>("audit");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<std::optional<QString>>("summary");
        const std::optional<QString> none;
        // R0 and R1 are met and R2 is thin, which leaves seven of the ten without a verdict.
        const auto three = audit(10, {Verdict::met, Verdict::met, Verdict::thin});
        QTest::newRow("no audit, none running")
            << std::optional<RequirementsAudit>() << false << false << false << none;
        // Pending means running with no audit yet. As soon as an audit exists, even a partial one,
        // the rows take over and pending is false.
        QTest::newRow("first audit on its way")
            << std::optional<RequirementsAudit>() << true << true << true << std::optional(QStringLiteral("checking…"));
        QTest::newRow("streaming, 3 of 10")
            << std::optional(three) << true << true << false << std::optional(QStringLiteral("3 of 10 checked"));
        // Once the run stops, progress gives way to the tally. The seven requirements without a
        // verdict are not counted as missing, because that word is kept for an actual missing
        // verdict.
        QTest::newRow("ended after 3 of 10") << std::optional(three) << false << true << false
                                             << std::optional(QStringLiteral("2 met · 1 thin · 0 missing"));
        // The tally does not wait for the run to end: with 2 of 2 verdicts in, there is no
        // progress left to report.
        QTest::newRow("every row in while streaming")
            << std::optional(audit(2, {Verdict::missing, Verdict::met})) << true << true << false
            << std::optional(QStringLiteral("1 met · 0 thin · 1 missing"));
        // An audit with no requirements hides the part even during a run, yet the summary still
        // answers with zeros, so a summary alone does not tell whether a part is shown.
        QTest::newRow("audit without requirements") << std::optional(audit(0, {})) << true << false << false
                                                    << std::optional(QStringLiteral("0 met · 0 thin · 0 missing"));
    }

    void requirementsPart()
    {
        // This local hides the audit() builder for the rest of the function, so fixtures have to
        // be built in the _data slot.
        QFETCH(std::optional<RequirementsAudit>, audit);
        QFETCH(bool, inProgress);
        QFETCH(bool, shown);
        QFETCH(bool, pending);
        QFETCH(std::optional<QString>, summary);
        PaperCheckPanelModel model;
        model.setAudit(audit);
        model.setAuditInProgress(inProgress);
        const auto parts = model.visibleParts();
        QCOMPARE(std::ranges::find(parts, Part::requirements) != parts.end(), shown);
        QCOMPARE(model.requirementsPending(), pending);
        QCOMPARE(model.summary(Part::requirements), summary);
        // Holds for each row of the table, including those where the part is hidden: the header
        // name follows the collapsed state and not the audit.
        QCOMPARE(model.headerAccessibleName(Part::requirements), QStringLiteral("Requirements, expanded"));
    }

    // A chain of n steps has n - 1 pairs to judge, and the summary switches between progress and
    // tally as it does for requirements.
    void chainPart_data()
    {
        QTest::addColumn<RequirementsAudit>("audit");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("summary");
        const QStringList four{QStringLiteral("Claim"), QStringLiteral("Evidence"), QStringLiteral("Analysis"),
                               QStringLiteral("Recommendation")};
        // Three pairs for four steps. The explicit link appears in neither number of the tally, so
        // one of each status reads "1 inferred · 1 missing".
        const auto judged = chained(four, {LinkStatus::explicit_, LinkStatus::inferred, LinkStatus::missing});
        // A single step has no pair to link, so the part is hidden although its summary still
        // returns zeros.
        QTest::newRow("one step") << chained({QStringLiteral("Claim")}, {}) << false << false
                                  << QStringLiteral("0 inferred · 0 missing");
        QTest::newRow("three links judged") << judged << false << true << QStringLiteral("1 inferred · 1 missing");
        // The empty entry leaves the middle pair without a link, so two of three pairs have an
        // answer and the running audit shows progress.
        QTest::newRow("two of three while streaming")
            << chained(four, {LinkStatus::inferred, std::nullopt, LinkStatus::explicit_}) << true << true
            << QStringLiteral("2 of 3 links");
        // Pairs that never got a link are not tallied as missing; only links with that status are,
        // hence 0 here with all three pairs open.
        QTest::newRow("run ended without links")
            << chained(four, {}) << false << true << QStringLiteral("0 inferred · 0 missing");
        auto spaced = chained({QStringLiteral("Claim"), QStringLiteral("Evidence")}, {});
        // The ends of this link differ from the step names in case and in surrounding spaces and a
        // tab. It must still answer the one pair, which is why the tally shows although the run is
        // in progress.
        spaced.links.push_back({QStringLiteral(" claim\t"), QStringLiteral("EVIDENCE "), LinkStatus::missing, {}, {}});
        QTest::newRow("link matched without case or spaces")
            << spaced << true << true << QStringLiteral("0 inferred · 1 missing");
    }

    void chainPart()
    {
        QFETCH(RequirementsAudit, audit);
        QFETCH(bool, inProgress);
        QFETCH(bool, shown);
        QFETCH(QString, summary);
        PaperCheckPanelModel model;
        model.setAudit(audit);
        model.setAuditInProgress(inProgress);
        const auto parts = model.visibleParts();
        QCOMPARE(std::ranges::find(parts, Part::chain) != parts.end(), shown);
        QCOMPARE(model.summary(Part::chain), std::optional(summary));
    }

    // Pins the precedence of the closing line: a running audit suppresses it, then a failure wins,
    // then an incomplete audit counts as cut off, and otherwise there is none.
    void closingLine_data()
    {
        QTest::addColumn<std::optional<RequirementsAudit>>("audit");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<std::optional<QString>>("failure");
        QTest::addColumn<std::optional<ClosingKind>>("kind");
        const std::optional<QString> noFailure;
        const std::optional<QString> failed(QStringLiteral("The audit could not reach the model."));
        // One verdict of three and not marked complete, the state a run leaves behind when it
        // stops early.
        auto cut = audit(3, {Verdict::met});
        cut.isComplete = false;
        QTest::newRow("nothing") << std::optional<RequirementsAudit>() << false << noFailure
                                 << std::optional<ClosingKind>();
        QTest::newRow("complete audit") << std::optional(audit(1, {Verdict::met})) << false << noFailure
                                        << std::optional<ClosingKind>();
        QTest::newRow("failure") << std::optional<RequirementsAudit>() << false << failed
                                 << std::optional(ClosingKind::failure);
        // A failure that is still set stays hidden while a run is in progress, so an old message
        // does not stand beside new results.
        QTest::newRow("failure while another runs")
            << std::optional<RequirementsAudit>() << true << failed << std::optional<ClosingKind>();
        QTest::newRow("cut off") << std::optional(cut) << false << noFailure << std::optional(ClosingKind::cutOff);
        QTest::newRow("cut off while running")
            << std::optional(cut) << true << noFailure << std::optional<ClosingKind>();
        // Both reasons apply here, and the failure text is the one to show.
        QTest::newRow("failure before cut off")
            << std::optional(cut) << false << failed << std::optional(ClosingKind::failure);
    }

    void closingLine()
    {
        QFETCH(std::optional<RequirementsAudit>, audit);
        QFETCH(bool, inProgress);
        QFETCH(std::optional<QString>, failure);
        QFETCH(std::optional<ClosingKind>, kind);
        PaperCheckPanelModel model;
        model.setAudit(audit);
        model.setAuditInProgress(inProgress);
        model.setAuditFailure(failure);
        const auto closing = model.closingLine();
        // QCOMPARE returns from the test on a mismatch. Past this line `closing` is therefore set
        // whenever `kind` is, and the dereferences below rely on that.
        QCOMPARE(closing ? std::optional(closing->kind) : std::nullopt, kind);
        if (kind == ClosingKind::failure)
            QCOMPARE(closing->text, *failure);
        if (kind == ClosingKind::cutOff)
            QCOMPARE(closing->text,
                     QStringLiteral("The audit was cut off before every row came back. Run the "
                                    "reading again to finish it."));
    }

    // The three audit setters share one signal. Each is called twice with the same value, so six
    // calls must give three emissions.
    void auditInputsNotifyOnChange()
    {
        PaperCheckPanelModel model;
        QSignalSpy changed(&model, &PaperCheckPanelModel::auditChanged);
        model.setAudit(audit(2, {}));
        // A separately built audit with the same content: the model has to compare by value to see
        // that nothing changed.
        model.setAudit(audit(2, {}));
        model.setAuditInProgress(true);
        model.setAuditInProgress(true);
        model.setAuditFailure(QStringLiteral("Failed."));
        model.setAuditFailure(QStringLiteral("Failed."));
        QCOMPARE(changed.count(), 3);
        // Two steps are the fewest that make the chain part visible; chained() sets no
        // requirements, so they are borrowed from audit() on the next line.
        auto full = chained({QStringLiteral("A"), QStringLiteral("B")}, {LinkStatus::explicit_});
        full.requirements = audit(1, {}).requirements;
        model.setAudit(full);
        PaperCheck::Result check;
        // Default entries are enough, since visibility depends on the lists being filled and not
        // on what the entries say.
        check.budgets.resize(1);
        check.noteFlags.resize(1);
        check.support.resize(1);
        model.setCheck(check);
        // The order of parts is fixed. The audit was set before the check, yet budgets still come
        // first and the chain stays between requirements and submission.
        QCOMPARE(model.visibleParts(),
                 (std::vector<Part>{Part::budgets, Part::requirements, Part::chain, Part::submission, Part::notes,
                                    Part::support}));
        QCOMPARE(PaperCheckPanelModel::title(Part::chain), QStringLiteral("Traceability chain"));
        QCOMPARE(PaperCheckPanelModel::pendingText(), QStringLiteral("Checking the paper against the brief…"));
    }

    // Feeds growing audits to a running model, as streaming would. The result is the set of ids
    // whose verdict is new or different compared with the audit set just before.
    void arrivedVerdicts()
    {
        PaperCheckPanelModel model;
        model.setAuditInProgress(true);
        model.setAudit(audit(3, {}));
        QVERIFY(model.arrivedVerdicts().isEmpty());
        model.setAudit(audit(3, {Verdict::met}));
        QCOMPARE(model.arrivedVerdicts(), QSet<QString>{QStringLiteral("R0")});
        // R0 keeps its verdict and drops out of the set, which is replaced on each new audit and
        // does not accumulate.
        model.setAudit(audit(3, {Verdict::met, Verdict::thin}));
        QCOMPARE(model.arrivedVerdicts(), QSet<QString>{QStringLiteral("R1")});
        // A repeated verdict that changes fades in again.
        model.setAudit(audit(3, {Verdict::missing, Verdict::thin}));
        QCOMPARE(model.arrivedVerdicts(), QSet<QString>{QStringLiteral("R0")});
        // Ending the run empties the set, so nothing is left to fade in afterwards.
        model.setAuditInProgress(false);
        QVERIFY(model.arrivedVerdicts().isEmpty());
    }

    // The total in the note is the audited requirements plus the skipped ones: 60 + 1 = 61, and 2
    // + 1,234 = 1,236. An absent count and a count of zero both give no note.
    void skippedRequirementsNote_data()
    {
        QTest::addColumn<int>("checked");
        QTest::addColumn<std::optional<qint64>>("skipped");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::newRow("absent") << 60 << std::optional<qint64>() << std::optional<QString>();
        QTest::newRow("none skipped") << 60 << std::optional<qint64>(0) << std::optional<QString>();
        QTest::newRow("one skipped") << 60 << std::optional<qint64>(1)
                                     << std::optional(QStringLiteral(
                                            "The brief lists 61 requirements. This audit checks the 60 self-check "
                                            "and governing ones and skips 1 others."));
        QTest::newRow("grouped") << 2 << std::optional<qint64>(1234)
                                 << std::optional(QStringLiteral(
                                        "The brief lists 1,236 requirements. This audit checks the 2 self-check "
                                        "and governing ones and skips 1,234 others."));
    }

    void skippedRequirementsNote()
    {
        QFETCH(int, checked);
        QFETCH(std::optional<qint64>, skipped);
        QFETCH(std::optional<QString>, note);
        auto made = audit(checked, {});
        // The skipped count is carried separately from the requirements list, whose length
        // supplies the checked number.
        made.skippedRequirementCount = skipped;
        QCOMPARE(AuditRowText::skippedRequirementsNote(made), note);
    }

    void statusMarks_data()
    {
        QTest::addColumn<std::optional<Verdict>>("status");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<AuditRowText::MarkGlyph>("glyph");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("name");
        // Shared by the two marks without a verdict, which differ in glyph and name but not in
        // colour.
        const QColor quiet = withOpacity(QColor(138, 148, 148), 0.7);
        using Glyph = AuditRowText::MarkGlyph;
        // Pending is true here on purpose: a verdict that has arrived outranks the flag, so the
        // mark is not "checking".
        QTest::newRow("met") << std::optional(Verdict::met) << true << Glyph::checkmarkCircleFill << QColor(54, 87, 80)
                             << QStringLiteral("met");
        QTest::newRow("thin") << std::optional(Verdict::thin) << false << Glyph::circleLeftHalfFilled
                              << QColor(201, 124, 68) << QStringLiteral("thin");
        QTest::newRow("missing") << std::optional(Verdict::missing) << false << Glyph::circleDashed
                                 << QColor(138, 79, 31) << QStringLiteral("missing");
        // Without a verdict the flag decides: still awaited while pending, and "not returned" in
        // the next row once it is not.
        QTest::newRow("awaited") << std::optional<Verdict>() << true << Glyph::ellipsisCircle << quiet
                                 << QStringLiteral("checking");
        QTest::newRow("not returned") << std::optional<Verdict>() << false << Glyph::circle << quiet
                                      << QStringLiteral("not returned");
    }

    void statusMarks()
    {
        QFETCH(std::optional<Verdict>, status);
        QFETCH(bool, pending);
        QFETCH(AuditRowText::MarkGlyph, glyph);
        QFETCH(QColor, color);
        QFETCH(QString, name);
        QCOMPARE(AuditRowText::statusMark(status, pending), (AuditRowText::StatusMark{glyph, color, name}));
    }

    // Dash lengths are listed in points, dash first and then gap; an empty list stands for a solid
    // line.
    void connectorPens_data()
    {
        QTest::addColumn<std::optional<LinkStatus>>("status");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<std::vector<double>>("dashes");
        QTest::addColumn<QString>("words");
        QTest::newRow("explicit") << std::optional(LinkStatus::explicit_) << QColor(54, 87, 80) << std::vector<double>{}
                                  << QStringLiteral("explicit");
        QTest::newRow("inferred") << std::optional(LinkStatus::inferred) << QColor(217, 164, 116)
                                  << std::vector<double>{4, 3} << QStringLiteral("inferred");
        QTest::newRow("missing") << std::optional(LinkStatus::missing) << QColor(138, 79, 31)
                                 << std::vector<double>{1, 4} << QStringLiteral("missing");
        QTest::newRow("no link") << std::optional<LinkStatus>() << QColor(221, 216, 206) << std::vector<double>{2, 3}
                                 << QStringLiteral("not returned");
    }

    void connectorPens()
    {
        QFETCH(std::optional<LinkStatus>, status);
        QFETCH(QColor, color);
        QFETCH(std::vector<double>, dashes);
        QFETCH(QString, words);
        std::optional<RequirementsAudit::Link> link;
        if (status)
            link = RequirementsAudit::Link{QStringLiteral("a"), QStringLiteral("b"), *status, {}, {}};
        // A null pointer is how a pair without a link is passed. The end names of a real link play
        // no part in the expected pen.
        const QPen pen = AuditRowText::connectorPen(link ? &*link : nullptr);
        QCOMPARE(pen.color(), color);
        QCOMPARE(pen.widthF(), 1.5);
        // Qt's defaults are a square cap, a bevel join and a miter limit of 2, so these values
        // have to be set explicitly. A square cap would add half the pen width to both ends of a
        // dash and turn 1 point into 2.5.
        QCOMPARE(pen.capStyle(), Qt::FlatCap);
        QCOMPARE(pen.joinStyle(), Qt::MiterJoin);
        QCOMPARE(pen.miterLimit(), 10.0);
        QCOMPARE(pen.dashOffset(), 0.0);
        // QPen stores dashes in multiples of the pen width, so 4 points at a width of 1.5 are held
        // as about 2.667. Converting back can leave a rounding error, hence the fuzzy comparison
        // below.
        const std::vector<double> drawn = AuditRowText::dashesInPoints(pen);
        // The sizes must agree before the loop, which indexes both lists by the length of `drawn`.
        QCOMPARE(drawn.size(), dashes.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            QVERIFY(qFuzzyCompare(drawn[i], dashes[i]));
        QCOMPARE(link ? AuditRowText::linkWord(*status) : AuditRowText::missingLinkText(false), words);
        QCOMPARE(AuditRowText::missingLinkText(true), QStringLiteral("checking…"));
    }

    void chipParagraphs()
    {
        QCOMPARE(AuditRowText::chipParagraphs({}), std::vector<int>{});
        // At most four chips are offered, taken from the front in the order given and not sorted:
        // seven numbers come in and 9, 0, 4, 2 remain.
        QCOMPARE(AuditRowText::chipParagraphs({9, 0, 4, 2, 7, 1, 3}), (std::vector<int>{9, 0, 4, 2}));
        // A number no paper can reach is not offered, so no chip jumps to a wrapped one.
        QCOMPARE(AuditRowText::chipParagraphs({4294967297, 5, -1, 6}), (std::vector<int>{5, 6}));
    }

    // Parts start expanded, and each toggle flips the state and emits once. No check is set here,
    // so the state is kept even for a part that is not visible.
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
        // The noun stays plural for a count of one.
        QCOMPARE(PaperCheckRowText::countText(1), QStringLiteral("1 words"));
        QCOMPARE(PaperCheckRowText::limitText(1500), QStringLiteral("of 1,500"));
        // The limit itself is still allowed: 1,500 of 1,500 leaves 0 in the normal colour, and the
        // first word beyond it changes both text and colour.
        QCOMPARE(PaperCheckRowText::remainderText(1500, 1500), QStringLiteral("0 left"));
        QCOMPARE(PaperCheckRowText::remainderColor(1500, 1500), Palette::accent());
        QCOMPARE(PaperCheckRowText::remainderText(1501, 1500), QStringLiteral("1 over"));
        QCOMPARE(PaperCheckRowText::remainderColor(1501, 1500), Palette::ochreDeep());
    }

    void budgetLabelsAndTones()
    {
        QCOMPARE(PaperCheckRowText::budgetLabel(budgetStatus(PanelStatus::within, 0, {}, {})),
                 QStringLiteral("within"));
        // The near edge flag changes only the wording and the tone; the status is still within.
        QCOMPARE(PaperCheckRowText::budgetLabel(budgetStatus(PanelStatus::within, 0, {}, {}, 0, true)),
                 QStringLiteral("at the line"));
        // The sign of the delta is not printed, because the word after the number already gives
        // the direction.
        QCOMPARE(PaperCheckRowText::budgetLabel(budgetStatus(PanelStatus::under, 0, {}, {}, -120)),
                 QStringLiteral("120 under"));
        QCOMPARE(PaperCheckRowText::budgetLabel(budgetStatus(PanelStatus::over, 0, {}, {}, 1040)),
                 QStringLiteral("1,040 over"));
        QCOMPARE(PaperCheckRowText::budgetLabel(budgetStatus(PanelStatus::notFound, 0, {}, {})),
                 QStringLiteral("not found"));
        // The delta is left at 0 here, so the tone has to come from the status.
        QCOMPARE(PaperCheckRowText::budgetTone(budgetStatus(PanelStatus::under, 0, {}, {})), QColor(54, 78, 87));
        QCOMPARE(PaperCheckRowText::budgetTone(budgetStatus(PanelStatus::within, 0, {}, {}, 0, true)),
                 QColor(217, 164, 116));
        QCOMPARE(PaperCheckRowText::budgetTone(budgetStatus(PanelStatus::notFound, 0, {}, {})), QColor(138, 148, 148));
    }

    void budgetDetail()
    {
        // The bounds 360 and 660 are the budget's 400 and 600 widened by 10 percent. The detail
        // line must print the budget's own range, with "~" for an approximate one, and not these
        // bounds.
        auto st = budgetStatus(PanelStatus::within, 420, 360, 660);
        st.budget.title = QStringLiteral("Methods");
        st.budget.minWords = 400;
        st.budget.maxWords = 600;
        st.budget.approximate = true;
        st.matchedTitle = QStringLiteral("2. Method and data");
        QCOMPARE(PaperCheckRowText::budgetDetail(st), QStringLiteral("420 words · budget ~400–600"));
        // A heading this far from the budget title "Methods" is named so the writer can see which
        // section was counted; the closer "2. Method and data" above was left out.
        st.matchedTitle = QStringLiteral("4. Procedure");
        QCOMPARE(PaperCheckRowText::budgetDetail(st), QStringLiteral("420 words in 4. Procedure · budget ~400–600"));
    }

    void budgetBars()
    {
        // With no upper bound the scale ends at 115, which is 1.15 times the lower bound of 100,
        // so the band starts at 100 / 115 * 230 = 200 and runs to the right end. There is no
        // marker, and zero words still draw a fill 2 wide.
        const auto noUpper = PaperCheckRowText::budgetBar(budgetStatus(PanelStatus::within, 0, 100, {}), 230, 8);
        QVERIFY(!noUpper.marker);
        QCOMPARE(noUpper.fill.width(), 2.0);
        QCOMPARE(noUpper.fill.height(), 4.0);
        QCOMPARE(noUpper.band.left(), 100 / 115.0 * 230);
        QVERIFY(qAbs(noUpper.band.right() - 230) < 2.1);
        // Here the 200 words exceed both bounds and set the scale: 200 * 1.15 = 230. On a bar 230
        // wide one word is one unit, so the marker sits at 150 and the fill is 200 wide, past the
        // marker.
        const auto bounded = PaperCheckRowText::budgetBar(budgetStatus(PanelStatus::over, 200, 100, 150), 230, 8);
        QCOMPARE(*bounded.marker, 150 / 230.0 * 230);
        QCOMPARE(bounded.fill.width(), 200 / 230.0 * 230);
    }

    void rowTexts()
    {
        QCOMPARE(PaperCheckRowText::notesLabel({}), QStringLiteral("no notes"));
        QCOMPARE(PaperCheckRowText::notesLabel({QStringLiteral("1")}), QStringLiteral("1 note"));
        QCOMPARE(PaperCheckRowText::notesLabel({QStringLiteral("1"), QStringLiteral("2")}), QStringLiteral("2 notes"));
        // The writer counts paragraphs from 1.
        QCOMPARE(PaperCheckRowText::paragraphSign(0), QStringLiteral("¶1"));
        QCOMPARE(PaperCheckRowText::chipAccessibleName(0), QStringLiteral("Go to paragraph 1"));
        // The paragraph number 12 is not part of this text, and the count is printed without a
        // digit separator, unlike in countText().
        QCOMPARE(PaperCheckRowText::unsupportedText({12, 1200, QStringLiteral("We")}),
                 QStringLiteral("1200 words, no note · We"));
    }

    void outlineModel()
    {
        OutlineNavigatorModel model;
        QSignalSpy rows(&model, &OutlineNavigatorModel::rowsChanged);
        QSignalSpy current(&model, &OutlineNavigatorModel::currentRowChanged);
        // Blank lines separate five paragraphs counted from 0: the lead, the Aims heading at 1,
        // its text, the Methods heading at 3 and its text at 4. The lead has a row of its own, so
        // Aims is row 1 and Methods row 2.
        const PaperOutline outline(QStringLiteral("Lead.\n\n## 1. Aims\n\nText.\n\n## 2. Methods\n\nMore."));
        model.setSections(PaperCheck::outlineEntries(outline), {});
        model.setSections(PaperCheck::outlineEntries(outline), {});
        QCOMPARE(rows.count(), 1);
        // Paragraph 4 is body text, and the row of the section that contains it becomes current.
        // Setting it again must not emit a second time.
        model.setActiveParagraph(4);
        QCOMPARE(model.currentTitle(), QStringLiteral("2. Methods"));
        model.setActiveParagraph(4);
        QCOMPARE(current.count(), 1);
        // The one word is "More."; the words of the heading are not counted.
        QCOMPARE(model.accessibleName(model.rows()[2]), QStringLiteral("2. Methods, 1 word, current"));
        QSignalSpy selected(&model, &OutlineNavigatorModel::paragraphSelected);
        model.selectRow(model.rows()[1]);
        // Selecting a row reports the paragraph of its heading, which is 1 for Aims, and not the
        // first paragraph of its text.
        QCOMPARE(selected.takeFirst().at(0).toInt(), 1);
    }
};

// Runs without a GUI application, which is enough because QColor and QPen are plain values here
// and nothing is painted. The moc file has to be included below because the Q_OBJECT class is
// defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPaperCheckPanelModel)
#include "tst_paper_check_panel_model.moc"
