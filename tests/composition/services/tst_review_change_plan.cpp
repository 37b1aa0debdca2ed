/*
 * Checks how proposed paragraph changes become a reviewable plan, and how such a plan is applied
 * to a draft that may have been edited meanwhile. Proposals count paragraphs from 1 while planned
 * items hold zero-based indexes, and the helpers build both so that a row reads as input against
 * result. Qt Test runs a _data slot before the slot it is named after and feeds that slot one row
 * at a time, so column names and types have to match the QFETCH lines. The last slot calls the
 * placement, staleness and normalising functions directly.
 */
#include "composition/services/ReviewChangePlan.h"

#include <QTest>

using namespace scrivet;
using Kind = ProposedReviewChange::Kind;
using Changes = std::vector<ProposedReviewChange>;
using Item = ReviewChangePlan::Item;
using Items = std::vector<Item>;

namespace {

// The number is the one a proposal uses, counted from 1, so revisedParagraph(3, ...) is about
// five[2].
ProposedReviewChange revisedParagraph(qint64 paragraph, QString text)
{
    return {Kind::revise, paragraph, std::move(text)};
}
// The number is how many paragraphs stand before the new one: 0 puts it at the top, 2 puts it
// between ¶2 and ¶3.
ProposedReviewChange insert(qint64 after, QString text)
{
    return {Kind::insert, after, std::move(text)};
}
ProposedReviewChange deletion(qint64 paragraph)
{
    return {Kind::remove, paragraph, QString()};
}

// The index is zero-based, one less than the proposal's number. The closing flags are accepted and
// staleConfirmed: a revision starts out accepted, but not confirmed for a paragraph whose text has
// changed since.
Item modified(qint64 index, QString before, QString after)
{
    return {ReviewChangeKind::modified, index, std::move(before), std::move(after), true, false};
}
// The position is not shifted down as it is for the other kinds. It stays the count of paragraphs
// in front, which is also the list index to insert at. The anchor is the text of the paragraph
// just before it, empty at the top.
Item added(qint64 after, QString anchor, QString text)
{
    return {ReviewChangeKind::added, after, std::move(anchor), std::move(text), true, false};
}
// A removal starts out unaccepted, so applying the plan leaves its paragraph alone until accepted
// is set.
Item removed(qint64 index, QString before)
{
    return {ReviewChangeKind::removed, index, std::move(before), QString(), false, false};
}

const QStringList five{QStringLiteral("The harbor was quiet at dawn."),
                       QStringLiteral("My father mended nets on the pier."),
                       QStringLiteral("We never spoke about the storm."),
                       QStringLiteral("Years later I found his logbook."), QStringLiteral("It ended mid-sentence.")};

} // namespace

class TestReviewChangePlan : public QObject {
    Q_OBJECT

private slots:
    void plan_data()
    {
        QTest::addColumn<QStringList>("paragraphs");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<Items>("expected");
        QTest::addColumn<QStringList>("dropped");

        // Curly quotes, the em dash, the no-break space and the ellipsis compare equal to their
        // plain forms, and runs of spaces count as one. Such a revision vanishes without a dropped
        // note, since nothing was lost.
        QTest::newRow("typographic twin is no change")
            << QStringList{QStringLiteral("He said \u201Cwait\u201D \u2014 and\u00A0left\u2026")}
            << Changes{revisedParagraph(1, QStringLiteral("He said \"wait\"  -  and left..."))} << Items{}
            << QStringList{};
        QTest::newRow("case counts") << QStringList{QStringLiteral("Quiet.")}
                                     << Changes{revisedParagraph(1, QStringLiteral("quiet."))}
                                     << Items{modified(0, QStringLiteral("Quiet."), QStringLiteral("quiet."))}
                                     << QStringList{};
        // The first change to a paragraph wins by its place in the input, whatever the later one
        // does. The next row shows the same across kinds, with a deletion ahead of a revision.
        QTest::newRow("two revises of one paragraph")
            << five
            << Changes{revisedParagraph(3, QStringLiteral("We spoke once.")),
                       revisedParagraph(3, QStringLiteral("Never."))}
            << Items{modified(2, five[2], QStringLiteral("We spoke once."))}
            << QStringList{QStringLiteral("\u00B63 had two changes. The first was kept.")};
        QTest::newRow("delete then revise")
            << five << Changes{deletion(2), revisedParagraph(2, QStringLiteral("Nets."))} << Items{removed(1, five[1])}
            << QStringList{QStringLiteral("\u00B62 had two changes. The first was kept.")};
        QTest::newRow("revise outside, plural")
            << five << Changes{revisedParagraph(7, QStringLiteral("x"))} << Items{}
            << QStringList{
                   QStringLiteral("A revise named \u00B67, but the draft has 5 paragraphs, so it was left out.")};
        // Numbering starts at 1, so ¶0 is outside for a deletion or a revision, though 0 is valid
        // for an insertion. The note also has to switch to the singular "1 paragraph".
        QTest::newRow("delete outside, singular")
            << QStringList{five[0]} << Changes{deletion(0)} << Items{}
            << QStringList{
                   QStringLiteral("A delete named \u00B60, but the draft has 1 paragraph, so it was left out.")};
        QTest::newRow("insert outside")
            << five << Changes{insert(6, QStringLiteral("x"))} << Items{}
            << QStringList{QStringLiteral(
                   "An insertion after \u00B66 fell outside the draft (5 paragraphs), so it was left out.")};
        // Two nearly equal texts split by a blank line are read as alternatives to choose from,
        // not as two new paragraphs, so neither is kept.
        QTest::newRow("insert with alternate versions")
            << five << Changes{insert(0, QStringLiteral("The sea was calm today.\n\nThe sea was calm today!"))}
            << Items{}
            << QStringList{QStringLiteral(
                   "The paragraph inserted after \u00B60 came back as alternate versions, so it was left out.")};
        QTest::newRow("revise with alternate versions")
            << five << Changes{revisedParagraph(2, QStringLiteral("He mended nets.\n\nHe mended the nets."))} << Items{}
            << QStringList{QStringLiteral(
                   "The revision of \u00B62 came back as alternate versions instead of one, so it was left out.")};
        // At the top there is no paragraph in front to repeat, so near twins both stay. The next
        // row sends the same kind of pair after ¶2, where the second one is dropped.
        QTest::newRow("two near inserts at the top are both kept")
            << five
            << Changes{insert(0, QStringLiteral("The sea was calm today.")),
                       insert(0, QStringLiteral("The sea was calm today!"))}
            << Items{added(0, QString(), QStringLiteral("The sea was calm today.")),
                     added(0, QString(), QStringLiteral("The sea was calm today!"))}
            << QStringList{};
        QTest::newRow("repeated insert after 2")
            << five
            << Changes{insert(2, QStringLiteral("Gulls circled the boats.")),
                       insert(2, QStringLiteral("Gulls circled the boats!"))}
            << Items{added(2, five[1], QStringLiteral("Gulls circled the boats."))}
            << QStringList{QStringLiteral(
                   "A paragraph inserted after \u00B62 repeated the one before it, so it was left out.")};
        // The insertion is compared with ¶2 as it will read after its revision, not as it reads in
        // the draft. The result doesn't depend on the insertion coming first in the input.
        QTest::newRow("insert repeating the revised paragraph")
            << five
            << Changes{insert(2, QStringLiteral("Gulls circled the boats.")),
                       revisedParagraph(2, QStringLiteral("Gulls circled the boats!"))}
            << Items{modified(1, five[1], QStringLiteral("Gulls circled the boats!"))}
            << QStringList{QStringLiteral(
                   "A paragraph inserted after \u00B62 repeated the one before it, so it was left out.")};
        // Items come out by place in the draft, not in input order. The insertion after ¶1 sorts
        // behind the removal of ¶1 and keeps that paragraph's text as its anchor, even though the
        // paragraph is to go.
        QTest::newRow("draft order") << five
                                     << Changes{revisedParagraph(4, QStringLiteral("Later I found it.")),
                                                insert(1, QStringLiteral("Boats rocked.")),
                                                insert(0, QStringLiteral("Before.")), deletion(1)}
                                     << Items{added(0, QString(), QStringLiteral("Before.")), removed(0, five[0]),
                                              added(1, five[0], QStringLiteral("Boats rocked.")),
                                              modified(3, five[3], QStringLiteral("Later I found it."))}
                                     << QStringList{};
    }

    void plan()
    {
        QFETCH(QStringList, paragraphs);
        QFETCH(Changes, changes);
        QFETCH(Items, expected);
        QFETCH(QStringList, dropped);
        const ReviewChangePlan::Plan plan = ReviewChangePlan::items(changes, paragraphs);
        QCOMPARE(plan.items, expected);
        QCOMPARE(plan.dropped, dropped);
    }

    void applying_data()
    {
        QTest::addColumn<Items>("items");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<qint64>>("counts");

        const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        // Index 3 now holds "C", so the item is looked up by its old text and found once, at index
        // 0. The counts are applied, not accepted and skipped, in that order.
        QTest::newRow("moved paragraph found by text")
            << Items{modified(3, QStringLiteral("D"), QStringLiteral("D2"))}
            << QStringList{QStringLiteral("D"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
            << QStringList{QStringLiteral("D2"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}
            << QList<qint64>{1, 0, 0};
        // "B" no longer occurs anywhere, so the edit made meanwhile is left as it is and the item
        // is skipped.
        QTest::newRow("edited paragraph skipped")
            << Items{modified(1, QStringLiteral("B"), QStringLiteral("B2"))}
            << QStringList{QStringLiteral("A"), QStringLiteral("Bx"), QStringLiteral("C")}
            << QStringList{QStringLiteral("A"), QStringLiteral("Bx"), QStringLiteral("C")} << QList<qint64>{0, 0, 1};
        // With staleConfirmed set, the paragraph at the stored index is replaced although its text
        // differs, so "Bx" is overwritten.
        Item confirmed = modified(1, QStringLiteral("B"), QStringLiteral("B2"));
        confirmed.staleConfirmed = true;
        QTest::newRow("edited paragraph confirmed")
            << Items{confirmed} << QStringList{QStringLiteral("A"), QStringLiteral("Bx"), QStringLiteral("C")}
            << QStringList{QStringLiteral("A"), QStringLiteral("B2"), QStringLiteral("C")} << QList<qint64>{1, 0, 0};
        // One item may yield several paragraphs or none. "A" becomes two and "B" becomes blank and
        // disappears, yet the second item must still hit "B" after the first one has lengthened
        // the list.
        QTest::newRow("blank line splits, empty leaves nothing")
            << Items{modified(0, QStringLiteral("A"), QStringLiteral("A1\n\nA2")),
                     modified(1, QStringLiteral("B"), QStringLiteral("  "))}
            << abc << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("C"), QStringLiteral("D")}
            << QList<qint64>{2, 0, 0};
        // Positions refer to the list as it was passed in. "End" goes after the fourth original
        // paragraph and lands at index 5, because "Top" has moved everything down by one.
        QTest::newRow("removal not accepted, insertions placed")
            << Items{removed(1, QStringLiteral("B")), added(0, QString(), QStringLiteral("Top")),
                     added(4, QStringLiteral("D"), QStringLiteral("End"))}
            << abc << QStringList{QStringLiteral("Top"), QStringLiteral("A"), QStringLiteral("B"),
                                  QStringLiteral("C"),   QStringLiteral("D"), QStringLiteral("End")}
            << QList<qint64>{2, 1, 0};
        // "Same" is missing at index 0 and occurs twice elsewhere. With no way to tell which one
        // was meant, the item is skipped rather than placed on the first match.
        QTest::newRow("twin paragraphs cannot relocate")
            << Items{modified(0, QStringLiteral("Same"), QStringLiteral("New"))}
            << QStringList{QStringLiteral("Other"), QStringLiteral("Same"), QStringLiteral("Same")}
            << QStringList{QStringLiteral("Other"), QStringLiteral("Same"), QStringLiteral("Same")}
            << QList<qint64>{0, 0, 1};
        QTest::newRow("second change to one paragraph skipped")
            << Items{modified(0, QStringLiteral("A"), QStringLiteral("A2")),
                     [] {
                         // It has to be accepted here, or it would be counted as not accepted
                         // instead of as a skipped second change.
                         Item item = removed(0, QStringLiteral("A"));
                         item.accepted = true;
                         return item;
                     }()}
            << abc << QStringList{QStringLiteral("A2"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}
            << QList<qint64>{1, 0, 1};
    }

    void applying()
    {
        QFETCH(Items, items);
        QFETCH(QStringList, current);
        QFETCH(QStringList, expected);
        QFETCH(QList<qint64>, counts);
        const ReviewChangePlan::Applied applied = ReviewChangePlan::apply(items, current);
        QCOMPARE(applied.paragraphs, expected);
        // The extra parentheses keep the macro from splitting the braced list at its commas. In
        // each row the counts add up to the number of items.
        QCOMPARE((QList<qint64>{applied.applied, applied.notAccepted, applied.skipped}), counts);
    }

    void stalenessAndPlacement()
    {
        const QStringList now{QStringLiteral("A"), QStringLiteral("B changed"), QStringLiteral("C")};
        Item item = modified(1, QStringLiteral("B"), QStringLiteral("B2"));
        // No value means the paragraph can't be found. Zero is a real position, so it can't serve
        // as that signal.
        QVERIFY(!ReviewChangePlan::currentPosition(item, now));
        QVERIFY(!ReviewChangePlan::willApply(item, now));
        item.staleConfirmed = true;
        QVERIFY(ReviewChangePlan::willApply(item, now));
        // Confirming lifts only the text check. The list has indexes 0 to 2, so index 3 leaves
        // nothing to replace.
        item.paragraphIndex = 3;
        QVERIFY(!ReviewChangePlan::willApply(item, now));

        // An addition follows its anchor when it moved.
        const Item addition = added(1, QStringLiteral("A"), QStringLiteral("New"));
        // The anchor "A" is now at index 1, so the new paragraph belongs at 2, right behind it.
        QCOMPARE(ReviewChangePlan::currentPosition(addition, {QStringLiteral("C"), QStringLiteral("A")}), 2);
        QVERIFY(!ReviewChangePlan::currentPosition(addition, {QStringLiteral("C")}));
        // An insertion at the top needs no anchor, so it finds its place even in an empty draft.
        QCOMPARE(ReviewChangePlan::currentPosition(added(0, QString(), QStringLiteral("x")), {}), 0);
        // The ends are trimmed, the newline and tab shrink to one space, and the en dash turns
        // into a hyphen just as the em dash does above.
        QCOMPARE(ReviewChangePlan::normalized(QStringLiteral("  a\u2019s \u2013\n\tb  ")), QStringLiteral("a's - b"));
    }
};

// No test needs a window, so this main starts only a core application. The .moc include has to
// follow the class, because Q_OBJECT is used in a source file here.
QTEST_GUILESS_MAIN(TestReviewChangePlan)
#include "tst_review_change_plan.moc"
