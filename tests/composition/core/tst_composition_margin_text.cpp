/*
 * Checks the wording and enabled states of the composition margin: rubric pill, review sheet,
 * proposal card, queue tray, discussion tab, tab badges and selection actions. Most tests put a
 * draft into a fixture through room(), change the view model directly or through the
 * CompositionMargin functions, and compare what the text helpers return with exact strings. The
 * rubric and summary line tests need no model and work from values built by hand. Steps within a
 * test build on the state left by the earlier ones, so their order matters.
 */
#include "CompositionFixture.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/DiscussionTabText.h"
#include "composition/core/DraftProposalCardText.h"
#include "composition/core/MarginTabs.h"
#include "composition/core/QueueTrayText.h"
#include "composition/core/ReviewSheetText.h"
#include "composition/core/RubricPillSummary.h"
#include "composition/core/SelectionActions.h"
#include "composition/services/CompositionConversing.h"
#include "composition/services/CompositionReviewing.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/ReviewChange.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/project/Project.h"

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;
using Segment = RubricPillSummary::Segment;
using Segments = QList<Segment>;

namespace {

// Services that are present but never called here.
struct IdleConversation final : CompositionConversing {
    std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &) override { return {}; }
    QFuture<std::optional<QString>> inferRedraftIntent(WritingType, const QString &,
                                                       const std::vector<Request::Turn> &) override
    {
        // A default-constructed QFuture is already finished and holds no result; code that asked
        // it for a value would get none.
        return {};
    }
};
struct IdleReview final : CompositionReviewing {
    std::unique_ptr<PartialStream<ReviewPartial>> streamReview(const Request &) override { return {}; }
};

// The order runs from best to worst and the expected segments depend on it: the first two levels
// count as meeting, the last two as low, and low segments appear in this order.
const QStringList levels{QStringLiteral("Exemplary"), QStringLiteral("Proficient"), QStringLiteral("Developing"),
                         QStringLiteral("Beginning")};

// Builds one entry per item of placed. A std::nullopt leaves the entry without a line, which the
// pill counts as unrated. Ids count from 0 and names from 1, so the first entry has id "0" and is
// called "Criterion 1".
RubricStanding standing(const QList<std::optional<QString>> &placed, RubricStanding::Freshness freshness)
{
    RubricStanding standing;
    standing.levels = levels;
    standing.freshness = freshness;
    for (qsizetype i = 0; i < placed.size(); ++i) {
        RubricStanding::Entry entry;
        entry.criterion.id = QString::number(i);
        entry.criterion.name = QStringLiteral("Criterion ") + QString::number(i + 1);
        entry.shortName = entry.criterion.name;
        if (placed.at(i)) {
            CritiqueRubricLine line;
            line.id = entry.criterion.id;
            // The level is stored exactly as given, with its case and spaces, so the table rows
            // can test loosely written levels.
            line.level = *placed.at(i);
            entry.line = line;
        }
        standing.entries.push_back(entry);
    }
    return standing;
}

QString marginWords(int count)
{
    // Trimming removes the space after the last word. The result is a single paragraph, and a
    // count of 0 gives an empty string.
    return QStringLiteral("word ").repeated(count).trimmed();
}

} // namespace

class TestCompositionMarginText : public QObject {
    Q_OBJECT

    CompositionViewModel &room(CompositionFixture &f, const QString &text)
    {
        // Both services are supplied so that controls depending on them aren't held back for lack
        // of one. The draft is typed only after the room has appeared. The model returned comes
        // from f, so f has to stay in scope while it's used.
        CompositionViewModel::Services services;
        services.conversationService = std::make_shared<IdleConversation>();
        services.reviewService = std::make_shared<IdleReview>();
        CompositionViewModel &model = f.appear(services);
        f.type(text);
        return model;
    }

private slots:
    void rubricPill_data()
    {
        QTest::addColumn<QList<std::optional<QString>>>("placed");
        // Freshness travels through the table as an int and is cast back to the enum in
        // rubricPill().
        QTest::addColumn<int>("freshness");
        QTest::addColumn<Segments>("segments");
        const auto level = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        // Two Proficient and one Exemplary make "3 meet", two Beginning make the one warning, and
        // the std::nullopt makes "1 unrated". Developing has no entries and so gets no segment,
        // and a current reading adds no note about its age.
        QTest::newRow("example") << QList<std::optional<QString>>{level("Proficient"), level("Proficient"),
                                                                  level("Exemplary"),  level("Beginning"),
                                                                  level("Beginning"),  std::nullopt}
                                 << int(RubricStanding::Freshness::current)
                                 << Segments{{QStringLiteral("Rubric"), false},
                                             {QStringLiteral("3 meet"), false},
                                             {QStringLiteral("2 Beginning"), true},
                                             {QStringLiteral("1 unrated"), false}};
        // Low levels written differently from the list still count under it.
        QTest::newRow("loosely written low levels")
            << QList<std::optional<QString>>{level("beginning"), level(" BEGINNING "), level("Developing")}
            << int(RubricStanding::Freshness::earlierDraft)
            << Segments{{QStringLiteral("Rubric"), false},
                        {QStringLiteral("1 Developing"), true},
                        {QStringLiteral("2 Beginning"), true},
                        {QStringLiteral("earlier draft"), false}};
        // Without a reading the pill gives the number of criteria, in the singular for one, and
        // doesn't call the missing level unrated.
        QTest::newRow("no reading, one criterion")
            << QList<std::optional<QString>>{std::nullopt} << int(RubricStanding::Freshness::noReading)
            << Segments{{QStringLiteral("Rubric"), false}, {QStringLiteral("1 criterion"), false}};
        // A level the scale doesn't list is counted as the cells show it, not
        // as unrated.
        QTest::newRow("levels off the scale")
            << QList<std::optional<QString>>{level("Good"), level("Proficient"), level(" Good"), level("Fair"),
                                             std::nullopt}
            << int(RubricStanding::Freshness::current)
            << Segments{{QStringLiteral("Rubric"), false},
                        {QStringLiteral("1 meet"), false},
                        {QStringLiteral("2 Good"), false},
                        {QStringLiteral("1 Fair"), false},
                        {QStringLiteral("1 unrated"), false}};
        // Counts of zero are left out altogether, so with nothing low or unrated only the title
        // and the "meet" count remain.
        QTest::newRow("all meet") << QList<std::optional<QString>>{level("Exemplary"), level("Proficient")}
                                  << int(RubricStanding::Freshness::current)
                                  << Segments{{QStringLiteral("Rubric"), false}, {QStringLiteral("2 meet"), false}};
    }

    void rubricPill()
    {
        QFETCH(QList<std::optional<QString>>, placed);
        QFETCH(int, freshness);
        QFETCH(Segments, segments);
        const RubricStanding s = standing(placed, RubricStanding::Freshness(freshness));
        const RubricPillSummary summary = RubricPillSummary::of(s, QStringLiteral("Rubric"));
        // Comparing whole lists pins the order of the segments and their warning flags as well as
        // their words.
        QCOMPARE(summary.segments, segments);
        // Every entry the panel draws as low is counted in a warning segment.
        qsizetype low = 0;
        // Low cells are counted through cellIsLow(), separately from the summary, so the panel and
        // the pill can't drift apart. For the loosely written levels this gives 3, matching "1
        // Developing" plus "2 Beginning".
        for (const RubricStanding::Entry &entry : s.entries)
            low += RubricPillSummary::cellIsLow(entry, s.levels) ? 1 : 0;
        qsizetype warned = 0;
        // Takes the count from the segment's first word, so "2 Beginning" adds 2. toInt() gives 0
        // for a word that isn't a number, so a warning segment has to begin with its count for
        // this check to hold.
        for (const Segment &segment : summary.segments)
            warned += segment.isWarning ? segment.text.section(u' ', 0, 0).toInt() : 0;
        QCOMPARE(warned, low);
        // Only the cells that show no level are counted unrated.
        qsizetype dashes = 0;
        // The en dash is what cellLevel() returns for an entry without a line. In "levels off the
        // scale" one of five cells shows it, although Good and Fair aren't in the list either.
        for (const RubricStanding::Entry &entry : s.entries)
            dashes += RubricPillSummary::cellLevel(entry) == QStringLiteral("\u2013") ? 1 : 0;
        qsizetype unrated = 0;
        for (const Segment &segment : summary.segments) {
            if (segment.text.endsWith(QStringLiteral(" unrated")))
                unrated = segment.text.section(u' ', 0, 0).toInt();
        }
        // The row without a reading has one dash but no unrated segment, so the comparison would
        // fail there with 0 against 1.
        if (RubricStanding::Freshness(freshness) != RubricStanding::Freshness::noReading)
            QCOMPARE(unrated, dashes);
    }

    void rubricPanelWords()
    {
        const RubricStanding s = standing({std::nullopt}, RubricStanding::Freshness::earlierDraft);
        const RubricPillSummary summary = RubricPillSummary::of(s, QStringLiteral("Rubric"));
        QCOMPARE(summary.toolTip,
                 QStringLiteral("Where the paper stands on each criterion, from the newest reading. "
                                "That reading was of an earlier draft. Click to see each level."));
        // With the first argument true the tooltip no longer explains the standing and just offers
        // to hide the panel.
        QCOMPARE(summary.toolTipWhen(true, QStringLiteral("Rubric")), QStringLiteral("Hide the rubric"));
        // The title segment goes before the colon and the remaining segments follow, joined by
        // commas.
        QCOMPARE(summary.accessibilityLabel(), QStringLiteral("Rubric: 1 unrated, earlier draft"));
        QCOMPARE(RubricPillSummary::footerNote(RubricStanding::Freshness::earlierDraft),
                 QStringLiteral("From an earlier draft"));
        QCOMPARE(RubricPillSummary::cellLevel(s.entries.front()), QStringLiteral("\u2013"));
        // The spoken label replaces the dash with words, since a bare dash tells a listener
        // nothing.
        QCOMPARE(RubricPillSummary::cellAccessibilityLabel(s.entries.front()),
                 QStringLiteral("Criterion 1, no level yet"));
        QCOMPARE(RubricPillSummary::cellOpacity(RubricStanding::Freshness::earlierDraft), 0.65);
        QCOMPARE(RubricPillSummary::openPanelToolTip(QStringLiteral("Assignment")),
                 QStringLiteral("Show the assignment in the margin"));
        // Five cells fill two columns from the top down. Row 0 pairs indexes 0 and 3, which leaves
        // 1 and 4 for the middle row, and index 2 stands alone in the last row with std::nullopt
        // beside it.
        const QList<std::pair<int, std::optional<int>>> rows = RubricPillSummary::gridRows(5);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0), (std::pair<int, std::optional<int>>{0, 3}));
        QCOMPARE(rows.at(2), (std::pair<int, std::optional<int>>{2, std::nullopt}));
    }

    void reviewSummaryLine_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("applying");
        QTest::addColumn<qint64>("skipped");
        QTest::addColumn<QString>("line");
        // The qint64 casts are required: QTest checks each value against its column's type and
        // aborts on a plain int.
        QTest::newRow("none") << qint64(0) << qint64(0) << qint64(0) << QStringLiteral("No changes proposed.");
        QTest::newRow("one") << qint64(1) << qint64(1) << qint64(0)
                             << QStringLiteral("1 of 1 change will apply \u00B7 uncheck a row to reject it");
        // Of three changes one applies and one is skipped. The third is in neither count and the
        // line doesn't mention it separately.
        QTest::newRow("skipped") << qint64(3) << qint64(1) << qint64(1)
                                 << QStringLiteral("1 of 3 changes will apply \u00B7 uncheck a row to reject it \u00B7 "
                                                   "1 skipped because the draft changed");
        // Changes that exist but are all rejected still get the full line, unlike the "none" row,
        // where there was nothing to decide on.
        QTest::newRow("all rejected") << qint64(2) << qint64(0) << qint64(0)
                                      << QStringLiteral("0 of 2 changes will apply \u00B7 uncheck a row to reject it");
    }

    void reviewSummaryLine()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, applying);
        QFETCH(qint64, skipped);
        QFETCH(QString, line);
        QCOMPARE(ReviewSheetText::summaryLine({total, applying, skipped}), line);
        // Apply depends on the number applying, not on the total: "all rejected" has two changes
        // and still can't be applied.
        QCOMPARE(ReviewSheetText::canApply({total, applying, skipped}), applying > 0);
    }

    // A stale row, confirmed: the summary follows the view model's answers.
    void reviewSheetRows()
    {
        CompositionFixture f;
        // The second paragraph differs from the "Beta." that the revision below was written
        // against, which makes that change stale. "Gamma." still matches its change.
        CompositionViewModel &model = room(f, QStringLiteral("Alpha.\n\nBeta rewritten.\n\nGamma."));
        // insert() takes the object over from the unique_ptr and hands back a plain pointer, used
        // here to link the records; the test never deletes it.
        auto *result = f.context().insert(std::make_unique<ReviewResult>(QString(), f.clock()));
        result->project.set(f.piece);
        // This is the only change created with its flag true. Being stale as well, it counts as
        // skipped and not as applying, which gives the 3, 0, 1 below; the other two add only to
        // the total.
        auto *revised = f.context().insert(std::make_unique<ReviewChange>(
            1, QStringLiteral("Beta."), QStringLiteral("Beta, sharper."), ReviewChangeKind::modified, true, 1));
        revised->result.set(result);
        auto *cut = f.context().insert(std::make_unique<ReviewChange>(2, QStringLiteral("Gamma."), QString(),
                                                                      ReviewChangeKind::removed, false, 0));
        cut->result.set(result);
        auto *top = f.context().insert(
            std::make_unique<ReviewChange>(0, QString(), QStringLiteral("Top."), ReviewChangeKind::added, false, 2));
        top->result.set(result);

        QCOMPARE(ReviewSheetText::counts(model, *result), (ReviewSheetText::Counts{3, 0, 1}));
        const bool stale = margin::isReviewChangeStale(model, *revised);
        QVERIFY(stale);
        // Gives the text that now stands where the change's paragraph was. staleExplanation() uses
        // it to tell a rewritten paragraph from one that is gone, which is the std::nullopt case
        // at the end of this test.
        const std::optional<QString> current = margin::currentTextForReviewChange(model, *revised);
        QCOMPARE(current, QStringLiteral("Beta rewritten."));
        QCOMPARE(ReviewSheetText::staleExplanation(stale, current, false),
                 QStringLiteral("This paragraph changed after Scrivet read it, so Apply will skip this change."));
        QVERIFY(ReviewSheetText::offersApplyAnyway(stale, current, false));
        // Staleness keeps the row at full strength even though the first argument is false. With
        // both arguments false, further down, the row fades to 0.55.
        QCOMPARE(ReviewSheetText::rowOpacity(false, stale), 1.0);
        margin::confirmStaleReviewChange(model, *revised);
        // Confirming moves the change from skipped to applying, from 3, 0, 1 to 3, 1, 0, while the
        // total stays the same.
        QCOMPARE(ReviewSheetText::counts(model, *result), (ReviewSheetText::Counts{3, 1, 0}));
        // The values of stale and current are the ones read before the confirmation, so it's the
        // third argument alone that withdraws the offer.
        QVERIFY(!ReviewSheetText::offersApplyAnyway(stale, current, true));

        QCOMPARE(ReviewSheetText::kindWord(*cut), QStringLiteral("Cut"));
        // The change was created with position 2 and its paragraph is the third: stored positions
        // count from 0 and labels from 1.
        QCOMPARE(ReviewSheetText::positionLabel(*cut), QStringLiteral("\u00B6 3"));
        QCOMPARE(ReviewSheetText::checkboxToolTip(*cut), QStringLiteral("Check to cut this paragraph"));
        QCOMPARE(ReviewSheetText::cutHint(*cut),
                 QStringLiteral("Check the box to cut this paragraph. It stays unless you do."));
        QCOMPARE(ReviewSheetText::rowOpacity(false, false), 0.55);
        QCOMPARE(ReviewSheetText::positionLabel(*top), QStringLiteral("at the top"));
        // An added paragraph has no earlier text to show, so the first box has no label and only
        // the second is named.
        QCOMPARE(ReviewSheetText::firstBoxLabel(*top), std::nullopt);
        QCOMPARE(ReviewSheetText::secondBoxLabel(*top), QStringLiteral("New paragraph"));
        // The kind is stored as a raw string and may hold a value the enum doesn't know; such a
        // change is worded as a revision.
        revised->kindRaw.set(QStringLiteral("odd"));
        QCOMPARE(ReviewSheetText::kindWord(*revised), QStringLiteral("Revised"));
        QCOMPARE(ReviewSheetText::droppedTitle(1), QStringLiteral("1 change left out"));
        QCOMPARE(ReviewSheetText::staleExplanation(true, std::nullopt, false),
                 QStringLiteral(
                     "The paragraph this change was written for isn't in the draft anymore, so Apply will skip it."));
    }

    // 2,500 words may be redrafted whole; at 2,501 the card asks for a section.
    void proposalCardWholePiece()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, marginWords(2500));
        // Choosing a scope while no proposal is open has no effect and doesn't open one, so
        // startDraftProposal() has to come first.
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        QVERIFY(!model.draftProposal());
        model.startDraftProposal();
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        // A fixed locale keeps the grouping comma in "2,500" from depending on the machine's
        // settings.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // This is a copy, so later changes to the model don't reach it.
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        QVERIFY(DraftProposalCardText::primaryEnabled(model, proposal));
        QCOMPARE(DraftProposalCardText::headline(model, proposal, english).text(),
                 QStringLiteral("Here\u2019s what I\u2019ll draft: the whole piece (2,500 words) \u2014 a revision in "
                                "your voice. Add a note if you want something specific."));
        QCOMPARE(DraftProposalCardText::tooLongText(model, proposal, english), std::nullopt);

        // After typing, the scope is built and chosen anew and the local copy is refreshed.
        // Without the refresh the checks below would still look at the 2,500-word proposal.
        f.type(marginWords(2501));
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        proposal = *model.draftProposal();
        QVERIFY(!DraftProposalCardText::primaryEnabled(model, proposal));
        QCOMPARE(DraftProposalCardText::headline(model, proposal, english).text(),
                 QStringLiteral("Here\u2019s what I\u2019ll draft: the whole piece (2,501 words)."));
        QCOMPARE(DraftProposalCardText::tooLongText(model, proposal, english),
                 QStringLiteral("At 2,501 words it\u2019s too long to redraft in one pass without specific notes. "
                                "I\u2019ll go section by section \u2014 pick one:"));

        // One pending note lifts the length limit, because the redraft then has specific notes to
        // work from. The proposal isn't read again: primaryEnabled() finds the notes in the model,
        // so the same 2,501-word copy goes from disabled to enabled.
        auto *note = f.context().insert(std::make_unique<ReviewNote>(std::nullopt, QStringLiteral("tighten"),
                                                                     std::nullopt, f.first->id(), f.clock()));
        note->project.set(f.piece);
        model.setPendingReviewNotes({note});
        QVERIFY(DraftProposalCardText::primaryEnabled(model, proposal));
        QCOMPARE(DraftProposalCardText::flaggedNotesLine(model, proposal),
                 QStringLiteral("Scrivet also works from your 1 flagged note, and changes only what they need."));
    }

    void proposalCardWords()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha.\n\nBeta."));
        // Filled in by hand and never given to the model, so the fields can be combined freely;
        // the helpers take the proposal as an argument.
        CompositionViewModel::DraftProposal proposal;
        proposal.scope = model.paragraphScope(2);
        proposal.isGuess = true;
        QCOMPARE(DraftProposalCardText::primaryLabel(proposal), QStringLiteral("Yes, draft it"));
        // Loading adds a clause to the end of the question and leaves the question itself in
        // place.
        proposal.intentLoading = true;
        QCOMPARE(DraftProposalCardText::headline(model, proposal).text(),
                 QStringLiteral("I think you mean \u00B62 (1 word) \u2014 is that right? \u2014 reading our "
                                "conversation for what you want\u2026"));
        DraftScopeInference::Section section;
        section.title = QStringLiteral("Paragraphs \u00B61\u2013\u00B62");
        section.paragraphs = {1, 2};
        section.words = 1;
        // Candidates take precedence over the guess and the loading flag, both of which are still
        // set. The headline asks for a section, and the primary button is disabled.
        proposal.candidates = {section, section};
        QCOMPARE(DraftProposalCardText::headline(model, proposal).text(),
                 QStringLiteral("Which section do you mean? A few fit what we discussed:"));
        QVERIFY(!DraftProposalCardText::primaryEnabled(model, proposal));
        QCOMPARE(DraftProposalCardText::sectionButtonLabel(section),
                 QStringLiteral("Paragraphs \u00B61\u2013\u00B62 (\u00B61\u2013\u00B62, 1 words)"));
        // Nothing is highlighted in this draft, so the menu item carries the hint in brackets.
        QCOMPARE(DraftProposalCardText::passageItem(model),
                 QStringLiteral("The highlighted passage (highlight text in the draft first)"));
        QCOMPARE(DraftProposalCardText::paragraphItem(2, QStringLiteral("Beta.")),
                 QStringLiteral("\u00B62  \u201CBeta.\u201D"));
    }

    void queueTray()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha."));
        // A failed QVERIFY leaves the test at once, so the dereference of first() below is reached
        // only when an item was queued. The passage doesn't occur in the draft and its note is
        // empty, and both optional lines come back as std::nullopt instead of blank text.
        QVERIFY(margin::queuePassage(model, QStringLiteral("A passage"), QString()));
        const DiscussionQueueItem &item = *model.discussionQueue().first();
        QCOMPARE(QueueTrayText::categoryLabel(item), QStringLiteral("PASSAGE"));
        QCOMPARE(QueueTrayText::paragraphLabel(item), std::nullopt);
        QCOMPARE(QueueTrayText::noteLine(item), std::nullopt);
        QCOMPARE(QueueTrayText::selectionCount(1), QStringLiteral("1 selected"));
        QVERIFY(QueueTrayText::canDiscuss(model));
        // The item is still queued; the streaming reply alone is what turns discussing off.
        model.setConversationStreaming(true);
        QVERIFY(!QueueTrayText::canDiscuss(model));
    }

    // The control where "Draft a revision" stands, through the review's phases.
    void revisionControl()
    {
        using Kind = DiscussionTabText::RevisionControl::Kind;
        using ReviewPhase = CompositionViewModel::ReviewPhase;
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha."));
        // The control is a snapshot worked out from the model's current phase and draft, so it has
        // to be fetched again after each change.
        DiscussionTabText::RevisionControl control = DiscussionTabText::revisionControl(model);
        QCOMPARE(control.kind, Kind::draftRevision);
        QVERIFY(control.enabled);
        model.setReviewPhase(ReviewPhase::generating());
        QCOMPARE(DiscussionTabText::revisionControl(model).text, QStringLiteral("Scrivet is revising the draft\u2026"));
        model.setReviewPhase(ReviewPhase::failed(QStringLiteral("It failed.")));
        control = DiscussionTabText::revisionControl(model);
        QCOMPARE(control.kind, Kind::failed);
        QCOMPARE(control.text, QStringLiteral("It failed."));
        // Dismissing a failure puts the phase back to building, so the failure text has nothing
        // left to come from.
        DiscussionTabText::dismissReviewFailure(model);
        QCOMPARE(model.reviewPhase(), ReviewPhase::building());
        // The phase is still building, but a draft of nothing but spaces counts as empty, so there
        // is no control at all.
        f.type(QStringLiteral("  "));
        QCOMPARE(DiscussionTabText::revisionControl(model).kind, Kind::none);
    }

    void composerReturnKey()
    {
        using Key = DiscussionTabText::ReturnKey;
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha."));
        QVERIFY(DiscussionTabText::showsPlaceholder(model));
        // Whitespace and emptiness are told apart: any typed character hides the placeholder, yet
        // a message of only spaces and line breaks can't be sent, so Return adds another line.
        model.setPendingConversationMessage(QStringLiteral(" \n "));
        QVERIFY(!DiscussionTabText::showsPlaceholder(model));
        QCOMPARE(DiscussionTabText::returnKey(model, false, false), Key::lineBreak);
        model.setPendingConversationMessage(QStringLiteral("Why?"));
        QCOMPARE(DiscussionTabText::returnKey(model, false, false), Key::send);
        // With the second argument true, Return breaks the line even though the message could be
        // sent.
        QCOMPARE(DiscussionTabText::returnKey(model, true, false), Key::lineBreak);
        // An input method composing keeps its Return.
        QCOMPARE(DiscussionTabText::returnKey(model, false, true), Key::ignore);

        // The switch starts off, so the tooltip is checked in that state before setWriteWithMe()
        // turns it on.
        QCOMPARE(DiscussionTabText::writeWithMeToolTip(model), DiscussionTabText::writeWithMeOff);
        margin::setWriteWithMe(model, true);
        QCOMPARE(DiscussionTabText::writeWithMeToolTip(model), DiscussionTabText::writeWithMeOn);
        QVERIFY(DiscussionTabText::showsWriteWithMe(model));
    }

    void turnView()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha."));
        // The speaker "odd" is unknown, so the turn is labelled as Scrivet's and its passage is
        // withheld although it carries "Alpha.". The same turn shows the passage once its speaker
        // is "writer".
        auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
            QStringLiteral("odd"), QString(), 0, f.first->id(), QStringLiteral("Alpha."), false, f.clock()));
        turn->project.set(f.piece);
        QCOMPARE(DiscussionTabText::speakerLabel(*turn), QStringLiteral("SCRIVET"));
        QCOMPARE(DiscussionTabText::quotedPassage(*turn), std::nullopt);
        turn->speakerRaw.set(QStringLiteral("writer"));
        QCOMPARE(DiscussionTabText::speakerLabel(*turn), QStringLiteral("YOU"));
        QCOMPARE(DiscussionTabText::quotedPassage(*turn), QStringLiteral("Alpha."));
        // A revision that is set but empty counts as no revision.
        turn->proposedRevision.set(QString());
        QVERIFY(!DiscussionTabText::showsRevision(*turn));
        turn->proposedRevision.set(QStringLiteral("Beta."));
        QVERIFY(DiscussionTabText::showsRevision(*turn));
        // Discarding takes away only the proposed revision; the turn keeps the excerpt it quoted.
        DiscussionTabText::discardRevision(model, *turn);
        QVERIFY(!DiscussionTabText::showsRevision(*turn));
        QCOMPARE(turn->quotedExcerpt(), QStringLiteral("Alpha."));
    }

    // Two queued items and three unread notes read 5; the discussion tab clears the notes.
    void marginTabs()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("Alpha."));
        margin::queuePassage(model, QStringLiteral("One"), QString());
        margin::queuePassage(model, QStringLiteral("Two"), QString());
        // Starting from another tab makes the later move to the discussion tab by askTheMentor() a
        // real switch.
        model.setMarginTab(CompositionViewModel::MarginTab::discovery);
        model.setUnreadAmbientCount(3);
        QList<MarginTabs::Slot> tabs = MarginTabs::tabSlots(model);
        QCOMPARE(tabs.size(), 4);
        QCOMPARE(tabs.at(0).badge, qsizetype(5));
        // A tab with nothing to count has no badge at all, not a badge of 0.
        QCOMPARE(tabs.at(1).badge, std::nullopt);
        QCOMPARE(tabs.at(2).label, QStringLiteral("Discovery"));
        // The third slot answers for the rubric as well as for discovery. Which of the two it
        // opens depends on the kind of project, as the academic paper below shows.
        QVERIFY(MarginTabs::isSelected(tabs.at(2), CompositionViewModel::MarginTab::rubric));
        QVERIFY(!MarginTabs::isSelected(tabs.at(0), CompositionViewModel::MarginTab::rubric));
        MarginTabs::askTheMentor(model);
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);
        // The slots are fetched again because the earlier list is a snapshot. Of the 5, the three
        // notes are gone and the two queued items remain.
        QCOMPARE(MarginTabs::tabSlots(model).at(0).badge, qsizetype(2));

        CompositionFixture paper(QStringLiteral("academicPaper"));
        CompositionViewModel &academic = room(paper, QStringLiteral("Alpha."));
        QCOMPARE(MarginTabs::tabSlots(academic).at(2).tab, CompositionViewModel::MarginTab::rubric);
        QCOMPARE(MarginTabs::tabSlots(academic).at(2).label, QStringLiteral("Assignment"));
    }

    // A selection of 20 characters is a passage; 19 is not. A typed note
    // freezes the passage.
    void selectionActions()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, QStringLiteral("abcdefghijklmnopqrst and the rest of it."));
        SelectionActions actions;
        // The text has 20 characters with its leading space but 19 without it, so the limit is
        // applied after trimming.
        actions.selectionChanged(model, QStringLiteral(" abcdefghijklmnopqrs"));
        QVERIFY(!actions.selectedPassage());
        actions.selectionChanged(model, QStringLiteral("abcdefghijklmnopqrst"), 0);
        QCOMPARE(actions.selectedPassage(), QStringLiteral("abcdefghijklmnopqrst"));
        actions.setAnnotationNote(QStringLiteral("Is this landing?"));
        // This selection has 19 characters, too short to be a passage. The note keeps the earlier
        // passage in the actions, while the model's own editor selection isn't frozen and becomes
        // std::nullopt.
        actions.selectionChanged(model, QStringLiteral("and the rest of it."));
        QCOMPARE(actions.selectedPassage(), QStringLiteral("abcdefghijklmnopqrst"));
        QCOMPARE(model.editorSelectionPassage(), std::nullopt);

        // Request Feedback waits while a read runs: passage and note stay.
        model.setPassageFeedbackStreaming(true);
        QVERIFY(!SelectionActions::canRequestFeedback(model));
        // The tooltip has text only while the request is refused, to give the reason; once the
        // read ends it's empty again.
        QVERIFY(!SelectionActions::requestFeedbackToolTip(model).isEmpty());
        QVERIFY(!actions.requestFeedback(model));
        QCOMPARE(actions.selectedPassage(), QStringLiteral("abcdefghijklmnopqrst"));
        QCOMPARE(actions.annotationNote(), QStringLiteral("Is this landing?"));
        model.setPassageFeedbackStreaming(false);
        QVERIFY(SelectionActions::requestFeedbackToolTip(model).isEmpty());

        // A successful call returns the confirmation to show, then releases the passage and the
        // note. The note isn't lost: it travels with the queued item as its writerNote.
        QCOMPARE(actions.addToDiscussion(model), QStringLiteral("Added to Discussion queue"));
        QVERIFY(!actions.selectedPassage());
        QVERIFY(actions.annotationNote().isEmpty());
        QCOMPARE(model.discussionQueue().first()->writerNote(), QStringLiteral("Is this landing?"));

        // Nothing queued, nothing confirmed.
        actions.selectionChanged(model, QStringLiteral("abcdefghijklmnopqrst"));
        f.workspace().setActiveProject(nullptr);
        QCOMPARE(actions.addToDiscussion(model), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestCompositionMarginText)
#include "tst_composition_margin_text.moc"
