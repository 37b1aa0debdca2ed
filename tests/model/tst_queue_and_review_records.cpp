/*
 * Checks the discussion queue and the records of a review. Queue entries are built from a passage,
 * a finding or a confirmation, and the tests follow how the text is trimmed, cut, joined and
 * renumbered on the way. The review tests cover how raw kinds are read, how a change's place is
 * worded, and how a result owns and orders its changes. Tests that depend on stored state reload
 * or reopen the store and fetch records again before checking them.
 */
#include "RecordStoreFixture.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewResult.h"

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a finding on paragraph index 6 with fixed summary and impact texts. The store owns the
// returned object, so the pointer is only good while the store has it loaded.
CritiqueFinding *newFinding(RecordStore &store, const QString &recommendation, const QString &category = u"audience"_s)
{
    CritiqueFinding::Observation o{4,
                                   FindingCategory::audience,
                                   6,
                                   std::nullopt,
                                   u"Too much jargon."_s,
                                   u"The reader skims."_s,
                                   recommendation,
                                   std::nullopt,
                                   std::nullopt};
    auto *finding = store.context().insert(std::make_unique<CritiqueFinding>(newUuid(), o, store.clock().now()));
    // The raw category is overwritten after construction, so a test can store a word that no
    // FindingCategory value stands for.
    finding->categoryRaw.set(category);
    return finding;
}

} // namespace

class TestQueueAndReviewRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sourceKind_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<DiscussionQueueItem::SourceKind>("kind");
        QTest::newRow("passage") << u"passage"_s << DiscussionQueueItem::SourceKind::passage;
        QTest::newRow("confirmation") << u"confirmation"_s << DiscussionQueueItem::SourceKind::confirmation;
        // Raw kinds are matched by exact case. A word that is not recognised, or an empty one,
        // reads as a finding.
        QTest::newRow("capital P") << u"Passage"_s << DiscussionQueueItem::SourceKind::finding;
        QTest::newRow("empty") << QString() << DiscussionQueueItem::SourceKind::finding;
    }

    void sourceKind()
    {
        QFETCH(QString, raw);
        QFETCH(DiscussionQueueItem::SourceKind, kind);
        DiscussionQueueItem item;
        item.sourceKindRaw.set(raw);
        QCOMPARE(item.sourceKind(), kind);
    }

    void passageEntries_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("summary");
        const QString exact = QString(140, u'a');
        // Surrounding whitespace is trimmed before counting, so these 144 characters come down to
        // 140 and stay whole.
        QTest::newRow("140 characters whole") << u"\n "_s + exact + u"  "_s << exact;
        // One character over the limit keeps the first 140 and adds an ellipsis, which makes the
        // summary 141 long.
        QTest::newRow("141 characters cut") << exact + u"b"_s << exact + u"…"_s;
        // The e and its combining accent are two code units but one visible character. The limit
        // counts visible characters: 139 plus the accented e make 140, and the z is cut. Counting
        // code units would cut between the e and its accent.
        QTest::newRow("clusters are not split")
            << QString(139, u'a') + u"e\u0301z"_s << QString(139, u'a') + u"e\u0301…"_s;
    }

    void passageEntries()
    {
        QFETCH(QString, passage);
        QFETCH(QString, summary);
        const auto entry = DiscussionQueueItem::entryForPassage(passage, u"  why?  "_s);
        QVERIFY(entry);
        QCOMPARE(entry->displaySummary, summary);
        // The full context is trimmed but not cut, so it still holds the whole passage when the
        // summary ends in an ellipsis.
        QCOMPARE(entry->fullContext, passage.trimmed());
        QCOMPARE(entry->displayCategory, std::optional(u"PASSAGE"_s));
        QCOMPARE(entry->writerNote, std::optional(u"why?"_s));
        QVERIFY(!entry->anchorParagraphIndex && !entry->sourceFindingID && !entry->sourceConfirmationID);
        // A blank passage gives no entry at all, while a blank note still gives an entry, just
        // without a note.
        QVERIFY(!DiscussionQueueItem::entryForPassage(u" \n "_s, u"x"_s));
        QVERIFY(!DiscussionQueueItem::entryForPassage(u"text"_s, u"  "_s)->writerNote);
    }

    void findingAndConfirmationEntries()
    {
        RecordStore store;
        // The recommendation is empty, so the context must end after the reader impact, with no
        // "Recommendation:" label left hanging.
        const auto entry = DiscussionQueueItem::entryFor(*newFinding(store, QString()));
        QCOMPARE(entry.displayCategory, std::optional(u"AUDIENCE"_s));
        QCOMPARE(entry.fullContext, u"Too much jargon.\n\nReader impact: The reader skims."_s);
        // The anchor stays an index counted from 0, unlike the paragraph numbers inside the texts,
        // which are shifted.
        QCOMPARE(entry.anchorParagraphIndex, std::optional<qint64>(6));
        // "Tonal" is not a known category, so the label falls back to structural.
        QCOMPARE(DiscussionQueueItem::entryFor(*newFinding(store, u"Cut it."_s, u"Tonal"_s)).displayCategory,
                 std::optional(u"STRUCTURAL"_s));
        QCOMPARE(DiscussionQueueItem::entryFor(*newFinding(store, u"Cut it."_s)).fullContext,
                 u"Too much jargon.\n\nReader impact: The reader skims.\n\nRecommendation: Cut it."_s);

        // The last text is the reader impact. It is empty, so the context is the summary alone.
        CritiqueConfirmation::Observation o{1, 2, std::nullopt, u"Clear claim."_s, QString()};
        // This confirmation is not put in the store, because building an entry needs only its
        // fields and id.
        CritiqueConfirmation confirmation(newUuid(), o, store.clock().now());
        const auto kept = DiscussionQueueItem::entryFor(confirmation);
        QCOMPARE(kept.displayCategory, std::optional(u"WORKING — KEEP"_s));
        QCOMPARE(kept.fullContext, u"Clear claim."_s);
        QCOMPARE(kept.sourceConfirmationID, std::optional(confirmation.id()));
    }

    // The critique counts paragraphs from 0; what the queue keeps is in the
    // writer's numbers, and the writer's own words stay as written.
    void entriesKeepTheWritersParagraphNumbers()
    {
        RecordStore store;
        CritiqueFinding *finding = newFinding(store, u"Merge \u00B64 into \u00B63."_s);
        finding->summary.set(u"\u00B64 restates \u00B63."_s);
        // In a range both ends move, and each by one only: 4 and 5 become 5 and 6. Replacing all
        // the 4s and then all the 5s would shift the first number twice.
        finding->readerImpact.set(u"By \u00B64\u2013\u00B65 the reader skims."_s);
        // The writer already counts from 1, so this note must come through with its 4 unchanged.
        finding->writerNote.set(u"Is \u00B64 needed?"_s);
        const auto entry = DiscussionQueueItem::entryFor(*finding);
        QCOMPARE(entry.displaySummary, u"\u00B65 restates \u00B64."_s);
        QCOMPARE(entry.fullContext,
                 u"\u00B65 restates \u00B64.\n\nReader impact: By \u00B65\u2013\u00B66 the reader "
                 u"skims.\n\nRecommendation: Merge \u00B65 into \u00B64."_s);
        QCOMPARE(entry.writerNote, std::optional(u"Is \u00B64 needed?"_s));

        // Paragraph 0 is the lowest number the critique can use, and it becomes 1.
        CritiqueConfirmation::Observation o{1, 2, std::nullopt, u"\u00B60 sets the claim."_s,
                                            u"\u00B61 pays it off."_s};
        // The confirmation is a temporary that is gone after this statement, so the entry must
        // hold its own copies of the texts checked below.
        const auto kept = DiscussionQueueItem::entryFor(CritiqueConfirmation(newUuid(), o, store.clock().now()));
        QCOMPARE(kept.displaySummary, u"\u00B61 sets the claim."_s);
        QCOMPARE(kept.fullContext, u"\u00B61 sets the claim.\n\nReader impact: \u00B62 pays it off."_s);

        // A passage is quoted from the writer's own text, so its numbers are left alone, as are
        // those in the note.
        const auto passage = DiscussionQueueItem::entryForPassage(u"As \u00B64 says, the bell rings."_s, u"\u00B64?"_s);
        QCOMPARE(passage->displaySummary, u"As \u00B64 says, the bell rings."_s);
        QCOMPARE(passage->fullContext, u"As \u00B64 says, the bell rings."_s);
        QCOMPARE(passage->writerNote, std::optional(u"\u00B64?"_s));
    }

    void queuingTwiceRemovesTheItem()
    {
        RecordStore store;
        Project *project = store.newProject();
        CritiqueFinding *finding = newFinding(store, u"Cut it."_s);
        DiscussionQueueItem::toggle(store.context(), *project, *finding, store.clock());
        QVERIFY(DiscussionQueueItem::queued(*project, *finding));
        // The ids are kept because the finding is fetched again after the reload along with the
        // project. The second toggle therefore works on newly loaded objects and has to recognise
        // the queued item from what was stored.
        const QUuid projectID = project->id();
        const QUuid findingID = finding->id();
        project = store.reload<Project>(projectID);
        finding = store.context().object<CritiqueFinding>(findingID);
        QCOMPARE(project->discussionQueue().size(), 1);
        QCOMPARE(project->discussionQueue().first()->sourceKind(), DiscussionQueueItem::SourceKind::finding);
        DiscussionQueueItem::toggle(store.context(), *project, *finding, store.clock());
        project = store.reload<Project>(projectID);
        QVERIFY(project->discussionQueue().isEmpty());
    }

    void changeKinds_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<ReviewChangeKind>("kind");
        QTest::newRow("added") << u"added"_s << ReviewChangeKind::added;
        QTest::newRow("removed") << u"removed"_s << ReviewChangeKind::removed;
        // An unknown kind, or a known one in the wrong case, reads as modified.
        QTest::newRow("capital A") << u"Added"_s << ReviewChangeKind::modified;
        QTest::newRow("other") << u"moved"_s << ReviewChangeKind::modified;
    }

    void changeKinds()
    {
        QFETCH(QString, raw);
        QFETCH(ReviewChangeKind, kind);
        ReviewChange change;
        change.kindRaw.set(raw);
        QCOMPARE(change.kind(), kind);
    }

    void changePlaces_data()
    {
        QTest::addColumn<ReviewChangeKind>("kind");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QString>("place");
        // For an added change the index is the number of paragraphs before it, so 0 is the top and
        // 3 is after paragraph 3. For the other kinds it is the index of the paragraph itself,
        // shown plus one, so 2 reads as paragraph 3. The casts are needed because a value's type
        // must match its column's type exactly.
        QTest::newRow("added at top") << ReviewChangeKind::added << qint64(0) << u"at the top"_s;
        QTest::newRow("added after 3") << ReviewChangeKind::added << qint64(3) << u"after ¶ 3"_s;
        QTest::newRow("modified index 2") << ReviewChangeKind::modified << qint64(2) << u"¶ 3"_s;
        QTest::newRow("removed index 0") << ReviewChangeKind::removed << qint64(0) << u"¶ 1"_s;
    }

    void changePlaces()
    {
        QFETCH(ReviewChangeKind, kind);
        QFETCH(qint64, index);
        QFETCH(QString, place);
        ReviewChange change(index, QString(), u"after"_s, kind, true, 0);
        QCOMPARE(change.placeDescription(), place);
    }

    void droppedItems_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("empty") << QString() << QStringList{};
        // The report holds one item per line. Splitting this text also gives two empty pieces,
        // which must not show up as items.
        QTest::newRow("blank lines dropped") << u"a\n\nb\n"_s << QStringList{u"a"_s, u"b"_s};
    }

    void droppedItems()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, items);
        // No check here depends on the time, so the current one will do.
        ManualClock clock(QDateTime::currentDateTimeUtc());
        ReviewResult result(u"reply"_s, clock);
        result.droppedReport.set(report);
        QCOMPARE(result.droppedItems(), items);
    }

    void reviewResultOwnsItsChanges()
    {
        RecordStore store;
        Project *project = store.newProject();
        auto *result = store.context().insert(std::make_unique<ReviewResult>(u"<changes>…</changes>"_s, store.clock()));
        // These defaults are checked before anything is set, so they show what a fresh result
        // starts with.
        QCOMPARE(result->incomplete(), false);
        QCOMPARE(result->droppedReport(), QString());
        QVERIFY(result->changes().isEmpty() && !result->promptID() && !result->requestNote());
        result->project.set(project);
        // The position in this list is the i used below: 0 is removed, 1 is modified and 2 is
        // added.
        const std::vector<ReviewChangeKind> kinds{ReviewChangeKind::removed, ReviewChangeKind::modified,
                                                  ReviewChangeKind::added};
        // The changes go in as 2, 0, 1, so orderedChanges() has to sort them and cannot just
        // return them as inserted. The removed one starts out not accepted, and the other two
        // start accepted.
        for (qint64 i : {2, 0, 1}) {
            const ReviewChangeKind kind = kinds.at(size_t(i));
            auto *change = store.context().insert(
                std::make_unique<ReviewChange>(i, u"before"_s, u"after"_s, kind, kind != ReviewChangeKind::removed, i));
            QCOMPARE(change->staleConfirmed(), false);
            change->result.set(result);
        }
        const QUuid resultID = result->id();
        result = store.reload<ReviewResult>(resultID);
        QList<ReviewChange *> changes = result->orderedChanges();
        QCOMPARE(changes.size(), 3);
        QCOMPARE(changes.at(0)->kind(), ReviewChangeKind::removed);
        QCOMPARE(changes.at(0)->accepted(), false);
        // Confirming a stale change also accepts it: change 0 starts as not accepted and is
        // expected to be accepted after the reload. Toggling change 1 turns its true into false.
        changes.at(0)->confirmStale();
        changes.at(1)->toggleAccepted();
        // Nothing saves these edits explicitly, so the test relies on reload() writing them before
        // it reads the result back.
        result = store.reload<ReviewResult>(resultID);
        changes = result->orderedChanges();
        QVERIFY(changes.at(0)->staleConfirmed() && changes.at(0)->accepted());
        QCOMPARE(changes.at(1)->accepted(), false);

        // Deleting one change leaves the result and the others.
        store.context().remove(changes.at(1));
        store.reopen();
        QCOMPARE(store.rows(u"ReviewChange"_s), 2);
        QCOMPARE(store.rows(u"ReviewResult"_s), 1);
        // Deleting the result takes its changes.
        store.context().remove(store.context().object<ReviewResult>(resultID));
        store.reopen();
        QCOMPARE(store.rows(u"ReviewChange"_s), 0);
        // Deletion goes down from the result to its changes and not up, so the project that holds
        // the result stays.
        QCOMPARE(store.rows(u"Project"_s), 1);
    }
};

QTEST_GUILESS_MAIN(TestQueueAndReviewRecords)
#include "tst_queue_and_review_records.moc"
