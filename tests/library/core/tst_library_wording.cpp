/*
 * Checks the wording and grouping rules of the library screens: date buckets, status and meta
 * lines, version notes, the side-by-side comparison and the Trash. Table-driven slots take their
 * rows from a matching `_data` slot, while the rest walk one record through several states. Most
 * cases build records through LibraryRecords, set raw fields directly and compare the exact text
 * produced. Moments are passed in as arguments, so results do not hang on the machine's date. The
 * comparison cases drive ComparisonBuilder by request and deliver, and one waits on the event loop
 * for a finished build.
 */
#include "LibraryRecords.h"
#include "library/core/ComparisonModel.h"
#include "library/core/LibraryBucket.h"
#include "library/core/LibraryWording.h"
#include "library/core/TrashWording.h"
#include "library/core/VersionsTimeline.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using HunkKind = ParagraphDiff::HunkKind;

namespace {

// Builds the moment in UTC, the same zone the grouping calls below are given, so a boundary such
// as midnight falls in the same place on any machine. With the time left out the result is the
// first moment of the day.
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// Wednesday 15 May 2024, noon.
const QDateTime wednesday = utc(2024, 5, 15, 12);

} // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot ending in `_data` is
// not a test itself: it fills the table for the slot of the same name, which then runs once per
// row.
class TestLibraryWording : public QObject {
    Q_OBJECT

private slots:
    void bucketOfOnePiece_data();
    void bucketOfOnePiece();
    void monthBucketsNewestFirstKeepingOrder();
    void weekBegunLastMonth();
    void noPiecesNoBuckets();
    void statusLine_data();
    void statusLine();
    void finalBadge();
    void metaLines();
    void versionNoteAndBadge_data();
    void versionNoteAndBadge();
    void wordCounts();
    void versionSections_data();
    void versionSections();
    void comparisonBase();
    void backLabels();
    void comparisonModel_data();
    void comparisonModel();
    void navigatorBounds();
    void staleBuildDropped();
    void workerBuildArrives();
    void countdown_data();
    void countdown();
    void trashRowWording();
    void noMatchMessages();
};

// Rows are judged against Wednesday 15 May 2024. A Sunday week then began on 12 May and a Monday
// week on 13 May, so each pair of boundary rows sits on the week's first moment and one second
// before it.
void TestLibraryWording::bucketOfOnePiece_data()
{
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<QDateTime>("updatedAt");
    QTest::addColumn<QString>("bucket");
    // The column is declared as int, and Qt Test insists that streamed values have the column's
    // exact type, so the enum values become int here and are cast back in the test.
    const int sunday = Qt::Sunday;
    const int monday = Qt::Monday;
    QTest::newRow("sunday week: its first moment") << sunday << utc(2024, 5, 12) << "this-week";
    QTest::newRow("sunday week: a second before") << sunday << utc(2024, 5, 11, 23, 59, 59) << "last-week";
    QTest::newRow("monday week: its first moment") << monday << utc(2024, 5, 13) << "this-week";
    QTest::newRow("monday week: a second before") << monday << utc(2024, 5, 12, 23, 59, 59) << "last-week";
    QTest::newRow("sunday week: sunday is this week") << sunday << utc(2024, 5, 12, 8) << "this-week";
    // 2 June is past the end of the current week and even in another month, yet it still counts as
    // this week: the newest bucket has no upper limit.
    QTest::newRow("future") << monday << utc(2024, 6, 2) << "this-week";
    QTest::newRow("last week's start") << monday << utc(2024, 5, 6) << "last-week";
    // With a Monday week, last week began on 6 May. 5 May at 23:00 misses it by one hour but is
    // still in May, so it lands in the rest of the month.
    QTest::newRow("before last week, this month") << monday << utc(2024, 5, 5, 23) << "earlier-this-month";
    QTest::newRow("first of the month") << sunday << utc(2024, 5, 1) << "earlier-this-month";
    // Outside the current month the id is the year and the month number without padding, so April
    // gives "2024-4" and not "2024-04".
    QTest::newRow("last month") << monday << utc(2024, 4, 30, 23) << "2024-4";
}

void TestLibraryWording::bucketOfOnePiece()
{
    QFETCH(int, firstDay);
    QFETCH(QDateTime, updatedAt);
    QFETCH(QString, bucket);
    LibraryRecords records;
    Project *piece = records.pieceAt(QStringLiteral("A"), updatedAt);
    const QList<LibraryBucket> buckets =
        LibraryBucket::group({piece}, wednesday, static_cast<Qt::DayOfWeek>(firstDay), QTimeZone::utc());
    // A single piece must give exactly one bucket; empty ones are not returned as placeholders for
    // the other periods.
    QCOMPARE(buckets.size(), 1);
    QCOMPARE(buckets.first().id(), bucket);
}

// The pieces go in out of date order on purpose. Buckets must come out newest first, while pieces
// inside a bucket keep the order the caller gave.
void TestLibraryWording::monthBucketsNewestFirstKeepingOrder()
{
    LibraryRecords records;
    Project *dec = records.pieceAt(QStringLiteral("December"), utc(2023, 12, 3));
    Project *mar1 = records.pieceAt(QStringLiteral("March one"), utc(2024, 3, 2));
    Project *mar2 = records.pieceAt(QStringLiteral("March two"), utc(2024, 3, 20));
    Project *now = records.pieceAt(QStringLiteral("Now"), utc(2024, 5, 14));
    const QList<LibraryBucket> buckets =
        LibraryBucket::group({dec, mar1, now, mar2}, wednesday, Qt::Monday, QTimeZone::utc());
    QCOMPARE(buckets.size(), 3);
    QCOMPARE(buckets[0].id(), QStringLiteral("this-week"));
    QCOMPARE(buckets[0].kind.title(), QStringLiteral("This week"));
    QCOMPARE(buckets[1].id(), QStringLiteral("2024-3"));
    QCOMPARE(buckets[1].kind.title(), QStringLiteral("March 2024"));
    // mar1 is dated 2 March and mar2 20 March, so sorting by date, newest first, would swap them.
    // The expected list follows the input order instead.
    QCOMPARE(buckets[1].projects, (QList<Project *>{mar1, mar2}));
    QCOMPARE(buckets[2].id(), QStringLiteral("2023-12"));
    QCOMPARE(buckets[2].kind.title(), QStringLiteral("December 2023"));
}

// Weeks win over months. On 2 May the current week reaches back to 29 April and last week to 22
// April, so 30 April and 23 April go to week buckets, and only 21 April is left for the April
// bucket.
void TestLibraryWording::weekBegunLastMonth()
{
    // Thursday 2 May 2024; a Monday week began on 29 April.
    const QDateTime now = utc(2024, 5, 2, 10);
    LibraryRecords records;
    Project *inWeek = records.pieceAt(QStringLiteral("In week"), utc(2024, 4, 30));
    Project *lastWeek = records.pieceAt(QStringLiteral("Last week"), utc(2024, 4, 23));
    Project *older = records.pieceAt(QStringLiteral("Older"), utc(2024, 4, 21));
    const QList<LibraryBucket> buckets =
        LibraryBucket::group({inWeek, lastWeek, older}, now, Qt::Monday, QTimeZone::utc());
    // Comparing the whole list of ids checks the number of buckets and their order in one step.
    QStringList ids;
    for (const LibraryBucket &bucket : buckets)
        ids.append(bucket.id());
    QCOMPARE(ids, (QStringList{"this-week", "last-week", "2024-4"}));
}

// No pieces must give an empty list, not a set of empty buckets.
void TestLibraryWording::noPiecesNoBuckets()
{
    QVERIFY(LibraryBucket::group({}, wednesday, Qt::Monday, QTimeZone::utc()).isEmpty());
}

// The rows fix an order of precedence: findings on the newest draft's critique decide the line
// first, and only without them does the phase count. An empty expected line stands for no line at
// all.
void TestLibraryWording::statusLine_data()
{
    QTest::addColumn<int>("findings");
    QTest::addColumn<int>("dismissed");
    QTest::addColumn<QString>("phase");
    QTest::addColumn<int>("writerTurns");
    QTest::addColumn<int>("reviewNotes");
    QTest::addColumn<QString>("line");
    QTest::newRow("complete, singular") << 1 << 1 << "composition" << 0 << 0
                                        << "Critique complete \u00B7 all 1 finding addressed.";
    QTest::newRow("complete, plural") << 4 << 4 << "composition" << 0 << 0
                                      << "Critique complete \u00B7 all 4 findings addressed.";
    QTest::newRow("returned, plural") << 2 << 0 << "composition" << 0 << 0
                                      << "Critique returned \u00B7 2 findings open.";
    // The phase is assembly, which has no line of its own in the row further down, so this text
    // can only come from the critique.
    QTest::newRow("returned, singular") << 1 << 0 << "assembly" << 0 << 0 << "Critique returned \u00B7 1 finding open.";
    QTest::newRow("part addressed") << 2 << 1 << "composition" << 0 << 0
                                    << "After critique: addressed 1 of 2 findings.";
    // A critique with zero findings has nothing to report, so the line falls through to the phase
    // and its two pending notes.
    QTest::newRow("no findings: phase") << 0 << 0 << "composition" << 0 << 2
                                        << "Drafting \u00B7 2 review notes pending.";
    QTest::newRow("one review note") << -1 << 0 << "composition" << 0 << 1 << "Drafting \u00B7 1 review note pending.";
    QTest::newRow("composition without notes") << -1 << 0 << "composition" << 0 << 0 << "";
    // Three writer turns are present but the phase is not discovery, so they must not produce a
    // count of responses.
    QTest::newRow("assembly") << -1 << 0 << "assembly" << 3 << 0 << "";
    QTest::newRow("discovery, mentor only") << -1 << 0 << "discovery" << 0 << 0 << "Just opening the conversation.";
    QTest::newRow("discovery, one") << -1 << 0 << "discovery" << 1 << 0 << "In discovery \u00B7 1 response so far.";
    QTest::newRow("discovery, three") << -1 << 0 << "discovery" << 3 << 0 << "In discovery \u00B7 3 responses so far.";
    // "drafting" is not a phase the wording knows, and it reads exactly as discovery with no
    // responses does.
    QTest::newRow("unknown phase is discovery") << -1 << 0 << "drafting" << 0 << 0 << "Just opening the conversation.";
}

void TestLibraryWording::statusLine()
{
    QFETCH(int, findings);
    QFETCH(int, dismissed);
    QFETCH(QString, phase);
    QFETCH(int, writerTurns);
    QFETCH(int, reviewNotes);
    QFETCH(QString, line);
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"));
    // The phase is stored as raw text, which is what lets a row supply a value outside the known
    // set.
    piece->currentPhaseRaw.set(phase);
    // -1: no draft at all; otherwise the newest of two drafts carries the reading.
    if (findings >= 0) {
        Draft *older = records.version(piece, 1, QStringLiteral("Old"));
        // The older draft carries three open findings as a decoy. If the wrong draft were read,
        // the line would speak of 3 open findings, even in the row where the newest reading has
        // none.
        records.critique(older, 3, 0);
        Draft *newest = records.version(piece, 2, QStringLiteral("New"));
        records.critique(newest, findings, dismissed);
    }
    // Every row gets one mentor turn. Counting all turns instead of the writer's would turn "1
    // response" into 2 and would spoil the "Just opening" rows.
    records.turn(piece, InterviewSpeaker::mentor);
    for (int i = 0; i < writerTurns; ++i)
        records.turn(piece, InterviewSpeaker::writer);
    for (int i = 0; i < reviewNotes; ++i)
        records.reviewNote(piece);
    // `value_or` folds a missing line into an empty string, so rows expecting "" accept either
    // one.
    QCOMPARE(LibraryWording::pieceStatusLine(*piece).value_or(QString()), line);
}

// The label follows the writing type and not whether the piece is final: it is asked for here
// before any draft exists. An unknown type gets the same label as the fixture's untouched piece.
void TestLibraryWording::finalBadge()
{
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"));
    QCOMPARE(LibraryWording::finalBadgeLabel(*piece), QStringLiteral("READY"));
    piece->writingTypeRaw.set(QStringLiteral("mystery"));
    QCOMPARE(LibraryWording::finalBadgeLabel(*piece), QStringLiteral("READY"));
    piece->writingTypeRaw.set(QStringLiteral("coverLetter"));
    QCOMPARE(LibraryWording::finalBadgeLabel(*piece), QStringLiteral("FINAL"));
    // Not final: no date to give.
    QCOMPARE(LibraryWording::finalBadgeHelp(*piece, QTimeZone::utc()),
             QStringLiteral("Marked final. Editing the text moves it back to Revising."));
    // Finality lives on the draft. Setting its `finalizedAt` makes the piece report itself final
    // and gives the help text a date. The time zone is an argument because the calendar day of a
    // moment depends on it.
    Draft *draft = records.version(piece, 1, QStringLiteral("Done."));
    draft->finalizedAt.set(utc(2026, 3, 5, 10));
    QVERIFY(piece->isFinal());
    QCOMPARE(LibraryWording::finalBadgeHelp(*piece, QTimeZone::utc()),
             QStringLiteral("Marked final on Mar 5. Editing the text moves it back to Revising."));
}

void TestLibraryWording::metaLines()
{
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"));
    piece->writingTypeRaw.set(QStringLiteral("mystery"));
    // Taking `now` from the piece's own update time makes the age exactly three hours, whatever
    // the fixture's clock says.
    const QDateTime now = piece->updatedAt().addSecs(3 * 3600);
    QCOMPARE(LibraryWording::pieceMetaLine(*piece, now, false), QStringLiteral("Application \u00B7 3 hours ago"));
    Prompt *prompt = records.prompt(piece, QStringLiteral("Q"));
    records.version(piece, 2, QStringLiteral("x"), prompt->id());
    // The draft just added answers a prompt, so its number 2 does not show up in the line. Passing
    // true as the last argument also shortens "hours" to "hr.".
    QCOMPARE(LibraryWording::pieceMetaLine(*piece, now, true), QStringLiteral("Application \u00B7 3 hr. ago"));
    // A draft with no prompt does contribute its number, so the line now gains "v4" between the
    // type and the age.
    records.version(piece, 4, QStringLiteral("x"));
    QCOMPARE(LibraryWording::pieceMetaLine(*piece, now, true),
             QStringLiteral("Application \u00B7 v4 \u00B7 3 hr. ago"));
    piece->writingTypeRaw.set(QStringLiteral("coverLetter"));
    // The piece was updated three hours before `now` but archived three days before it. The
    // expected text proves that the archive line counts from the archive date.
    piece->archivedAt.set(now.addDays(-3));
    QCOMPARE(LibraryWording::archiveMetaLine(*piece, now), QStringLiteral("Cover Letter \u00B7 Archived 3 days ago"));
    QCOMPARE(LibraryWording::displayTitle(QString()), QStringLiteral("Untitled"));
    // Only a truly empty title is replaced. A title made of spaces is kept as it stands, so
    // callers must not expect trimming.
    QCOMPARE(LibraryWording::displayTitle(QStringLiteral("  ")), QStringLiteral("  "));
    // The arguments are the total, those in progress and those final. A part whose count is zero
    // is left out together with its separator, so (4, 3, 0) ends after "in progress".
    QCOMPARE(LibraryWording::footerSummary(1, 0, 0), QStringLiteral("1 piece"));
    QCOMPARE(LibraryWording::footerSummary(4, 3, 0), QStringLiteral("4 pieces \u00B7 3 in progress"));
    QCOMPARE(LibraryWording::footerSummary(7, 2, 1), QStringLiteral("7 pieces \u00B7 2 in progress \u00B7 1 final"));
}

// The note is chosen in steps: a non-empty change summary, then the text for a known trigger, then
// one based on the version number. The badge is decided separately, with being final ahead of the
// trigger.
void TestLibraryWording::versionNoteAndBadge_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("summary"); // "-" for none
    QTest::addColumn<bool>("final");
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("badge");
    // The same trigger without the final mark gives the CRITIQUE badge in a later row. Here being
    // final replaces the badge but leaves the note alone.
    QTest::newRow("final over critique") << qint64(3) << "preCritiqueAuto"
                                         << "-" << true << "Snapshot before critique."
                                         << "FINAL";
    QTest::newRow("after critique") << qint64(3) << "postCritiqueEdits"
                                    << "-" << false << "Edits applied after critique."
                                    << "AFTER CRITIQUE";
    // A summary takes over the note only; the badge still comes from the trigger.
    QTest::newRow("summary replaces note") << qint64(3) << "postCritiqueEdits"
                                           << "Tightened the close." << false << "Tightened the close."
                                           << "AFTER CRITIQUE";
    QTest::newRow("empty summary falls through") << qint64(2) << "reDraftFromConcept"
                                                 << "" << false << "Re-drafted from Concept."
                                                 << "";
    // Spaces count as a written summary and are shown untouched, unlike the empty summary in the
    // row above.
    QTest::newRow("summary of spaces kept") << qint64(2) << "saveAsVersion"
                                            << "   " << false << "   "
                                            << "";
    QTest::newRow("critique snapshot") << qint64(2) << "preCritiqueAuto"
                                       << "-" << false << "Snapshot before critique."
                                       << "CRITIQUE";
    QTest::newRow("first, no trigger") << qint64(1) << ""
                                       << "-" << false << "Initial draft."
                                       << "";
    QTest::newRow("second, no trigger") << qint64(2) << ""
                                        << "-" << false << "Snapshot taken."
                                        << "";
    // An unknown trigger is treated like a missing one, so version 1 falls back to "Initial
    // draft."
    QTest::newRow("unknown trigger") << qint64(1) << "bogus"
                                     << "-" << false << "Initial draft."
                                     << "";
    // The trigger that records a finalising step earns no badge by itself. The FINAL badge needs
    // the draft's `finalizedAt`, which this row leaves unset.
    QTest::newRow("made final") << qint64(5) << "markedFinal"
                                << "-" << false << "Made final."
                                << "";
    QTest::newRow("started") << qint64(5) << "startNewVersion"
                             << "-" << false << "Started a new version."
                             << "";
}

void TestLibraryWording::versionNoteAndBadge()
{
    QFETCH(qint64, version);
    QFETCH(QString, trigger);
    QFETCH(QString, summary);
    QFETCH(bool, final);
    QFETCH(QString, note);
    QFETCH(QString, badge);
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"));
    Draft *draft = records.version(piece, version, QStringLiteral("Body"));
    // The raw field is written directly because `version()` takes only the enum, which could not
    // carry "bogus". An empty cell means no trigger is stored.
    draft->mintTriggerRaw.set(trigger.isEmpty() ? std::nullopt : std::optional(trigger));
    // The dash leaves the summary unset, which keeps "no summary" apart from a summary that is set
    // but empty.
    if (summary != QLatin1String("-"))
        draft->changeSummary.set(summary);
    if (final)
        draft->finalizedAt.set(records.clock().now());
    QCOMPARE(VersionsTimeline::versionNote(*draft), note);
    QCOMPARE(VersionsTimeline::kindBadge(*draft).value_or(QString()), badge);
}

void TestLibraryWording::wordCounts()
{
    // Any run of white space is one break: the newline and the double space both separate words
    // without adding empty ones, which gives 3.
    QCOMPARE(VersionsTimeline::wordCount(QStringLiteral("one\ntwo  three")), 3);
    QCOMPARE(VersionsTimeline::wordCount(QString()), 0);
    QCOMPARE(VersionsTimeline::wordCount(QStringLiteral(" \n\t ")), 0);
    QCOMPARE(VersionsTimeline::metaWords(QStringLiteral("word")), QStringLiteral("1 words"));
    QCOMPARE(VersionsTimeline::versionCount(1), QStringLiteral("1 version"));
    QCOMPARE(VersionsTimeline::versionCount(3), QStringLiteral("3 versions"));
}

// Sections go by calendar day, not by hours elapsed: 14 May at 23:00 is only 13 hours before
// Wednesday noon but is already yesterday. Today and yesterday are settled before the week is
// looked at.
void TestLibraryWording::versionSections_data()
{
    QTest::addColumn<int>("firstDay");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<QString>("label");
    const QDateTime mondayNoon = utc(2024, 5, 13, 12);
    QTest::newRow("today") << int(Qt::Monday) << wednesday << utc(2024, 5, 15, 0, 0, 1) << "TODAY";
    QTest::newRow("yesterday") << int(Qt::Monday) << wednesday << utc(2024, 5, 14, 23) << "YESTERDAY";
    // On Monday 13 May, the Sunday before lies outside the Monday week. Testing the week first
    // would call it EARLIER, so this row pins the order of the checks.
    QTest::newRow("yesterday on the week's first day")
        << int(Qt::Monday) << mondayNoon << utc(2024, 5, 12, 9) << "YESTERDAY";
    QTest::newRow("two days ago this week") << int(Qt::Monday) << wednesday << utc(2024, 5, 13, 8) << "THIS WEEK";
    // This row and the next use the same moment, 12 May at 23:00. Only the first day of the week
    // differs, and that alone moves it from EARLIER to THIS WEEK.
    QTest::newRow("before the week") << int(Qt::Monday) << wednesday << utc(2024, 5, 12, 23) << "EARLIER";
    QTest::newRow("sunday week holds sunday") << int(Qt::Sunday) << wednesday << utc(2024, 5, 12, 23) << "THIS WEEK";
}

void TestLibraryWording::versionSections()
{
    QFETCH(int, firstDay);
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, createdAt);
    QFETCH(QString, label);
    QCOMPARE(VersionsTimeline::label(
                 VersionsTimeline::timeBucket(createdAt, now, static_cast<Qt::DayOfWeek>(firstDay), QTimeZone::utc())),
             label);
}

// The base of a comparison is the recorded parent version if there is one, otherwise the next
// lower version under the same prompt. The lowest version has none and yields null.
void TestLibraryWording::comparisonBase()
{
    LibraryRecords records;
    Project *piece = records.project(QStringLiteral("Piece"));
    Prompt *prompt = records.prompt(piece, QStringLiteral("Q"));
    Draft *v1 = records.version(piece, 1, QStringLiteral("a"), prompt->id());
    Draft *v2 = records.version(piece, 2, QStringLiteral("b"), prompt->id());
    Draft *v3 = records.version(piece, 3, QStringLiteral("c"), prompt->id());
    // This draft shares number 2 with v2 but has no prompt. It must appear neither in the prompt's
    // list nor as a base for v3.
    records.version(piece, 2, QStringLiteral("other prompt"));
    const auto promptID = std::optional(prompt->id());
    QCOMPARE(VersionsTimeline::versions(*piece, promptID), (QList<Draft *>{v3, v2, v1}));
    QCOMPARE(VersionsTimeline::comparisonBase(*piece, promptID, *v3), v2);
    QCOMPARE(VersionsTimeline::comparisonBase(*piece, promptID, *v1), nullptr);
    // With a parent recorded, v3 is compared with v1 even though v2 is closer in number.
    v3->parentVersion.set(1);
    QCOMPARE(VersionsTimeline::comparisonBase(*piece, promptID, *v3), v1);
    // The base in the Trash: none, so the version shows as frozen text.
    v1->deletedAt.set(records.clock().now());
    // The lookup does not fall back to v2, although v2 is still there: a recorded parent that is
    // in the Trash means no comparison.
    QCOMPARE(VersionsTimeline::comparisonBase(*piece, promptID, *v3), nullptr);
    // Sections keep the list's order, highest first.
    const QList<VersionsTimeline::Section> sections = VersionsTimeline::sections(
        VersionsTimeline::versions(*piece, promptID), records.clock().now(), Qt::Monday, QTimeZone::utc());
    QCOMPARE(sections.size(), 1);
    QCOMPARE(sections.first().bucket, VersionsTimeline::TimeBucket::today);
    // v1 is absent because the version list leaves out drafts that have a deletion date.
    QCOMPARE(sections.first().versions, (QList<Draft *>{v3, v2}));
}

void TestLibraryWording::backLabels()
{
    QCOMPARE(VersionsTimeline::destinationName(WorkspaceLocation::workshop), QStringLiteral("Writing Room"));
    QCOMPARE(VersionsTimeline::destinationName(WorkspaceLocation::library), QStringLiteral("Library"));
    QCOMPARE(VersionsTimeline::destinationName(WorkspaceLocation::trash), QStringLiteral("Trash"));
    QCOMPARE(VersionsTimeline::destinationName(WorkspaceLocation::archive), QStringLiteral("Archive"));
    // A place without a name of its own here gets the generic "Back", so the label is never empty.
    QCOMPARE(VersionsTimeline::destinationName(WorkspaceLocation::voiceLab), QStringLiteral("Back"));
}

// The expected kinds are HunkKind values cast to int: 0 for identical, 1 for modified, 2 for
// added. Reordering that enum would break these rows without any change in behaviour.
void TestLibraryWording::comparisonModel_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QList<int>>("kinds");
    QTest::newRow("equal") << "One.\n\nTwo."
                           << "One.\n\nTwo." << QList<int>{0, 0};
    // The later text differs only in a collapsed double space, extra blank lines and a trailing
    // space. None of these counts as a change, so both paragraphs stay identical.
    QTest::newRow("spacing only") << "One  two.\n\nThree."
                                  << "One two.\n\n\n\nThree. " << QList<int>{0, 0};
    QTest::newRow("one revision") << "The cat sat on the mat today.\n\nEnd."
                                  << "The dog sat on the mat today.\n\nEnd." << QList<int>{1, 0};
    QTest::newRow("added") << "One."
                           << "One.\n\nA wholly new paragraph here." << QList<int>{0, 2};
    // Empty text holds no paragraphs at all. If it counted as one blank paragraph, the first row
    // could come out as modified instead of added.
    QTest::newRow("empty earlier") << ""
                                   << "One.\n\nTwo." << QList<int>{2, 2};
}

void TestLibraryWording::comparisonModel()
{
    QFETCH(QString, earlier);
    QFETCH(QString, later);
    QFETCH(QList<int>, kinds);
    const ComparisonModel::Key key{QUuid::createUuid(), QUuid::createUuid(), earlier, later};
    const ComparisonModel model = ComparisonModel::build(key);
    QCOMPARE(model.key, key);
    QList<int> found;
    QList<int> changes;
    for (const ComparisonRow &row : model.rows) {
        found.append(static_cast<int>(row.kind));
        if (row.kind != HunkKind::identical)
            changes.append(row.id);
        // These four checks tie the kind of a row to its contents. An added paragraph has no left
        // side, a removed one has no right side, and only a modified one carries highlights, on
        // both sides.
        QCOMPARE(row.left.has_value(), row.kind != HunkKind::added);
        QCOMPARE(row.right.has_value(), row.kind != HunkKind::removed);
        QCOMPARE(row.leftHighlights.empty(), row.kind != HunkKind::modified);
        QCOMPARE(row.rightHighlights.empty(), row.kind != HunkKind::modified);
    }
    QCOMPARE(found, kinds);
    // `changeIDs` must list the ids of the rows that are not identical, in row order, since the
    // navigator steps through that list.
    QCOMPARE(model.changeIDs, changes);
    if (QTest::currentDataTag() == QByteArray("one revision")) {
        const ComparisonRow &row = model.rows.first();
        // Highlights cover whole words, as offsets into that side's own text. "cat" starts at 4
        // with length 3 in "The cat sat on the mat today.", and "dog" sits at the same place on
        // the right.
        QCOMPARE(row.left->text.mid(row.leftHighlights.front().location, row.leftHighlights.front().length),
                 QStringLiteral("cat"));
        QCOMPARE(row.right->text.mid(row.rightHighlights.front().location, row.rightHighlights.front().length),
                 QStringLiteral("dog"));
    }
}

void TestLibraryWording::navigatorBounds()
{
    ComparisonBuilder builder;
    // Paragraphs A and C change their final mark, B and D stay the same, and E is new. That makes
    // three changes spread over five rows, so the navigator has to skip identical ones.
    const ComparisonModel::Key key{QUuid::createUuid(), QUuid::createUuid(),
                                   QStringLiteral("A one.\n\nB two.\n\nC three.\n\nD four."),
                                   QStringLiteral("A one!\n\nB two.\n\nC three?\n\nD four.\n\nE five.")};
    builder.request(key);
    QVERIFY(builder.isBuilding());
    // Handing the result in directly makes the step synchronous, so the test needs no event loop
    // and no waiting.
    builder.deliver(ComparisonModel::build(key));
    QVERIFY(!builder.isBuilding());
    QCOMPARE(builder.changeCount(), 3);
    QCOMPARE(changePositionText(builder.currentIndex(), builder.changeCount()), QStringLiteral("Change 1 of 3"));
    QVERIFY(!builder.canGoPrevious());
    QSignalSpy moved(&builder, &ComparisonBuilder::currentIndexChanged);
    // Stepping back from the first change must do nothing and must not announce a move either.
    builder.previous();
    QCOMPARE(moved.count(), 0);
    builder.next();
    builder.next();
    QCOMPARE(changePositionText(builder.currentIndex(), builder.changeCount()), QStringLiteral("Change 3 of 3"));
    QVERIFY(!builder.canGoNext());
    // This is the third `next()`, made when already on the last change. The zero-based index stays
    // at 2, shown to the reader as 3, and the signal count stays at two.
    builder.next();
    QCOMPARE(builder.currentIndex(), 2);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(builder.currentChangeID(), std::optional(builder.model()->changeIDs.last()));
    // The same key again builds nothing.
    builder.request(key);
    QVERIFY(!builder.isBuilding());
}

void TestLibraryWording::staleBuildDropped()
{
    ComparisonBuilder builder;
    const ComparisonModel::Key first{QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("a"),
                                     QStringLiteral("b")};
    // Both keys name the same two drafts and differ only in the later text. The key has to compare
    // the text as well, or an edit during a build would go unnoticed.
    const ComparisonModel::Key second{first.earlierID, first.laterID, QStringLiteral("a"), QStringLiteral("c")};
    QSignalSpy changed(&builder, &ComparisonBuilder::modelChanged);
    builder.request(first);
    builder.request(second);
    // The first build finishes after the second was asked for: dropped.
    builder.deliver(ComparisonModel::build(first));
    QCOMPARE(changed.count(), 0);
    QVERIFY(!builder.model());
    // Dropping the stale result must not end the wait: the builder still owes the model for the
    // second key.
    QVERIFY(builder.isBuilding());
    builder.deliver(ComparisonModel::build(second));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(builder.model()->key, second);
}

// Here nothing calls `deliver` by hand, so the model has to arrive from the build that `request`
// starts.
void TestLibraryWording::workerBuildArrives()
{
    ComparisonBuilder builder;
    QSignalSpy changed(&builder, &ComparisonBuilder::modelChanged);
    const ComparisonModel::Key key{QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("One.\n\nTwo."),
                                   QStringLiteral("One.\n\nTwo, changed.")};
    builder.request(key);
    // `wait` runs the event loop until the signal comes and returns at once when it does. Five
    // seconds is only the limit after which the test fails.
    QVERIFY(changed.wait(5000));
    QCOMPARE(builder.model()->key, key);
    QCOMPARE(builder.changeCount(), 1);
}

// Items stay 30 days, and the time left is rounded up to whole days. After 28 days and 23 hours,
// 25 hours remain, which reads as 2 days; after 29 days and 12 hours, 12 hours remain, which reads
// as tomorrow. Nothing left, or less than nothing, reads as today.
void TestLibraryWording::countdown_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<bool>("autoEmpty");
    QTest::addColumn<QString>("text");
    QTest::newRow("just now") << qint64(0) << true << "Auto-removes in 30 days";
    QTest::newRow("28 d 23 h") << qint64(28 * 86400 + 23 * 3600) << true << "Auto-removes in 2 days";
    QTest::newRow("29 d") << qint64(29 * 86400) << true << "Auto-removes tomorrow";
    QTest::newRow("29 d 12 h") << qint64(29 * 86400 + 12 * 3600) << true << "Auto-removes tomorrow";
    QTest::newRow("30 d") << qint64(30 * 86400) << true << "Auto-removes today";
    QTest::newRow("40 d") << qint64(40 * 86400) << true << "Auto-removes today";
    QTest::newRow("auto-clean off") << qint64(0) << false << "";
}

void TestLibraryWording::countdown()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(bool, autoEmpty);
    QFETCH(QString, text);
    const QDateTime now = utc(2026, 3, 1, 9);
    QCOMPARE(TrashWording::countdownText(now.addSecs(-secondsAgo), now, autoEmpty).value_or(QString()), text);
    // Without a deletion date there is nothing to count from, so no text appears even with
    // automatic removal on.
    QVERIFY(!TrashWording::countdownText(std::nullopt, now, true));
}

void TestLibraryWording::trashRowWording()
{
    LibraryRecords records;
    Project *piece = records.project(QString());
    piece->writingTypeRaw.set(QStringLiteral("mystery"));
    QCOMPARE(TrashWording::projectTitle(*piece), QStringLiteral("Untitled"));
    QCOMPARE(TrashWording::projectSubtitle(*piece), QStringLiteral("Application"));
    Draft *draft = records.version(piece, 1, QString());
    // With no title on the piece, the draft's row shows the kind alone, without a dash or
    // "Untitled" after it.
    QCOMPARE(TrashWording::draftTitle(*draft), QStringLiteral("Full draft"));
    QCOMPARE(TrashWording::draftSubtitle(*draft), QStringLiteral("0 words"));
    piece->title.set(QStringLiteral("The Lighthouse"));
    draft->kind.set(QStringLiteral("skeleton"));
    draft->body.set(QStringLiteral("Alone"));
    // The draft's title is worked out from the piece each time, so the new piece title shows up
    // without touching the link between them.
    QCOMPARE(TrashWording::draftTitle(*draft), QStringLiteral("Skeleton \u2014 The Lighthouse"));
    QCOMPARE(TrashWording::draftSubtitle(*draft), QStringLiteral("1 word"));
    draft->body.set(QStringLiteral("Two\nlines"));
    QCOMPARE(TrashWording::draftSubtitle(*draft), QStringLiteral("2 words"));
    QCOMPARE(TrashWording::itemCount(1), QStringLiteral("1 item"));
    QCOMPARE(TrashWording::itemCount(2), QStringLiteral("2 items"));
    QCOMPARE(TrashWording::autoCleanNotice(true),
             QStringLiteral("Items auto-remove 30 days after deletion. Change this in Settings (Ctrl+,)."));
    QCOMPARE(TrashWording::autoCleanNotice(false),
             QStringLiteral("Auto-clean is off \u2014 items stay in the Trash until you remove them. Change this in "
                            "Settings (Ctrl+,)."));
    const QUuid id = QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    // False selects the draft prefix. QUuid prints itself in lower case with braces, so the
    // expected id shows that the braces are removed and the letters raised.
    QCOMPARE(TrashWording::deleteTargetID(false, id), QStringLiteral("draft-1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
}

void TestLibraryWording::noMatchMessages()
{
    QCOMPARE(LibraryWording::noMatchMessage(QStringLiteral("owl"), false), QStringLiteral("No pieces match \"owl\"."));
    QCOMPARE(LibraryWording::noMatchMessage(QStringLiteral("owl"), true),
             QStringLiteral("No pieces match \"owl\" with the current tag filter."));
    QCOMPARE(LibraryWording::noMatchMessage(QString(), true),
             QStringLiteral("No pieces match the current tag filter."));
    // A query of spaces is still a query and is quoted as typed. Only an empty one drops the
    // quoted part, as in the case above.
    QCOMPARE(LibraryWording::noMatchMessage(QStringLiteral("  "), true),
             QStringLiteral("No pieces match \"  \" with the current tag filter."));
}

// This main sets up a core application without a GUI, which still provides the event loop the
// worker test waits on. The moc include after it is needed because the Q_OBJECT class is defined
// in a source file.
QTEST_GUILESS_MAIN(TestLibraryWording)
#include "tst_library_wording.moc"
