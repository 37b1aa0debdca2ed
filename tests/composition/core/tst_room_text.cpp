/*
 * Checks the wording and on/off states shown around the editor: the draft menu, the paper check
 * and AI tells pills, the outline title, header labels and the bars of the editor pane. Most tests
 * fill a plain value, pass it to a free function and compare the answer with literal text, so they
 * need no window. Two tests go through a view model taken from CompositionFixture, to show that
 * real state reaches those functions. The helpers at the top build inputs and flatten results into
 * strings, so a failed comparison prints something readable. Each test builds its own data, and
 * the only shared state is the default locale set before the first one.
 */
#include "CompositionFixture.h"

#include "composition/core/AITellsPillModel.h"
#include "composition/core/DraftActionsMenu.h"
#include "composition/core/EditorHeaderText.h"
#include "composition/core/EditorPaneLayout.h"
#include "composition/core/HeaderPillText.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Status = PaperCheck::BudgetStatus::Status;

// Builds a check result from counts alone. A `limit` of nullopt stands for a result with no limit
// of its own, `budgets` yields one section per status, and `issues` adds that many
// default-constructed entries, because the tests depend on their number and not their content.
PaperCheck::Result check(qint64 count, std::optional<qint64> limit, QList<Status> budgets, int issues = 0)
{
    PaperCheck::Result result;
    result.wordCount = {count, limit};
    for (Status status : budgets) {
        PaperCheck::BudgetStatus budget;
        budget.status = status;
        result.budgets.push_back(budget);
    }
    for (int i = 0; i < issues; ++i)
        result.submissionIssues.push_back(PaperCheck::SubmissionIssue{});
    return result;
}

// "text|w" for a warning segment.
QStringList faces(const QList<HeaderPillSegment> &segments)
{
    // Folding the warning flag into the text lets one list comparison check wording, order and
    // warnings together.
    QStringList out;
    for (const HeaderPillSegment &segment : segments)
        out.append(segment.text + (segment.isWarning ? QStringLiteral("|w") : QString()));
    return out;
}

// The defaults suit the tests that only count or group hits by category and authorship. The
// highlight test passes its own paragraph and offset. Of the lexicon entry only the category is
// filled.
AITells::Hit hit(const QString &category, AITells::Authorship author, qint64 paragraph = 0, qint64 offset = 0,
                 const QString &matched = QStringLiteral("delve"))
{
    AITells::Hit hit;
    hit.paragraphIndex = paragraph;
    hit.offset = offset;
    hit.matched = matched;
    hit.sentence = QStringLiteral("We delve.");
    hit.entry.category = category;
    hit.authorship = author;
    return hit;
}

// A menu entry by title: "enabled|help".
QString entry(const QList<DraftActionsEntry> &menu, const QString &title)
{
    // The first entry with the title wins. A missing one gives "absent", which has no bar and so
    // can't be mistaken for a real entry, and the test fails on a comparison instead of a bad
    // access.
    for (const DraftActionsEntry &e : menu) {
        if (e.title == title)
            return (e.enabled ? QStringLiteral("on") : QStringLiteral("off")) + QLatin1Char('|') + e.help;
    }
    return QStringLiteral("absent");
}

QStringList titles(const QList<DraftActionsEntry> &menu)
{
    // Dividers become a dash, so the grouping of the menu is compared along with its order.
    QStringList out;
    for (const DraftActionsEntry &e : menu)
        out.append(e.kind == DraftActionsEntry::Kind::divider ? QStringLiteral("—") : e.title);
    return out;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills a table, and the
// slot of the same name without the suffix then runs once per row, so such pairs must be renamed
// together.
class TestRoomText : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. Expected strings such as "1,500 / 1,500" use US English
    // grouping, so the locale is fixed here instead of being left to the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void menuTable()
    {
        DraftActionsFacts blank;
        // The label alone adds no menu entry: the list below has no "Assignment…". The entry
        // appears further down, once isAcademicPaper is set too.
        blank.briefKindLabel = QStringLiteral("Assignment");
        QList<DraftActionsEntry> menu = draftActionsMenu(blank);
        QCOMPARE(
            titles(menu),
            (QStringList{QStringLiteral("Open a Word file…"), QStringLiteral("Export to Word…"), QStringLiteral("—"),
                         QStringLiteral("Save as version"), QStringLiteral("Start new version"), QStringLiteral("—"),
                         QStringLiteral("Re-draft from current Concept")}));
        QCOMPARE(entry(menu, QStringLiteral("Open a Word file…")),
                 QStringLiteral("on|Bring a .docx into this piece, with its headings, notes, and tables."));
        QCOMPARE(entry(menu, QStringLiteral("Export to Word…")),
                 QStringLiteral("off|Save this piece as a Word file, with its headings, notes, and tables."));
        // Nothing follows the bar: the entry is off without an explanation, unlike the refusal
        // case in the next test, which gives a reason.
        QCOMPARE(entry(menu, QStringLiteral("Save as version")), QStringLiteral("off|"));

        // An imported academic paper with text, while a draft is generated.
        DraftActionsFacts busy;
        busy.busy = true;
        busy.bufferBlank = false;
        busy.importedSourceFilename = QStringLiteral("Thesis.docx");
        busy.canUpdateFromWord = true;
        busy.isAcademicPaper = true;
        busy.briefKindLabel = QStringLiteral("Rubric");
        // Both permissions are granted, so the entries found off below are off because of the
        // other facts set here.
        busy.canSaveVersion = true;
        busy.canReDraftFromConcept = true;
        busy.reDraftUnavailableReason = QStringLiteral("Re-draft is off while Scrivet is writing or a review is open.");
        menu = draftActionsMenu(busy);
        // Only the first four titles are compared. The imported file brings in "Update from Word
        // file…" and the academic paper brings in "Rubric…", which is the brief label plus an
        // ellipsis.
        QCOMPARE(titles(menu).mid(0, 4),
                 (QStringList{QStringLiteral("Open a Word file…"), QStringLiteral("Update from Word file…"),
                              QStringLiteral("Export to Word…"), QStringLiteral("Rubric…")}));
        // The help differs from the blank draft's: once there is text, opening a file starts a new
        // piece instead of filling this one.
        QCOMPARE(entry(menu, QStringLiteral("Open a Word file…")),
                 QStringLiteral("off|Start a new piece from a .docx. This piece stays as it is."));
        QVERIFY(entry(menu, QStringLiteral("Update from Word file…")).startsWith(QStringLiteral("off|")));
        // Being busy doesn't switch off the whole menu. Export and the rubric stay on while
        // opening, updating, versioning and re-drafting are off.
        QCOMPARE(entry(menu, QStringLiteral("Export to Word…")),
                 QStringLiteral("on|Save a copy of Thesis.docx with your changes. The original stays as it is."));
        QCOMPARE(entry(menu, QStringLiteral("Rubric…")), QStringLiteral("on|"));
        QVERIFY(entry(menu, QStringLiteral("Start new version")).startsWith(QStringLiteral("off|")));
        QVERIFY(entry(menu, QStringLiteral("Re-draft from current Concept")).startsWith(QStringLiteral("off|")));
        // The reason for the missing re-draft is the last entry, of kind note, with the reason
        // itself as its title.
        QCOMPARE(menu.last().kind, DraftActionsEntry::Kind::note);
        QCOMPARE(menu.last().title, *busy.reDraftUnavailableReason);
        QVERIFY(!sendToCritiqueState(busy).enabled);

        // A missing file name reads "the original".
        busy.importedSourceFilename = QString();
        // Everything else in the facts is unchanged, so an empty name alters only the wording and
        // doesn't bring back the help of a piece that was never imported.
        QCOMPARE(entry(draftActionsMenu(busy), QStringLiteral("Export to Word…")),
                 QStringLiteral("on|Save a copy of the original with your changes. The original stays as it is."));
    }

    // A standing refusal stops the actions that would act on stale text.
    void refusalDisablesTheVersionActions()
    {
        // Starts from facts under which saving and sending are both allowed, so that the refusal
        // set later is the single difference between the two halves.
        DraftActionsFacts facts;
        facts.bufferBlank = false;
        facts.canSaveVersion = true;
        facts.canReDraftFromConcept = true;
        QCOMPARE(entry(draftActionsMenu(facts), QStringLiteral("Save as version")), QStringLiteral("on|"));
        QVERIFY(sendToCritiqueState(facts).enabled);
        QCOMPARE(sendToCritiqueState(facts).toolTip, QStringLiteral("Run a formal critique pass on the current draft"));

        facts.standingRefusal = true;
        const QList<DraftActionsEntry> menu = draftActionsMenu(facts);
        QCOMPARE(entry(menu, QStringLiteral("Save as version")), QStringLiteral("off|Resolve the unsaved edit first"));
        QCOMPARE(entry(menu, QStringLiteral("Start new version")),
                 QStringLiteral("off|Resolve the unsaved edit first"));
        QVERIFY(!sendToCritiqueState(facts).enabled);
        QCOMPARE(sendToCritiqueState(facts).toolTip, QStringLiteral("Resolve the unsaved edit first"));
        // Export stays on during a refusal; the version actions and sending to critique are what
        // it blocks.
        QVERIFY(entry(menu, QStringLiteral("Export to Word…")).startsWith(QStringLiteral("on|")));
    }

    // The facts read from a view model whose commit was refused.
    void refusalFromTheViewModel()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        QStringList paragraphs;
        // 1001 paragraphs joined by blank lines make a buffer that the commit refuses. The
        // commitError() check below confirms this first, so if the buffer were ever accepted the
        // test would stop there and not at the wording.
        for (int i = 0; i < 1001; ++i)
            paragraphs.append(QStringLiteral("Line %1.").arg(i));
        f.type(paragraphs.join(QStringLiteral("\n\n")));
        model.commitEditorBuffer();
        QVERIFY(model.commitError());
        const DraftActionsFacts facts = DraftActionsFacts::of(model, f.piece);
        QVERIFY(facts.standingRefusal);
        QCOMPARE(sendToCritiqueState(facts).toolTip, resolveUnsavedEditFirst());
        // The facts can be read in two ways, with the piece or from the model alone. Both must
        // carry the refusal, or the menu and the send action would disagree.
        QCOMPARE(sendToCritiqueState(DraftActionsFacts::forSending(model)).toolTip, resolveUnsavedEditFirst());
        QVERIFY(!sendToCritiqueState(DraftActionsFacts::forSending(model)).enabled);
    }

    // `result` is nullopt when no check exists, and `fallback` then supplies the word count.
    // `limit` is used when there is no result or the result has no limit of its own. `tipStart`
    // holds only the beginning of the tooltip.
    void paperCheckPill_data()
    {
        QTest::addColumn<std::optional<PaperCheck::Result>>("result");
        QTest::addColumn<qint64>("fallback");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<QStringList>("segments");
        QTest::addColumn<QString>("tipStart");
        using R = std::optional<PaperCheck::Result>;
        QTest::newRow("blank draft, limit") << R() << qint64(0) << std::optional<qint64>(1500)
                                            << QStringList{"0 / 1,500"} << "1,500 words to the limit.";
        // Without a limit the segment is a worded count instead of a fraction, and 1 takes the
        // singular.
        QTest::newRow("blank draft, no limit") << R() << qint64(1) << std::optional<qint64>() << QStringList{"1 word"}
                                               << "No word limit set. Add one in the brief.";
        // Reaching the limit is still within it: 1500 of 1500 leaves 0 words and no warning, while
        // 1501 in the next row gets one.
        QTest::newRow("at the limit") << R(check(1500, 1500, {})) << qint64(0) << std::optional<qint64>()
                                      << QStringList{"1,500 / 1,500"} << "0 words to the limit.";
        QTest::newRow("one over") << R(check(1501, 1500, {})) << qint64(0) << std::optional<qint64>()
                                  << QStringList{"1,501 / 1,500|w"} << "1 words over the limit.";
        // 1620 - 1500 = 120 words over, so the count carries the warning and "1 outside" stays
        // plain although that section is over its budget.
        QTest::newRow("over and a budget over")
            << R(check(1620, 1500, {Status::over, Status::within})) << qint64(0) << std::optional<qint64>()
            << QStringList{"1,620 / 1,500|w", "1 outside"}
            << "120 words over the limit. 1 section outside its word budget.";
        // Over and under both count as outside, which makes 2. The total is below the limit, so
        // the warning moves to this segment because one section is over.
        QTest::newRow("under, a budget over")
            << R(check(1400, 1500, {Status::over, Status::under})) << qint64(0) << std::optional<qint64>()
            << QStringList{"1,400 / 1,500", "2 outside|w"} << "100 words to the limit. 2 sections outside their";
        // A section that is merely under its budget counts as outside but raises no warning.
        QTest::newRow("only under") << R(check(1400, 1500, {Status::under})) << qint64(0) << std::optional<qint64>()
                                    << QStringList{"1,400 / 1,500", "1 outside"} << "100 words";
        // All three budgets are met, and that takes the second segment, so the 3 submission issues
        // aren't shown in the pill.
        QTest::newRow("budgets met over issues")
            << R(check(1480, 1500, {Status::within, Status::within, Status::within}, 3)) << qint64(0)
            << std::optional<qint64>() << QStringList{"1,480 / 1,500", "budgets met"} << "20 words to the limit.";
        // A section that wasn't found is neither outside nor met, so the second segment goes to
        // the 2 issues. The result has no limit, so the one from the column applies: 1000 - 900 =
        // 100 words left.
        QTest::newRow("not found, issues")
            << R(check(900, std::nullopt, {Status::notFound}, 2)) << qint64(0) << std::optional<qint64>(1000)
            << QStringList{"900 / 1,000", "2 to fix"} << "100 words to the limit.";
    }
    void paperCheckPill()
    {
        QFETCH(std::optional<PaperCheck::Result>, result);
        QFETCH(qint64, fallback);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(QStringList, segments);
        QFETCH(QString, tipStart);
        const PaperCheckPillSummary summary = PaperCheckPillSummary::of(result, fallback, limit);
        QCOMPARE(faces(summary.segments), segments);
        // Prints the whole tooltip on failure, since a bare startsWith() check would report only
        // false. The ending checked next is the same for every row.
        QVERIFY2(summary.toolTip.startsWith(tipStart), qPrintable(summary.toolTip));
        QVERIFY(summary.toolTip.endsWith(
            QStringLiteral("Click for the paper check: section budgets, submission checks, note form.")));
    }

    void headerPillPlainText()
    {
        // The scrivet:: prefix is needed because this slot has the same name and would hide the
        // free function. Segments are joined with " · ", the warning flag leaves no trace, and a
        // separator already inside a segment is kept.
        QCOMPARE(scrivet::headerPillPlainText({{QStringLiteral("a · b"), false}, {QStringLiteral("c"), true}}),
                 QStringLiteral("a · b · c"));
        QCOMPARE(scrivet::headerPillPlainText({}), QString());
    }

    // Length is counted in characters as a reader sees them. The accented row has 34 code units
    // but 33 characters, and it keeps the accented letter plus 30 others, 31 in all, before the
    // ellipsis.
    void outlineTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        const QString thirtyTwo = QStringLiteral("Methods and materials of the st1");
        // The rows below rest on this string being exactly 32 characters, the longest title shown
        // whole, so a change to it is caught here.
        QCOMPARE(thirtyTwo.size(), 32);
        QTest::newRow("32 characters") << thirtyTwo << thirtyTwo;
        // One character too many cuts the title to 31 plus the ellipsis, so the shown text is
        // again 32 characters.
        QTest::newRow("33 characters") << thirtyTwo + QLatin1Char('x') << thirtyTwo.left(31) + QChar(0x2026);
        QTest::newRow("empty") << QString() << QStringLiteral("Outline");
        // Thirty-three characters, one of them two code units.
        QTest::newRow("a cluster") << QStringLiteral("e\u0301") + QString(32, QLatin1Char('a'))
                                   << QStringLiteral("e\u0301") + QString(30, QLatin1Char('a')) + QChar(0x2026);
    }
    void outlineTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        OutlineNavigator::Row row;
        row.title = title;
        QCOMPARE(outlinePill::title(row), shown);
        // The accessible name keeps the full title even where the visible one is shortened.
        QCOMPARE(outlinePill::accessibleName(row), QStringLiteral("Outline. Current section: ") + title);
    }

    void outlineRows()
    {
        // No current row differs from a row with an empty title: the visible text is "Outline" for
        // both, but only here does the accessible name say "none".
        QCOMPARE(outlinePill::title(std::nullopt), QStringLiteral("Outline"));
        QCOMPARE(outlinePill::accessibleName(std::nullopt), QStringLiteral("Outline. Current section: none"));
        OutlineNavigator::Row plain;
        plain.title = QStringLiteral("Opening");
        // An academic paper whose check has not run shows no outline.
        QVERIFY(outlinePill::rows(std::nullopt, true, {plain}).empty());
        // Any other piece needs no check; the plain rows passed in are shown.
        QCOMPARE(outlinePill::rows(std::nullopt, false, {plain}).size(), size_t(1));
    }

    void headerTexts()
    {
        QCOMPARE(editorHeader::wordCountText(0), QStringLiteral("0 words"));
        QCOMPARE(editorHeader::wordCountText(1), QStringLiteral("1 word"));
        // The count has no thousands separator here, unlike the numbers in the paper check pill.
        QCOMPARE(editorHeader::wordCountText(1234), QStringLiteral("1234 words"));
        // An unknown kind isn't an error: it reads as "Application" and, in the next check, counts
        // as student work.
        QCOMPARE(editorHeader::kindOfWriting(QStringLiteral("noSuchKind")), QStringLiteral("Application"));
        QVERIFY(editorHeader::isStudentWork(QStringLiteral("noSuchKind")));
        QVERIFY(!editorHeader::isStudentWork(QStringLiteral("personalEssay")));
        QCOMPARE(editorHeader::makeItFinalTitle(true), QStringLiteral("Ready to submit"));
        QCOMPARE(editorHeader::versionLabel(12), QStringLiteral("v12"));
        // The time and the zone passed to the formatters are both UTC, so the day doesn't shift
        // with the zone of the machine.
        const QDateTime march3(QDate(2025, 3, 3), QTime(15, 0), QTimeZone::utc());
        // The badge is in capitals, month included, whereas the sentence from finalLine() keeps
        // "Mar". The flag switches between the two wordings.
        QCOMPARE(editorHeader::finalBadgeText(march3, false, QTimeZone::utc()), QStringLiteral("FINAL · MAR 3, 2025"));
        QCOMPARE(editorHeader::finalBadgeText(march3, true, QTimeZone::utc()),
                 QStringLiteral("READY TO SUBMIT · MAR 3, 2025"));
        QCOMPARE(editorHeader::finalLine(march3, false, QTimeZone::utc()),
                 QStringLiteral("Final on Mar 3, 2025. Edits won't touch the final version."));
        // The current time is the second argument and not the clock, so the text is predictable:
        // 300 seconds are 5 minutes.
        QCOMPARE(editorHeader::lastEditedText(march3, march3.addSecs(300)),
                 QStringLiteral("Last edited 5 minutes ago"));
        // The button needs the flag and no final date yet; a piece already made final doesn't
        // offer it again.
        QVERIFY(!editorHeader::showsMakeItFinal(std::nullopt, false));
        QVERIFY(editorHeader::showsMakeItFinal(std::nullopt, true));
        QVERIFY(!editorHeader::showsMakeItFinal(march3, true));
    }

    void pillRows()
    {
        OutlineNavigator::Row row;
        AITells::Result hits;
        hits.hits.append(hit(QStringLiteral("hedges"), AITells::Authorship::writer));
        // Packs four flags into one string in a fixed order, with a dash for each one that is off.
        // "-RO-" means the outline row and its button show, but neither the pill flow nor the AI
        // tells pill does.
        const auto rows = [](bool academic, std::vector<OutlineNavigator::Row> outline,
                             std::optional<AITells::Result> tells) {
            const editorHeader::PillRows r = editorHeader::pillRows(academic, outline, tells);
            return QStringLiteral("%1%2%3%4")
                .arg(r.pillFlow ? "F" : "-", r.outlineRow ? "R" : "-", r.outlineButton ? "O" : "-",
                     r.aiTellsPill ? "A" : "-");
        };
        // An academic paper gets the flow even with nothing else to show. The other pieces get a
        // row only when there is an outline or a hit to put in it.
        QCOMPARE(rows(true, {}, std::nullopt), QStringLiteral("F---"));
        QCOMPARE(rows(false, {}, std::nullopt), QStringLiteral("----"));
        QCOMPARE(rows(false, {}, hits), QStringLiteral("-R-A"));
        QCOMPARE(rows(false, {row}, std::nullopt), QStringLiteral("-RO-"));
        // A result without hits counts like no result: the row is there for the outline alone.
        QCOMPARE(rows(false, {row}, AITells::Result{}), QStringLiteral("-RO-"));
    }

    void aiTellsPillTexts()
    {
        AITells::Result result;
        result.hits.append(hit(QStringLiteral("hedges"), AITells::Authorship::writer));
        QCOMPARE(aiTellsPill::pillText(result), QStringLiteral("1 AI tell"));
        QCOMPARE(aiTellsPill::toolTip(result),
                 QStringLiteral("Phrases language models overuse. Click to see each one."));
        // Adds two hits by Scrivet and two by the writer to the writer's hit above, which gives 2
        // and 3, 5 in total. The tooltip now names the split, which it left out for the single
        // writer's hit.
        for (int i = 0; i < 4; ++i)
            result.hits.append(
                hit(QStringLiteral("hedges"), i < 2 ? AITells::Authorship::scrivet : AITells::Authorship::writer));
        QCOMPARE(aiTellsPill::pillText(result), QStringLiteral("5 AI tells"));
        QCOMPARE(aiTellsPill::toolTip(result),
                 QStringLiteral("Phrases language models overuse. 2 in sentences Scrivet wrote, 3 in yours. Click "
                                "to see each one."));
        QCOMPARE(aiTellsPill::accessibleName(result), QStringLiteral("AI tells: 5 AI tells"));
        // An empty result and a missing one both hide the pill.
        QVERIFY(!aiTellsPill::shows(AITells::Result{}));
        QVERIFY(!aiTellsPill::shows(std::nullopt));
    }

    void rateLabel_data()
    {
        QTest::addColumn<std::optional<double>>("ratio");
        QTest::addColumn<std::optional<QString>>("basis");
        QTest::addColumn<QString>("label");
        QTest::newRow("no ratio") << std::optional<double>() << std::optional<QString>() << "inferred";
        QTest::newRow("opus-5") << std::optional<double>(12) << std::optional<QString>("opus-5") << "12× Opus 5";
        QTest::newRow("opus-5.5") << std::optional<double>(12.4) << std::optional<QString>("opus-5.5") << "Opus 5: 12×";
        // The ratio is shown as a whole number, rounded and grouped: 1234.6 becomes 1,235. A
        // missing basis is labelled human, and so is an unrecognised one in the next row.
        QTest::newRow("human") << std::optional<double>(1234.6) << std::optional<QString>() << "1,235× human";
        QTest::newRow("other basis") << std::optional<double>(3) << std::optional<QString>("gpt") << "3× human";
    }
    void rateLabel()
    {
        QFETCH(std::optional<double>, ratio);
        QFETCH(std::optional<QString>, basis);
        QFETCH(QString, label);
        AITells::Entry entry;
        entry.ratio = ratio;
        entry.ratioBasis = basis;
        QCOMPARE(aiTellsPill::rateLabel(entry), label);
    }

    void aiTellsGroups()
    {
        // Hedges is listed first while the first hit below is a flourish, so the expected order
        // can't come from the order of the hits.
        const QList<AITells::Category> categories{{QStringLiteral("hedges"), QStringLiteral("Hedges"), QString()},
                                                  {QStringLiteral("flourish"), QStringLiteral("Flourish"), QString()}};
        AITells::Result result;
        // Hedges has three hits, one by Scrivet and two by the writer. Flourish and the unlisted
        // category have one each, both by the writer. The headings below follow from these
        // numbers.
        result.hits = {hit(QStringLiteral("flourish"), AITells::Authorship::writer),
                       hit(QStringLiteral("hedges"), AITells::Authorship::scrivet),
                       hit(QStringLiteral("unlisted"), AITells::Authorship::writer),
                       hit(QStringLiteral("hedges"), AITells::Authorship::writer),
                       hit(QStringLiteral("hedges"), AITells::Authorship::writer)};
        const auto headings = [&](aiTellsPill::Filter filter) {
            QStringList out;
            for (const aiTellsPill::Group &group : aiTellsPill::groups(result, categories, filter))
                out.append(group.heading());
            return out;
        };
        // The lexicon's order, then the hits of no listed category.
        QCOMPARE(
            headings(aiTellsPill::Filter::all),
            (QStringList{QStringLiteral("Hedges · 3"), QStringLiteral("Flourish · 1"), QStringLiteral("Other · 1")}));
        // The filter applies before the counting, and groups left without hits are dropped instead
        // of being shown with 0.
        QCOMPARE(headings(aiTellsPill::Filter::scrivet), QStringList{QStringLiteral("Hedges · 1")});
        QCOMPARE(
            headings(aiTellsPill::Filter::writer),
            (QStringList{QStringLiteral("Hedges · 2"), QStringLiteral("Flourish · 1"), QStringLiteral("Other · 1")}));

        // No category known at all: everything is listed under "Other".
        QCOMPARE(aiTellsPill::groups(result, {}, aiTellsPill::Filter::all).size(), 1);
        // While any group is listed there is no empty line, hence nullopt and not an empty string.
        QCOMPARE(
            aiTellsPill::emptyLine(aiTellsPill::Filter::all, aiTellsPill::groups(result, {}, aiTellsPill::Filter::all)),
            std::nullopt);

        QCOMPARE(aiTellsPill::emptyLine(aiTellsPill::Filter::all, {}), QStringLiteral("None in Scrivet's sentences."));

        AITells::Result writerOnly;
        writerOnly.hits = {hit(QStringLiteral("hedges"), AITells::Authorship::writer)};
        // The only hit is the writer's, so filtering for Scrivet leaves no groups and the line
        // names Scrivet's sentences. The next case is the reverse.
        QCOMPARE(aiTellsPill::emptyLine(aiTellsPill::Filter::scrivet,
                                        aiTellsPill::groups(writerOnly, categories, aiTellsPill::Filter::scrivet)),
                 QStringLiteral("None in Scrivet's sentences."));
        AITells::Result scrivetOnly;
        scrivetOnly.hits = {hit(QStringLiteral("hedges"), AITells::Authorship::scrivet)};
        QCOMPARE(aiTellsPill::emptyLine(aiTellsPill::Filter::writer,
                                        aiTellsPill::groups(scrivetOnly, categories, aiTellsPill::Filter::writer)),
                 QStringLiteral("None in your sentences."));
    }

    void emDashLine()
    {
        AITells::Result result;
        // A count of zero gives no line at all.
        QCOMPARE(aiTellsPill::emDashLine(result), std::nullopt);
        result.emDashCount = 7;
        // 7 dashes in 2000 words are 7 / 2000 * 1000 = 3.5 per thousand.
        result.wordCount = 2000;
        QCOMPARE(*aiTellsPill::emDashLine(result),
                 QStringLiteral("Em dashes: 7 (3.5 per 1,000 words). Opus 5 averages 2.9; Opus 5.5 almost none."));
        // With no words the rate reads 0.0 instead of being a division by zero, and the line still
        // shows because there are dashes to report.
        result.wordCount = 0;
        QVERIFY(aiTellsPill::emDashLine(result)->startsWith(QStringLiteral("Em dashes: 7 (0.0 per")));
    }

    // A hit is highlighted where it was found, not at the first occurrence.
    void aHitIsHighlightedAtItsOwnOffset()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.appear();
        // Read before the call, so the checks below measure the step and don't depend on the value
        // the model starts with.
        const int nonce = model.highlightNonce();
        aiTellsPill::highlightHit(
            model, hit(QStringLiteral("hedges"), AITells::Authorship::writer, 2, 41, QStringLiteral("delve")));
        QVERIFY(model.editorHighlight());
        QCOMPARE(model.editorHighlight()->paragraphIndex, 2);
        QCOMPARE(model.editorHighlight()->quote, QStringLiteral("delve"));
        QCOMPARE(model.editorHighlight()->quoteOffset, qsizetype(41));
        // The highlight stays until something else replaces or clears it.
        QVERIFY(!model.editorHighlight()->fades);
        // One request raises the model's nonce by exactly one, and the highlight must carry that
        // same new value.
        QCOMPARE(model.highlightNonce(), nonce + 1);
        QCOMPARE(model.editorHighlight()->nonce, nonce + 1);
    }

    void passageRule_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("end");
        QTest::addColumn<std::optional<QString>>("passage");
        // One short of the 20 characters a passage needs. The inner space counts, as only the ends
        // are trimmed.
        const QString nineteen = QStringLiteral("abcdefghij klmnopqr");
        QCOMPARE(nineteen.size(), 19);
        const QString spaced = QStringLiteral("   ") + nineteen + QStringLiteral("   ");
        // The selection spans 25 code units, but trimming takes three spaces from each end and
        // leaves 19, so there is no passage.
        QTest::newRow("19 after trimming") << spaced << qsizetype(0) << spaced.size() << std::optional<QString>();
        const QString twenty = QStringLiteral("  ") + nineteen + QStringLiteral("s  ");
        QTest::newRow("20 after trimming")
            << twenty << qsizetype(0) << twenty.size() << std::optional<QString>(nineteen + QLatin1Char('s'));
        // Equal start and end are a caret, which selects nothing even though the buffer is long
        // enough.
        QTest::newRow("caret") << twenty << qsizetype(3) << qsizetype(3) << std::optional<QString>();
        // An end beyond the buffer is rejected, not cut back to the buffer's size.
        QTest::newRow("past the buffer") << twenty << qsizetype(0) << twenty.size() + 1 << std::optional<QString>();
        // Twenty characters of which one takes two code units.
        const QString accents = QStringLiteral("e\u0301") + QString(19, QLatin1Char('a'));
        // Selection ends are code units, so the end is 21 here although the text has 20
        // characters.
        QTest::newRow("characters, not units")
            << accents << qsizetype(0) << accents.size() << std::optional<QString>(accents);
    }
    void passageRule()
    {
        QFETCH(QString, buffer);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        QFETCH(std::optional<QString>, passage);
        QCOMPARE(editorPane::passage(buffer, editorPane::Selection{start, end}), passage);
    }

    void activeOffsetCountsCharacters()
    {
        // The accent is a code unit of its own, so position 9, just after the N, is the character
        // offset 8: five for the first word, two line breaks and the N.
        const QString buffer = QStringLiteral("e\u0301tude\n\nNext");
        QCOMPARE(editorPane::activeOffset(buffer, editorPane::Selection{9, 9}), qsizetype(8));
        QCOMPARE(editorPane::activeOffset(buffer, std::nullopt), std::nullopt);
        // A caret past the end gives no offset, the same answer as having no selection.
        QCOMPARE(editorPane::activeOffset(buffer, editorPane::Selection{buffer.size() + 1, buffer.size() + 1}),
                 std::nullopt);
    }

    void bands()
    {
        // All three inputs are set at once to show the priority: the actions for a selected
        // passage push out both the confirmation and the progress.
        editorPane::BandInputs inputs;
        inputs.selectedPassage = true;
        inputs.queueConfirmation = true;
        inputs.passageStreaming = true;
        editorPane::Bands bands = editorPane::bands(inputs);
        QVERIFY(bands.selectionActions);
        QVERIFY(!bands.queueConfirmation);
        QVERIFY(!bands.passageProgress);
        // The confirmation was still requested, so it returns as soon as the selection is gone,
        // and it can show beside the progress.
        inputs.selectedPassage = false;
        inputs.passagePreview = true;
        bands = editorPane::bands(inputs);
        QVERIFY(bands.queueConfirmation);
        QVERIFY(bands.passageProgress);
    }

    void restoreBanner()
    {
        const QUuid project = QUuid::createUuid();
        const QUuid prompt = QUuid::createUuid();
        // The numbers are the version restored from and the version now being edited, as the title
        // and detail below show.
        const RestoreNotice notice{3, 4, project, prompt};
        QVERIFY(editorPane::restoreBannerShows(notice, project, prompt));
        QVERIFY(!editorPane::restoreBannerShows(notice, project, QUuid::createUuid()));
        // A notice for a prompt doesn't match when no prompt is open. Having no prompt on both
        // sides, as in the last banner check, does match, but the project must be the same in each
        // case.
        QVERIFY(!editorPane::restoreBannerShows(notice, project, std::nullopt));
        QVERIFY(!editorPane::restoreBannerShows(notice, QUuid::createUuid(), prompt));
        QVERIFY(editorPane::restoreBannerShows(RestoreNotice{3, 4, project, std::nullopt}, project, std::nullopt));
        QCOMPARE(editorPane::restoredTitle(notice), QStringLiteral("Restored from v3"));
        QCOMPARE(editorPane::restoredDetail(notice),
                 QStringLiteral("You're now editing v4 — start typing to dismiss."));
    }

    void waitingTexts()
    {
        using Phase = CompositionViewModel::Phase;
        QCOMPARE(editorPane::waitingStatus(Phase::idle(), false), QString());
        QCOMPARE(editorPane::waitingStatus(Phase::generating(), false), QStringLiteral("Scrivet is drafting…"));
        QCOMPARE(editorPane::waitingStatus(Phase::generating(), true),
                 QStringLiteral("Scrivet is drafting in your voice…"));
        // The label needs both the generating phase and at least one response; either one missing
        // gives nullopt.
        QCOMPARE(editorPane::discoveryLabel(Phase::generating(), 0), std::nullopt);
        QCOMPARE(editorPane::discoveryLabel(Phase::idle(), 3), std::nullopt);
        QCOMPARE(editorPane::discoveryLabel(Phase::generating(), 1),
                 QStringLiteral("Discovery saved · 1 response captured"));
        QCOMPARE(editorPane::discoveryLabel(Phase::generating(), 3),
                 QStringLiteral("Discovery saved · 3 responses captured"));
        // The state depends on the phase and leaves out the failure message it carries.
        QCOMPARE(editorPane::state(Phase::failed(QStringLiteral("x"))), editorPane::State::failed);
    }

    void listeningChip()
    {
        using Stage = VoiceDecisions::GapState::Stage;
        VoiceDecisions::GapState gap;
        gap.mode = Mode::narrative;
        const std::optional<QString> narrative = QStringLiteral("narrative");
        // A gap tied to a mode shows its chip only when the draft's mode is the same. Another
        // mode, "ambiguous" and no mode at all each hide it.
        QVERIFY(editorPane::listeningChipText(gap, narrative));
        QVERIFY(!editorPane::listeningChipText(gap, QStringLiteral("analytical")));
        QVERIFY(!editorPane::listeningChipText(gap, QStringLiteral("ambiguous")));
        QVERIFY(!editorPane::listeningChipText(gap, std::nullopt));
        // A gap without a mode fits any draft, including one whose mode isn't known.
        gap.mode.reset();
        QVERIFY(editorPane::listeningChipText(gap, std::nullopt));
        QVERIFY(editorPane::listeningChipText(gap, QStringLiteral("analytical")));
        // The mode still fits here, so the stage alone is what hides the chip.
        for (Stage stage : {Stage::mirror, Stage::thread, Stage::paused}) {
            gap.stage = stage;
            QVERIFY(!editorPane::listeningChipText(gap, std::nullopt));
        }
        // The loop leaves the gap paused, so the stage must be put back; otherwise the optional
        // dereferenced on the next line would be empty.
        gap.stage = Stage::listening;
        const QString text = *editorPane::listeningChipText(gap, std::nullopt);
        QVERIFY(text.startsWith(QStringLiteral("Voice Lab is listening for ")));
        QVERIFY(text.endsWith(QStringLiteral(" in this draft. When you're ready, send it to Critique or save a "
                                             "version — that's when I read it.")));
        // The gap's description is placed in the middle of a sentence, so a full stop at its end
        // must not survive there.
        QVERIFY(!text.contains(QStringLiteral(". in this draft")));
    }
};

// Supplies a main() with a core application only, so the tests run without a display. The moc
// include after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestRoomText)
#include "tst_room_text.moc"
