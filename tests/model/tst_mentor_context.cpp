/*
 * Checks the views a MentorContext offers over its stored JSON: beat satisfaction, pending
 * proposal, ruled-out hypotheses, current focus and durable facts. Slots write through a setter or
 * put raw bytes into a field, then mostly save, close and reopen the store before reading, so that
 * results come from disk. The directory and the open store are members that init replaces before
 * each run, while newContext, reloaded and keptCopies work on them. Reopening ends the life of
 * objects from the previous store context, so pointers have to be fetched again by id.
 */
#include "core/Clock.h"
#include "model/discovery/MentorContext.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

namespace {

const QByteArray claimEntry = R"(["claim",{"beat":"claim","satisfied":true,"distinctiveness":0.8,"partial":{}}])";

// Fills only the mode and the evidence; the two fields between them stay empty, so the round trip
// also covers absent values.
ReclassificationTarget target(QString evidence)
{
    return ReclassificationTarget{Mode::narrative, std::nullopt, std::nullopt, std::move(evidence)};
}

} // namespace

class TestMentorContext : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    // Declared after m_dir and therefore destroyed before it, so the store is closed by the time
    // its directory is deleted.
    std::unique_ptr<store::Context> m_context;

    QString storePath() const { return m_dir->filePath(QStringLiteral("mentor.store")); }

    // Saves pending changes, closes the store and opens it again from the same path. Each object
    // pointer obtained earlier is invalid afterwards.
    void reopen()
    {
        if (m_context)
            QVERIFY(m_context->save());
        // The old context has to go before the new one opens, so that two never hold the same
        // store at once.
        m_context.reset();
        m_context = store::Context::open(storePath());
        QVERIFY(m_context);
    }

    // Creates a project first, because a MentorContext belongs to one. Both are owned by
    // m_context, and the pointer returned is good only until the next reopen.
    MentorContext *newContext()
    {
        auto *project = m_context->insert(
            std::make_unique<Project>("Piece", QString(), std::nullopt, std::nullopt, Phase::discovery, m_clock));
        return m_context->insert(std::make_unique<MentorContext>(project, m_clock));
    }

    // The id is taken by value, so a call such as reloaded(context->id()) reads it before reopen
    // destroys the object it came from.
    MentorContext *reloaded(QUuid id)
    {
        reopen();
        return m_context->object<MentorContext>(id);
    }

    // QDir lists nothing for a folder that does not exist, so the result is simply empty as long
    // as no copy has been kept.
    QStringList keptCopies() const
    {
        return QDir(m_dir->filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files);
    }

private Q_SLOTS:
    // Qt Test calls this before each slot and each data row, so every run starts with an empty
    // store.
    void init()
    {
        // Closes the old store before the next line deletes its directory. It also makes reopen
        // skip the save, since there is no context left to save.
        m_context.reset();
        m_dir = std::make_unique<QTemporaryDir>();
        reopen();
    }

    void createdContextReadsEmpty()
    {
        const QUuid id = newContext()->id();
        MentorContext *context = reloaded(id);
        QVERIFY(context);
        QVERIFY(context->beatSatisfactionMap().empty());
        QVERIFY(!context->pendingProposal());
        QVERIFY(context->ruledOutHypotheses().empty());
        QVERIFY(!context->currentFocus());
        QVERIFY(!context->registerBaseline());
        QCOMPARE(context->version(), 0);
        QCOMPARE(context->durableFactCount(), 0);
        QCOMPARE(context->updatedAt(), m_clock.now());
        // The initial bytes are "{}", although the setter writes an empty map as "[]"; both have
        // to read as empty.
        QCOMPARE(context->beatSatisfactionMapJSON(), QByteArray("{}"));
        QCOMPARE(context->ruledOutHypothesesJSON(), QByteArray("[]"));
        QCOMPARE(context->recentTurnsJSON(), QByteArray("[]"));
        QVERIFY(!context->modeRoutingPending());
        QCOMPARE(context->project()->mentorContexts().size(), 1);
    }

    void viewsRoundTripThroughTheStore()
    {
        MentorContext *context = newContext();
        BeatMap map;
        // The beat appears twice, as the key of the map and inside the value, and the two are
        // meant to agree.
        map.emplace(BeatID::claim, BeatSatisfaction{BeatID::claim, true, 0.8, {}});
        context->setBeatSatisfactionMap(map);
        const PendingProposal proposal{target("it is a story"), 4, QStringLiteral("A story, then?")};
        context->setPendingProposal(proposal);
        const std::vector<RuledOutHypothesis> ruledOut{{target("not a letter"), 2}};
        context->setRuledOutHypotheses(ruledOut);
        // The focus has no setter for the enum here; the raw name is stored, and currentFocus
        // turns it into a BeatID on reading.
        context->currentFocusRaw.set(QStringLiteral("counterTension"));

        context = reloaded(context->id());
        QCOMPARE(context->beatSatisfactionMap(), map);
        QCOMPARE(context->pendingProposal(), std::optional(proposal));
        QCOMPARE(context->ruledOutHypotheses(), ruledOut);
        QCOMPARE(context->currentFocus(), std::optional(BeatID::counterTension));
    }

    void emptyMapIsWrittenAsArray()
    {
        MentorContext *context = newContext();
        // The map is stored as a flat array in which keys and values alternate, as in
        // ["claim",{...}], so a map without entries becomes "[]" and not "{}".
        context->setBeatSatisfactionMap({});
        QCOMPARE(context->beatSatisfactionMapJSON(), QByteArray("[]"));
        QVERIFY(keptCopies().isEmpty()); // the schema default "{}" holds nothing to keep
    }

    void clearingTheProposalStoresNone()
    {
        MentorContext *context = newContext();
        context->setPendingProposal(PendingProposal{target("e"), 1, QString()});
        // Setting a proposal first makes sure there is something to clear. Clearing must leave the
        // field absent, not holding the text null.
        context->setPendingProposal(std::nullopt);
        context = reloaded(context->id());
        QVERIFY(!context->pendingProposalJSON());
    }

    // One bad element makes the whole view read as its empty form.
    void badStoredValuesReadEmpty_data()
    {
        QTest::addColumn<QByteArray>("beatMap");
        QTest::addColumn<QByteArray>("proposal");
        QTest::addColumn<QByteArray>("ruledOut");
        QTest::newRow("unknown beat / unknown mode / one bad element")
            << QByteArray(R"(["thesis",{"beat":"claim","satisfied":true,"distinctiveness":0.8,"partial":{}}])")
            << QByteArray(
                   R"({"target":{"proposedMode":"lyric","evidence":"e"},"proposedAtTurn":1,"composedQuestion":""})")
            << QByteArray(R"([{"proposedSwap":{"evidence":"e"},"rejectedAtTurn":1},{"rejectedAtTurn":2}])");
        // Nothing is filled in with a default: a beat entry without "partial" or a proposal
        // without its question fails as a whole.
        QTest::newRow("entry lacking partial / no question / not JSON")
            << QByteArray(R"(["claim",{"beat":"claim","satisfied":true,"distinctiveness":0.8}])")
            << QByteArray(R"({"target":{"evidence":"e"},"proposedAtTurn":1})") << QByteArray("[{");
    }
    void badStoredValuesReadEmpty()
    {
        QFETCH(QByteArray, beatMap);
        QFETCH(QByteArray, proposal);
        QFETCH(QByteArray, ruledOut);
        MentorContext *context = newContext();
        // The raw fields take bytes unchecked, which is the way to store values that the typed
        // setters would not write.
        context->beatSatisfactionMapJSON.set(beatMap);
        context->pendingProposalJSON.set(proposal);
        context->ruledOutHypothesesJSON.set(ruledOut);
        context = reloaded(context->id());
        QVERIFY(context->beatSatisfactionMap().empty());
        QVERIFY(!context->pendingProposal());
        QVERIFY(context->ruledOutHypotheses().empty());
        QCOMPARE(context->beatSatisfactionMapJSON(), beatMap); // reading repairs nothing
    }

    void otherStoredFields()
    {
        MentorContext *context = newContext();
        // Names are matched by exact case, so "Claim" gives no focus, where "claim" would name a
        // beat.
        context->currentFocusRaw.set(QStringLiteral("Claim"));
        QVERIFY(!context->currentFocus());
        context->durableFactsJSON.set(R"(["likes boats","writes at night"])");
        QCOMPARE(context->durableFactCount(), 2);
        // Only an array is counted; an object counts as no facts, even though it has a member.
        context->durableFactsJSON.set("{\"a\":1}");
        QCOMPARE(context->durableFactCount(), 0);
    }

    // Writing a view over bytes that no longer decode keeps a copy of them
    // beside the store before they are replaced.
    void undecodableBytesAreKeptBeforeAWrite()
    {
        MentorContext *context = newContext();
        const QByteArray badMap = R"(["claim",{"beat":"claim"}])";
        const QByteArray badList = R"([{"rejectedAtTurn":"two"}])";
        const QByteArray badProposal = R"({"target":7})";
        context->beatSatisfactionMapJSON.set(badMap);
        context->ruledOutHypothesesJSON.set(badList);
        context->pendingProposalJSON.set(badProposal);
        context = reloaded(context->id());

        // Each setter finds bytes it cannot decode and keeps them before writing, even when the
        // new value is empty or none. Three broken fields therefore leave three files.
        context->setBeatSatisfactionMap({});
        context->setRuledOutHypotheses({});
        context->setPendingProposal(std::nullopt);
        QVERIFY(m_context->save());

        QStringList kept = keptCopies();
        QCOMPARE(kept.size(), 3);
        // The file names do not say here which field a copy came from, so the contents are
        // gathered in a set and compared without regard to order.
        QSet<QByteArray> contents;
        for (const QString &name : kept) {
            QVERIFY(name.startsWith(u"MentorContext-"));
            QFile file(m_dir->filePath(QStringLiteral("Undecodable/") + name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            contents.insert(file.readAll());
        }
        // The extra parentheses are needed because the preprocessor would otherwise take the
        // commas inside the braces as separators between macro arguments.
        QCOMPARE(contents, (QSet<QByteArray>{badMap, badList, badProposal}));

        // Once the bytes decode again, writes keep nothing more.
        context->setBeatSatisfactionMap({});
        // The previous write left "[]" in the field, which decodes, so this one adds no file and
        // the count stays at 3.
        context->setRuledOutHypotheses({});
        QCOMPARE(keptCopies().size(), 3);
    }

    void deletingTheProjectDeletesItsContext()
    {
        MentorContext *context = newContext();
        // Both ids are read before reopen, since the context and its project cannot be used after
        // it.
        const QUuid id = context->id();
        const QUuid projectID = context->project()->id();
        reopen();
        m_context->remove(m_context->object<Project>(projectID));
        // The call to reloaded saves the removal and opens the store again, so the context is
        // shown to be gone from disk and not just from memory.
        QVERIFY(!reloaded(id));
        QVERIFY(m_context->fetch<MentorContext>().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMentorContext)
#include "tst_mentor_context.moc"
