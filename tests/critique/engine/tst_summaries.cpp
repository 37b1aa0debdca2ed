/*
 * Checks what the critique screens derive from stored readings: which readings a project lists and
 * in what order, the row that sums one up, the reader last chosen, section titles and the word
 * count label. The store-backed tests each build a SummariesFixture, which opens a fresh store in
 * a temporary directory and puts one project in it; its draft() and reading() then hang drafts,
 * readings and findings on that project. Reading times are offsets in minutes from one fixed
 * start, so order and printed dates do not depend on when the test runs.
 */
#include "critique/engine/CritiqueReadingSummary.h"
#include "critique/engine/CritiqueSection.h"
#include "critique/engine/LatestChosenRecipient.h"

#include "core/Clock.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace scrivet;

namespace {

// Fixed and in UTC, so that rows() can expect "Mar 4, 3:07 PM" whatever the machine's own time
// zone is.
const QDateTime summariesStart(QDate(2026, 3, 4), QTime(15, 7), Qt::UTC);

// The members are initialised in the order written and lean on the ones before: the store's path
// needs dir, the project needs context and clock. They are destroyed in reverse, so the store goes
// before its directory is removed.
struct SummariesFixture {
    QTemporaryDir dir;
    ManualClock clock{summariesStart};
    std::unique_ptr<store::Context> context = store::Context::open(dir.filePath(QStringLiteral("s.store")));
    Project *project = context->insert(std::make_unique<Project>(QStringLiteral("P"), QString(), std::nullopt,
                                                                 std::nullopt, Phase::composition, clock));

    // A trashed draft stays in the store and differs by its deletedAt alone; that is how the tests
    // check that its readings are passed over.
    Draft *draft(qint64 version, bool trashed = false)
    {
        auto made = std::make_unique<Draft>(DraftKind::pastedDraft, QStringLiteral("Body."), version, clock);
        made->project.set(project);
        if (trashed)
            made->deletedAt.set(summariesStart);
        return context->insert(std::move(made));
    }

    // Minutes count from summariesStart, so 5 gives a reading made at 15:12. The findings are
    // built with numbers from 1 and are tied to the reading after it has been inserted.
    CritiqueResult *reading(Draft *draft, qint64 minutes, int findings = 0)
    {
        auto made = std::make_unique<CritiqueResult>(QUuid::createUuid(), CritiqueResult::Reading{},
                                                     summariesStart.addSecs(minutes * 60), QStringLiteral("x.json"));
        made->draft.set(draft);
        CritiqueResult *result = context->insert(std::move(made));
        for (int i = 0; i < findings; ++i) {
            auto finding = std::make_unique<CritiqueFinding>(QUuid::createUuid(), CritiqueFinding::Observation{i + 1},
                                                             summariesStart);
            finding->critique.set(result);
            context->insert(std::move(finding));
        }
        return result;
    }
};

} // namespace

class tst_summaries : public QObject {
    Q_OBJECT

private slots:
    // The newest come first: a is from minute 5, b and c share minute 9, and c must stand before
    // b. The reading of the trashed draft is the newest, at minute 20, and must still be missing.
    void readingsOfLiveDrafts()
    {
        SummariesFixture f;
        Draft *one = f.draft(1);
        Draft *two = f.draft(2);
        Draft *gone = f.draft(3, true);
        CritiqueResult *a = f.reading(one, 5);
        CritiqueResult *b = f.reading(two, 9);
        CritiqueResult *c = f.reading(one, 9);
        f.reading(gone, 20);
        QCOMPARE(critiqueReadings(*f.project), (QList<CritiqueResult *>{c, b, a}));
    }

    void rows()
    {
        SummariesFixture f;
        CritiqueResult *reading = f.reading(f.draft(3), 0, 1);
        reading->setReadiness(CritiqueReadiness::close);
        // The three criteria take their names from three places: c1 has a current name, "Thesis",
        // which wins over the stored "Old"; c9 has no name at all and shows its id; c8 is not in
        // the current list and keeps its stored name.
        reading->setRubricAssessment(
            {{QStringLiteral("c1"), QStringLiteral("Old"), QStringLiteral("Good"), {}, {}, {}},
             {QStringLiteral("c9"), QString(), QStringLiteral("Weak"), {}, {}, {}},
             {QStringLiteral("c8"), QStringLiteral("Named"), QStringLiteral("Fair"), {}, {}, {}}});
        reading->setSectionScope(CritiqueSectionScope{QStringLiteral("2. Methods"), 3, 5});
        const CritiqueReadingSummary row =
            CritiqueReadingSummary::of(*reading, {{QStringLiteral("c1"), QStringLiteral("Thesis")}}, true);
        QCOMPARE(row.rubricSummary, QStringLiteral("Thesis Good \u00b7 c9 Weak \u00b7 Named Fair"));
        QCOMPARE(row.verdictLine(), QStringLiteral("Close \u00b7 1 finding"));
        QCOMPARE(row.dateVersionLine(QTimeZone::utc()), QStringLiteral("Mar 4, 3:07 PM \u00b7 v3"));
        QCOMPARE(row.sectionTitle, QStringLiteral("2. Methods"));
        QVERIFY(row.isLatest && !row.ranGrammarCheck);

        // With no readiness and no draft version the lines drop those parts together with their
        // separators, and a count of 0 takes the plural.
        CritiqueReadingSummary bare;
        bare.createdAt = summariesStart;
        QCOMPARE(bare.verdictLine(), QStringLiteral("0 findings"));
        QCOMPARE(bare.dateVersionLine(QTimeZone::utc()), QStringLiteral("Mar 4, 3:07 PM"));
    }

    // The answer has three states: unknown while nothing is recorded, true once items are stored,
    // and false when the reading's own flag says so, although the items are still there.
    void grammarCheck()
    {
        SummariesFixture f;
        CritiqueResult *reading = f.reading(f.draft(1), 0);
        QCOMPARE(ranGrammarCheck(*reading), std::nullopt);
        reading->setMechanics(
            {{1, CritiqueMechanicsItem::Kind::grammar, 0, {}, {}, QStringLiteral("i"), QStringLiteral("f")}});
        QCOMPARE(ranGrammarCheck(*reading), true);
        reading->includedMechanics.set(false);
        QCOMPARE(ranGrammarCheck(*reading), false);
    }

    void latestRecipient()
    {
        SummariesFixture f;
        QCOMPARE(latestChosenRecipient(*f.project), std::nullopt);
        Draft *one = f.draft(1);
        Draft *gone = f.draft(2, true);
        Recipient described;
        described.kind = Recipient::Kind::custom;
        described.relationship = QStringLiteral("My manager");
        Recipient older = described;
        older.relationship = QStringLiteral("Older");
        Recipient fromBrief = described;
        fromBrief.origin = Recipient::Origin::brief;
        // A custom reader without a relationship describes nobody, so the reading at minute 7 must
        // not count as a choice.
        Recipient silent;
        silent.kind = Recipient::Kind::custom;
        f.reading(one, 1)->recipientJSON.set(older.encode());
        f.reading(one, 5)->recipientJSON.set(described.encode()); // same time as the next: gathered first wins
        f.reading(one, 5)->recipientJSON.set(older.encode());
        f.reading(one, 6)->recipientJSON.set(QByteArray("not a recipient"));
        f.reading(one, 7)->recipientJSON.set(silent.encode());
        f.reading(one, 8)->recipientJSON.set(fromBrief.encode());
        f.reading(one, 9);
        f.reading(gone, 10)->recipientJSON.set(older.encode());
        // The readings from minute 6 on are newer but give no choice: unreadable bytes, a silent
        // reader, one taken from the brief, none at all, and one on a trashed draft. The search
        // therefore falls back to minute 5.
        QCOMPARE(latestChosenRecipient(*f.project), described);
    }

    void titles()
    {
        QCOMPARE(critiqueSectionTitle(CritiqueSection::findings, 3), QStringLiteral("Findings (3)"));
        QCOMPARE(critiqueSectionTitle(CritiqueSection::findings), QStringLiteral("Findings"));
        QCOMPARE(critiqueSectionTitle(CritiqueSection::readerExperience), QStringLiteral("Reader experience"));
        QCOMPARE(enumFromRaw<CritiqueSection>(u"readerExperience"), CritiqueSection::readerExperience);
        QCOMPARE(enumFromRaw<CritiqueSection>(u"letter"), std::nullopt);
    }

    void wordCountLabel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paper");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<QString>("label");
        QStringList many;
        for (int i = 0; i < 1234; ++i)
            many.append(QStringLiteral("w"));
        // For a paper the heading is left out of the count: with "#" and "Title" the label would
        // read 1,236 and not 1,234. The essay row counts all parts between spaces, "#" included,
        // and its double space adds no empty word.
        const QString paper = QStringLiteral("# Title\n\n") + many.join(u' ');
        QTest::newRow("paper with limit")
            << paper << true << std::optional<qint64>(1500) << QStringLiteral("1,234 / 1,500 words");
        QTest::newRow("paper without limit")
            << paper << true << std::optional<qint64>() << QStringLiteral("1,234 words");
        QTest::newRow("one word, limit not shown")
            << QStringLiteral("Hello") << false << std::optional<qint64>(10) << QStringLiteral("1 word");
        QTest::newRow("essay") << QStringLiteral("# A b\n\nc  d") << false << std::optional<qint64>()
                               << QStringLiteral("5 words");
        // A no-break space, a thin space and an ideographic space part words too.
        QTest::newRow("other spaces") << QStringLiteral("10\u00A0km\u2009away\u3000now") << false
                                      << std::optional<qint64>() << QStringLiteral("4 words");
    }
    void wordCountLabel()
    {
        QFETCH(QString, text);
        QFETCH(bool, paper);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(QString, label);
        // The locale is passed in, since the comma in "1,234" depends on it.
        QCOMPARE(critiqueWordCountLabel(text, paper, limit, QLocale(QLocale::English, QLocale::UnitedStates)), label);
    }
};

QTEST_GUILESS_MAIN(tst_summaries)
#include "tst_summaries.moc"
