/*
 * Pins down the wording and small display decisions of the critique screen: the reader chip, meta
 * lines, labels, the action row, streaming text, the paper check and the closing letter. Nearly
 * all of it calls functions that turn values into text or a state, so most tests are tables of
 * input and expected output; the meta line and brief facts also need a stored piece. Two rules
 * recur: absent and blank values need separate care, and paragraph numbers are stored from 0 but
 * shown from 1. Times are formatted in a zone and numbers in a locale that the tests pass in, so
 * results do not depend on the machine.
 */
#include "CritiqueTestSupport.h"
#include "critique/core/CritiqueScreenText.h"
#include "model/critique/CritiqueResult.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using LiveSection = CritiqueViewModel::LiveSection;

namespace {

// Passed to each call that formats a time, and used to build the expected dates, so an hour such
// as 3:07 PM is the same wherever the test runs.
const QTimeZone utc = QTimeZone::utc();

// Conditioning can be absent, blank or filled, and the chip depends on it: an archetype without
// usable conditioning does not count as a reader.
Recipient archetype(const QString &label, const std::optional<QString> &conditioning)
{
    Recipient r;
    r.kind = Recipient::Kind::archetype;
    r.archetypeID = QStringLiteral("a");
    r.archetypeLabel = label;
    r.archetypeConditioning = conditioning;
    return r;
}

// The kind stays at its default, and the fields are taken as optionals so that a row can tell an
// empty relationship from a missing one.
Recipient describedRecipient(const std::optional<QString> &relationship, const std::optional<QString> &cares)
{
    Recipient r;
    r.relationship = relationship;
    r.caresAbout = cares;
    return r;
}

// Builds one item for each status, named R1, R2 and so on in order. Two statuses of met, for
// example, give an audit of two met items; an empty list gives an audit with no items.
RequirementsAudit auditOf(std::initializer_list<RequirementsAudit::Status> statuses)
{
    RequirementsAudit audit;
    int i = 0;
    for (RequirementsAudit::Status status : statuses)
        audit.items.push_back({QStringLiteral("R%1").arg(++i), status, {}, QString()});
    return audit;
}

} // namespace

class tst_screen_text : public QObject {
    Q_OBJECT

private slots:
    void readerChip_data()
    {
        QTest::addColumn<std::optional<Recipient>>("recipient");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("hasReader");
        QTest::addColumn<QString>("toolTipStart");
        // Marked below as coming from the brief, which changes both the chip's ending and the
        // tooltip's wording for an otherwise ordinary described reader.
        Recipient grader = describedRecipient(QStringLiteral("Grader"), QStringLiteral("The rubric."));
        grader.origin = Recipient::Origin::brief;
        QTest::newRow("none") << std::optional<Recipient>() << QStringLiteral("Pick a reader") << false
                              << QStringLiteral("Pick a reader \u2014 Describe the reader");
        // Blank conditioning is treated like none, so the chip asks for a reader even though the
        // label "Editor" is filled in.
        QTest::newRow("archetype without conditioning")
            << std::optional<Recipient>(archetype(QStringLiteral("Editor"), QStringLiteral("  ")))
            << QStringLiteral("Pick a reader") << false << QStringLiteral("Pick a reader \u2014 ");
        QTest::newRow("archetype") << std::optional<Recipient>(archetype(QStringLiteral("Editor"), QStringLiteral("x")))
                                   << QStringLiteral("Reading as Editor") << true
                                   << QStringLiteral("Reading as Editor \u2014 Change the reader");
        // The reverse of the row above: the conditioning is there and only the label is blank, so
        // this is a reader, shown under the fallback name "Reader".
        QTest::newRow("blank label") << std::optional<Recipient>(archetype(QStringLiteral(" "), QStringLiteral("x")))
                                     << QStringLiteral("Reading as Reader") << true << QStringLiteral("Reading as");
        // An empty relationship does not make the reader disappear, since there is still something
        // it cares about; the chip uses a general name instead.
        QTest::newRow("blank relationship")
            << std::optional<Recipient>(describedRecipient(QStringLiteral(""), QStringLiteral("Numbers.")))
            << QStringLiteral("Reading as A specific reader") << true << QStringLiteral("Reading as A specific");
        QTest::newRow("brief") << std::optional<Recipient>(grader) << QStringLiteral("Grader \u00B7 from your rubric")
                               << true << QStringLiteral("Grader \u2014 Scrivet built this reader");
    }

    void readerChip()
    {
        QFETCH(std::optional<Recipient>, recipient);
        QFETCH(QString, chip);
        QFETCH(bool, hasReader);
        QFETCH(QString, toolTipStart);
        const CritiqueReaderChipText text = CritiqueReaderChipText::forRecipient(recipient);
        // The three parts are joined before comparing, so the row fixes the whole chip text and
        // not where it is split.
        QCOMPARE(text.prefix + text.name + text.suffix, chip);
        QCOMPARE(text.hasReader, hasReader);
        QVERIFY2(text.toolTip().startsWith(toolTipStart), qPrintable(text.toolTip()));
        // The suffix belongs to the chip alone. This is checked on each row, though only the
        // brief's reader has that suffix to leak.
        QVERIFY(!text.toolTip().contains(QStringLiteral("from your rubric")));
    }

    // The meta line gives the draft's count of readings, the same on each of
    // them, the earliest included; one reading has no count, a reading
    // without a draft neither.
    void metaLineCountsTheDraftsReadings()
    {
        CritiqueEnv env;
        Project *p = env.piece();
        Draft *draft = p->drafts().first();
        // Each time below is counted from this 3:07 PM, so add(10) is shown as 3:17 PM.
        const QDateTime base(QDate(2026, 3, 4), QTime(15, 7), utc);
        const auto add = [&](int minutes) {
            auto *reading = env.context().insert(std::make_unique<CritiqueResult>(
                QUuid::createUuid(), CritiqueResult::Reading{}, base.addSecs(minutes * 60), QStringLiteral("r.json")));
            reading->draft.set(draft);
            return reading;
        };
        CritiqueResult *second = add(10);
        // Must be checked before the other readings are added: with a single reading on the draft
        // the line ends at the version.
        QCOMPARE(critiqueScreen::readingMetaLine(*second, utc), QStringLiteral("Mar 4, 3:17 PM \u00B7 v1"));
        // Stored after the other one but dated ten minutes before it, so storing order and time
        // order disagree.
        CritiqueResult *first = add(0);
        // Has exactly the same time as the second reading. A number worked out from positions in
        // time would be unclear for this pair; a plain count is 3 for both.
        CritiqueResult *tie = add(10);
        second->setRecipient(archetype(QStringLiteral("Editor"), QStringLiteral("Reads closely.")));
        // The earliest of the three also says 3, because the number is how many readings the draft
        // has and not which one this is.
        QCOMPARE(critiqueScreen::readingMetaLine(*first, utc),
                 QStringLiteral("Mar 4, 3:07 PM \u00B7 v1 \u00B7 reading 3 of this draft"));
        // The reader's label goes between the version and the count, and is left out when the
        // reading has no reader.
        QCOMPARE(critiqueScreen::readingMetaLine(*second, utc),
                 QStringLiteral("Mar 4, 3:17 PM \u00B7 v1 \u00B7 Editor \u00B7 reading 3 of this draft"));
        QCOMPARE(critiqueScreen::readingMetaLine(*tie, utc),
                 QStringLiteral("Mar 4, 3:17 PM \u00B7 v1 \u00B7 reading 3 of this draft"));
        // With no draft set there is neither a version nor a count to give, so only the time is
        // left.
        auto *loose = env.context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), CritiqueResult::Reading{}, base, QStringLiteral("r.json")));
        QCOMPARE(critiqueScreen::readingMetaLine(*loose, utc), QStringLiteral("Mar 4, 3:07 PM"));
    }

    // Paragraph labels show from 1, as Composition does; the number handed
    // on stays the stored one.
    void paragraphLabelsFromOne()
    {
        QCOMPARE(critiqueScreen::paragraphLabel(0), QStringLiteral("\u00B61"));
        QCOMPARE(critiqueScreen::paragraphLabel(7), QStringLiteral("\u00B68"));
        // The stored number 7 goes in and the text says 8; the flag only chooses where the
        // paragraph will be shown.
        QCOMPARE(critiqueScreen::paragraphHelp(7, true), QStringLiteral("Show paragraph 8 in the draft below"));
        QCOMPARE(critiqueScreen::paragraphHelp(7, false), QStringLiteral("Show paragraph 8 in Findings"));
    }

    void briefFacts()
    {
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, WritingType::academicPaper);
        CritiqueViewModel &vm = env.make();
        std::optional<CritiqueBriefFacts> facts = CritiqueBriefFacts::of(vm);
        // An academic paper has facts even before a document is added. They are present but say
        // there is nothing yet, which differs from the absent facts of the essay below.
        QVERIFY(facts);
        QVERIFY(!facts->hasDocuments);
        QVERIFY(!facts->hasRubric);
        env.addBrief(p);
        // The facts are worked out afresh on each call and kept as a value, so they have to be
        // asked for again after the brief changes.
        facts = CritiqueBriefFacts::of(vm);
        QCOMPARE(facts->documentCount, 1);
        QVERIFY(!facts->hasRubric); // a prompt document
        // A role outside the known ones still counts as a rubric, so the test is not limited to
        // one exact role string.
        p->briefDocuments().first()->roleRaw.set(QStringLiteral("something else"));
        QVERIFY(CritiqueBriefFacts::of(vm)->hasRubric);
        // The document is still attached at this point; the writing type alone takes the facts
        // away.
        p->writingTypeRaw.set(QStringLiteral("personalEssay"));
        QVERIFY(!CritiqueBriefFacts::of(vm));
    }

    void mechanicsNote()
    {
        // No pending change gives an empty string, not a sentence saying so.
        QCOMPARE(critiqueScreen::mechanicsNoteText(MechanicsNoteState::none), QString());
        QCOMPARE(critiqueScreen::mechanicsNoteText(MechanicsNoteState::onForNextReading),
                 QStringLiteral("Grammar check on for the next reading"));
        QCOMPARE(critiqueScreen::mechanicsNoteText(MechanicsNoteState::offForNextReading),
                 QStringLiteral("Grammar check off for the next reading"));
    }

    // The noun follows the total, not the number pinned: "1 of 5 findings" but "0 of 1 finding". A
    // total of 0 takes the plural.
    void pinnedSummary_data()
    {
        QTest::addColumn<int>("pinned");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of five") << 1 << 5 << QStringLiteral("1 of 5 findings pinned");
        QTest::newRow("none of one") << 0 << 1 << QStringLiteral("0 of 1 finding pinned");
        QTest::newRow("one of one") << 1 << 1 << QStringLiteral("1 of 1 finding pinned");
        QTest::newRow("none") << 0 << 0 << QStringLiteral("0 of 0 findings pinned");
    }

    void pinnedSummary()
    {
        QFETCH(int, pinned);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(critiqueScreen::pinnedSummary(pinned, count), text);
    }

    void primaryActions_data()
    {
        QTest::addColumn<bool>("final");
        QTest::addColumn<QString>("readiness");
        QTest::addColumn<int>("state");
        QTest::newRow("no reading") << false << QString() << int(PrimaryActionsState::revise);
        QTest::newRow("close") << false << QStringLiteral("close") << int(PrimaryActionsState::revise);
        QTest::newRow("not yet") << false << QStringLiteral("not_yet") << int(PrimaryActionsState::revise);
        // The comparison is case-sensitive: "Ready" is not the stored value "ready", so it falls
        // back to revising like any unknown value.
        QTest::newRow("unknown") << false << QStringLiteral("Ready") << int(PrimaryActionsState::revise);
        QTest::newRow("ready") << false << QStringLiteral("ready") << int(PrimaryActionsState::ready);
        // A final date decides on its own, whatever the last reading said about readiness.
        QTest::newRow("final wins") << true << QStringLiteral("close") << int(PrimaryActionsState::final);
    }

    void primaryActions()
    {
        QFETCH(bool, final);
        QFETCH(QString, readiness);
        QFETCH(int, state);
        // Only the presence of the date matters to the state, so the current time does no harm
        // here.
        const std::optional<QDateTime> at =
            final ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt;
        // An empty readiness in the table stands for no reading and is passed as absent. The
        // states are compared as int because that is how the table holds them.
        QCOMPARE(int(critiqueScreen::primaryActionsState(
                     at, readiness.isEmpty() ? std::nullopt : std::optional<QString>(readiness))),
                 state);
    }

    void primaryWording()
    {
        const QDateTime at(QDate(2026, 12, 15), QTime(10, 0), utc);
        // The same date appears under two wordings; the flag alone picks between "Final" and
        // "Ready to submit".
        QCOMPARE(critiqueScreen::finalLabel(false, at, utc), QStringLiteral("Final \u00B7 Dec 15, 2026"));
        QCOMPARE(critiqueScreen::finalLabel(true, at, utc), QStringLiteral("Ready to submit \u00B7 Dec 15, 2026"));
        QCOMPARE(critiqueScreen::markFinalLabel(true), QStringLiteral("Ready to submit"));
        QCOMPARE(critiqueScreen::markFinalLabel(false), QStringLiteral("Make it final"));
        QCOMPARE(critiqueScreen::startRevisingLabel(true), QStringLiteral("Start revising"));
        QCOMPARE(critiqueScreen::startRevisingLabel(false), QStringLiteral("Start revising in Composition"));
        // Of the five cases, keep revising is offered in two: when the state is ready or final and
        // the flag is false. In the revise state it stays hidden even with the flag false.
        QVERIFY(!critiqueScreen::showsKeepRevising(PrimaryActionsState::ready, true));
        QVERIFY(critiqueScreen::showsKeepRevising(PrimaryActionsState::ready, false));
        QVERIFY(critiqueScreen::showsKeepRevising(PrimaryActionsState::final, false));
        QVERIFY(!critiqueScreen::showsKeepRevising(PrimaryActionsState::final, true));
        QVERIFY(!critiqueScreen::showsKeepRevising(PrimaryActionsState::revise, false));
    }

    // The sections offered and the live dot: only the reader's experience
    // segment, and only for its tags and the argument.
    void sectionsAndLiveDot()
    {
        QCOMPARE(critiqueScreen::offeredSections(false),
                 (QList<CritiqueSection>{CritiqueSection::findings, CritiqueSection::readerExperience}));
        // With a rubric the bar gains a section at the front, so code must not count on findings
        // being the first one.
        QCOMPARE(critiqueScreen::offeredSections(true).first(), CritiqueSection::rubric);
        QCOMPARE(critiqueScreen::liveSectionForBar(std::nullopt), std::nullopt);
        QCOMPARE(critiqueScreen::liveSectionForBar(LiveSection{QStringLiteral("central_argument"), QString()}),
                 CritiqueSection::readerExperience);
        QCOMPARE(critiqueScreen::liveSectionForBar(LiveSection{QStringLiteral("opening_hook"), QStringLiteral("a")}),
                 CritiqueSection::readerExperience);
        // Findings being streamed light no dot, although findings is a section of the bar too.
        QCOMPARE(critiqueScreen::liveSectionForBar(LiveSection{QStringLiteral("findings"), QString()}), std::nullopt);
        // The count is shown even at zero.
        QCOMPARE(critiqueSectionTitle(CritiqueSection::findings, 0), QStringLiteral("Findings (0)"));
        // Empty and absent differ here. An empty text is passed through and gives no help, while
        // an absent one falls back to the name of the readiness, "Close".
        QCOMPARE(critiqueScreen::compactBandHelp(CritiqueReadiness::close, QString()), QString());
        QCOMPARE(critiqueScreen::compactBandHelp(CritiqueReadiness::close, std::nullopt), QStringLiteral("Close"));
        QCOMPARE(critiqueScreen::sectionBannerTitle(QStringLiteral("Methods"),
                                                    QDateTime(QDate(2026, 3, 4), QTime(15, 7), utc), utc),
                 QStringLiteral("Section reading \u00B7 Methods \u00B7 Mar 4, 3:07 PM"));
    }

    // Follows one block from streaming to closed. While its tag is not in the completed set the
    // live text is shown; once it is, only the stored text counts, even though the live section in
    // this test still points at the same block.
    void streamingBlocks()
    {
        const QString hook = QStringLiteral("opening_hook");
        QSet<QString> completed;
        std::optional<LiveSection> live = LiveSection{hook, QStringLiteral("It opens")};
        QCOMPARE(critiqueScreen::streamingBlockText(hook, QString(), completed, live), QStringLiteral("It opens"));
        QVERIFY(critiqueScreen::isLiveBlock(hook, completed, live));
        // Once closed the stored text stands, even when it differs.
        completed.insert(hook);
        // Stored text is trimmed before it is shown, and "It opens" is ignored although it is
        // still held as live.
        QCOMPARE(critiqueScreen::streamingBlockText(hook, QStringLiteral(" Stored. \n"), completed, live),
                 QStringLiteral("Stored."));
        QVERIFY(!critiqueScreen::isLiveBlock(hook, completed, live));
        // Closed with only whitespace stored means there is no block at all. Falling back to the
        // live text would bring back words the final result does not have.
        QCOMPARE(critiqueScreen::streamingBlockText(hook, QStringLiteral(" \n "), completed, live), std::nullopt);
        // A live argument changes no block but starts nothing either.
        live = LiveSection{QStringLiteral("central_argument"), QStringLiteral("The essay")};
        QVERIFY(!critiqueScreen::readerExperienceStarted({}, live));
        // The aggregate is empty and nothing is completed, so the text can only come from the live
        // section.
        QCOMPARE(critiqueScreen::centralArgumentText(CritiqueAggregate{}, {}, live), QStringLiteral("The essay"));
        // A single completed tag is enough to start the section, with nothing live.
        QVERIFY(critiqueScreen::readerExperienceStarted({QStringLiteral("disengagement")}, std::nullopt));
        CritiqueAggregate aggregate;
        aggregate.fullCritique = QStringLiteral("  ");
        // The letter is marked complete but holds only spaces, so there is still nothing to show.
        QCOMPARE(critiqueScreen::streamingLetterText(aggregate, {QStringLiteral("full_critique")}), std::nullopt);
        aggregate.fullCritique = QStringLiteral("Dear writer\n");
        // The letter needs both its text and its completed tag; text alone is held back.
        QCOMPARE(critiqueScreen::streamingLetterText(aggregate, {}), std::nullopt);
        // Unlike the blocks above, the letter keeps its final line break: the text is returned as
        // stored.
        QCOMPARE(critiqueScreen::streamingLetterText(aggregate, {QStringLiteral("full_critique")}),
                 QStringLiteral("Dear writer\n"));
    }

    void paperCheckSummary_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<std::optional<RequirementsAudit>>("audit");
        QTest::addColumn<bool>("inProgress");
        QTest::addColumn<int>("issues");
        QTest::addColumn<QString>("summary");
        using S = RequirementsAudit::Status;
        // The number to fix is the issue count passed in, not a sum of the audit: three missing
        // requirements stand next to "1 to fix".
        QTest::newRow("all parts") << qint64(1480) << std::optional<qint64>(1500)
                                   << std::optional<RequirementsAudit>(auditOf({S::missing, S::missing, S::missing}))
                                   << false << 1
                                   << QStringLiteral(
                                          "1,480 of 1,500 words \u00B7 3 missing \u00B7 0 thin \u00B7 1 to fix "
                                          "before submitting");
        QTest::newRow("no limit, no audit")
            << qint64(980) << std::optional<qint64>() << std::optional<RequirementsAudit>() << false << 0
            << QStringLiteral("980 words");
        // An audit without items says nothing about requirements. It must not read as
        // "requirements met" merely because no item failed.
        QTest::newRow("empty audit") << qint64(980) << std::optional<qint64>()
                                     << std::optional<RequirementsAudit>(RequirementsAudit{}) << false << 0
                                     << QStringLiteral("980 words");
        QTest::newRow("met") << qint64(980) << std::optional<qint64>()
                             << std::optional<RequirementsAudit>(auditOf({S::met, S::met})) << false << 0
                             << QStringLiteral("980 words \u00B7 requirements met");
        // As soon as one requirement falls short both counts are given, including a zero.
        QTest::newRow("thin") << qint64(980) << std::optional<qint64>()
                              << std::optional<RequirementsAudit>(auditOf({S::met, S::thin, S::thin})) << false << 2
                              << QStringLiteral("980 words \u00B7 0 missing \u00B7 2 thin \u00B7 2 to fix before "
                                                "submitting");
        // While the check is running the audit's own counts are kept back, so the missing item it
        // already holds does not show.
        QTest::newRow("checking") << qint64(5) << std::optional<qint64>()
                                  << std::optional<RequirementsAudit>(auditOf({S::missing})) << true << 0
                                  << QStringLiteral("5 words \u00B7 checking requirements\u2026");
    }

    void paperCheckSummary()
    {
        QFETCH(qint64, words);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(std::optional<RequirementsAudit>, audit);
        QFETCH(bool, inProgress);
        QFETCH(int, issues);
        QFETCH(QString, summary);
        // The locale is fixed because it decides how numbers are grouped: 1480 becomes "1,480" in
        // English.
        QCOMPARE(critiqueScreen::paperCheckSummary(words, limit, audit, inProgress, issues, QLocale(QLocale::English)),
                 summary);
    }

    void rubricSubtitle()
    {
        // The second line has no title, so its key "evidence" has to serve as the name.
        QList<CritiqueRubricLine> lines{
            {QStringLiteral("thesis"), QStringLiteral("Thesis"), QStringLiteral("Proficient"), {}, {}, {}},
            {QStringLiteral("evidence"), QString(), QStringLiteral("Developing"), {}, {}, {}}};
        QCOMPARE(critiqueScreen::rubricSubtitle(lines, false),
                 QStringLiteral("Thesis Proficient \u00B7 evidence Developing"));
        // The flag replaces the list of levels with one fixed sentence, even though the lines are
        // there.
        QCOMPARE(critiqueScreen::rubricSubtitle(lines, true),
                 QStringLiteral("Where a grader would likely place this draft. Not a grade."));
        // Without lines the subtitle is empty, with no stray separator.
        QCOMPARE(critiqueScreen::rubricSubtitle({}, false), QString());
    }

    void letterBlocks_data()
    {
        using Blocks = QList<ClosingLetterBlock>;
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Blocks>("blocks");
        // Text made only of whitespace gives an empty list, not one empty block.
        QTest::newRow("empty") << QStringLiteral(" \n\n ") << Blocks{};
        // The heading marks are removed and set the flag, while marks inside the text, such as the
        // bold ones, are passed on for whoever draws the block.
        QTest::newRow("title and two paragraphs") << QStringLiteral("# Dear writer\n\nFirst.\n\nSecond **bold**.")
                                                  << Blocks{{QStringLiteral("Dear writer"), true},
                                                            {QStringLiteral("First."), false},
                                                            {QStringLiteral("Second **bold**."), false}};
        QTest::newRow("three hashes") << QStringLiteral("### Notes") << Blocks{{QStringLiteral("Notes"), true}};
        // A lone hash is still a heading, with empty text, so callers have to cope with a block
        // that has no words.
        QTest::newRow("only a hash") << QStringLiteral("#") << Blocks{{QString(), true}};
        // Blocks are split at blank lines only, so a single line break keeps the following line
        // inside the heading.
        QTest::newRow("heading keeps its line")
            << QStringLiteral("# Title\nand more") << Blocks{{QStringLiteral("Title\nand more"), true}};
        // A paragraph opening with a hashtag stays a paragraph.
        QTest::newRow("hashtag") << QStringLiteral("#metoo changed the field.")
                                 << Blocks{{QStringLiteral("#metoo changed the field."), false}};
        // CR LF blank lines split like LF ones.
        QTest::newRow("crlf") << QStringLiteral("One.\r\n\r\nTwo.\r\nstill two.")
                              << Blocks{{QStringLiteral("One."), false}, {QStringLiteral("Two.\nstill two."), false}};
        // Blocks with equal text are both kept, in order; nothing may tell them apart or drop one
        // by its text.
        QTest::newRow("same text twice") << QStringLiteral("Again.\n\nAgain.")
                                         << Blocks{{QStringLiteral("Again."), false},
                                                   {QStringLiteral("Again."), false}};
        // More than one blank line in a row still counts as one gap and adds no empty block
        // between the two.
        QTest::newRow("three line feeds")
            << QStringLiteral("A\n\n\nB") << Blocks{{QStringLiteral("A"), false}, {QStringLiteral("B"), false}};
        // The model cites the request's numbers from 0; the letter names the
        // paragraphs as their labels do.
        QTest::newRow("paragraph citations")
            << QStringLiteral("\u00B60 opens cold; \u00B64\u2013\u00B66 sag.")
            << Blocks{{critiqueScreen::paragraphLabel(0) + QStringLiteral(" opens cold; ") +
                           critiqueScreen::paragraphLabel(4) + QStringLiteral("\u2013") +
                           critiqueScreen::paragraphLabel(6) + QStringLiteral(" sag."),
                       false}};
    }

    void streamedBlocksCiteParagraphsAsTheLabelsDo()
    {
        // Both tags are marked completed so that the stored text is used; there is no live section
        // to fall back on.
        const QSet<QString> completed{QStringLiteral("opening_hook"), QStringLiteral("central_argument")};
        // The stored "¶7" has to come out as "¶8". The expected text is built with
        // paragraphLabel(), so the two cannot drift apart if the label changes.
        QCOMPARE(critiqueScreen::streamingBlockText(QStringLiteral("opening_hook"), QStringLiteral("\u00B67 drags."),
                                                    completed, std::nullopt),
                 critiqueScreen::paragraphLabel(7) + QStringLiteral(" drags."));
        CritiqueAggregate aggregate;
        // The argument takes its own path to the screen, so it is checked separately: "¶2" in the
        // stored text is shown as "¶3".
        aggregate.centralArgument = QStringLiteral("Turns at \u00B62.");
        QCOMPARE(critiqueScreen::centralArgumentText(aggregate, completed, std::nullopt),
                 QStringLiteral("Turns at ") + critiqueScreen::paragraphLabel(2) + u'.');
    }

    void letterBlocks()
    {
        QFETCH(QString, markdown);
        QFETCH(QList<ClosingLetterBlock>, blocks);
        // Compares whole lists, so the number of blocks, their order, their text and the heading
        // flag all have to match.
        QCOMPARE(critiqueScreen::closingLetterBlocks(markdown), blocks);
    }
};

QTEST_GUILESS_MAIN(tst_screen_text)
#include "tst_screen_text.moc"
