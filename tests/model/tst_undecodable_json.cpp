/*
 * Runs eight stored JSON fields through one test, twice each: once where a copy can be written and
 * once where it cannot. Each case plants unreadable bytes in a new record, calls the setter and
 * hands back what the field then holds. The test compares that result with the planted bytes and
 * inspects the "Undecodable" folder beside the store file. The record types differ, so everything
 * specific to them stays inside the case functions.
 */
#include "RecordStoreFixture.h"
#include "model/brief/BriefDocument.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Draft.h"
#include "model/voice/VoiceProfile.h"

#include <QDir>
#include <QFileInfo>

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// An object that is opened and never closed cannot parse. Being plain ASCII, it also survives the
// trip through QString that the text fields need.
const QByteArray broken = "{broken";

// Puts undecodable bytes into one JSON field of a fresh record, calls the
// setter that would replace them, and gives the field's bytes afterwards.
struct ReplaceCase {
    const char *name;
    // A plain function pointer is enough because the lambdas capture nothing and work on the store
    // they are given.
    QByteArray (*replace)(RecordStore &store);
};

const ReplaceCase cases[] = {
    {"project ledger",
     [](RecordStore &store) {
         Project *project = store.newProject();
         // set() plants the raw bytes without going through the setter under test, which is called
         // on the next line.
         project->authorshipLedgerJSON.set(broken);
         project->setAuthorshipLedger(AuthorshipLedger{});
         // If the setter cleared the field, this gives an empty array. That differs from the
         // planted bytes and so counts as replaced.
         return project->authorshipLedgerJSON().value_or(QByteArray());
     }},
    {"draft visited phases",
     [](RecordStore &store) {
         auto *draft =
             store.context().insert(std::make_unique<Draft>(DraftKind::fullDraft, u"Body"_s, 1, store.clock()));
         draft->visitedPhasesRaw.set(QString::fromUtf8(broken));
         // This call adds one phase instead of handing over a whole new value, yet it too has to
         // replace a list it cannot read.
         draft->markPhaseVisited(Phase::composition);
         return draft->visitedPhasesRaw().value_or(QString()).toUtf8();
     }},
    {"brief checklist",
     [](RecordStore &store) {
         auto *document = store.context().insert(
             std::make_unique<BriefDocument>(BriefRole::rubric, u"Doc"_s, u"text"_s, std::nullopt, store.clock()));
         document->extractedChecklistJSON.set(QString::fromUtf8(broken));
         document->replaceExtractedChecklist(BriefChecklist{});
         return document->extractedChecklistJSON().value_or(QString()).toUtf8();
     }},
    {"voice decisions",
     [](RecordStore &store) {
         auto *profile = store.context().insert(
             std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), store.clock().now()));
         profile->decisionsJSON.set(broken);
         profile->setDecisions(VoiceDecisions{});
         return profile->decisionsJSON().value_or(QByteArray());
     }},
    {"voice reading",
     [](RecordStore &store) {
         auto *profile = store.context().insert(
             std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), store.clock().now()));
         profile->readingJSON.set(broken);
         // Passing nullopt clears the reading. That would lose the old bytes just as overwriting
         // does, so a copy is due here as well.
         profile->setReading(std::nullopt);
         return profile->readingJSON().value_or(QByteArray());
     }},
    {"beat map",
     [](RecordStore &store) {
         auto *mentor = store.context().insert(std::make_unique<MentorContext>(store.newProject(), store.clock()));
         mentor->beatSatisfactionMapJSON.set(broken);
         mentor->setBeatSatisfactionMap(BeatMap{});
         // Returned without value_or because this field is not optional; the ruled-out list below
         // is the same.
         return mentor->beatSatisfactionMapJSON();
     }},
    {"pending proposal",
     [](RecordStore &store) {
         auto *mentor = store.context().insert(std::make_unique<MentorContext>(store.newProject(), store.clock()));
         mentor->pendingProposalJSON.set(broken);
         mentor->setPendingProposal(std::nullopt);
         return mentor->pendingProposalJSON().value_or(QByteArray());
     }},
    {"ruled-out hypotheses",
     [](RecordStore &store) {
         auto *mentor = store.context().insert(std::make_unique<MentorContext>(store.newProject(), store.clock()));
         mentor->ruledOutHypothesesJSON.set(broken);
         mentor->setRuledOutHypotheses({});
         return mentor->ruledOutHypothesesJSON();
     }},
};

} // namespace

// Every write that would replace undecodable stored JSON keeps a copy of it
// first, and leaves the bytes alone when the copy cannot be written.
class TestUndecodableJson : public QObject {
    Q_OBJECT

private slots:
    void replacingKeepsACopyFirst_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("copyRefused");
        // Eight cases give sixteen rows. The row carries an index, so ReplaceCase need not be
        // known to Qt's meta-type system.
        for (int i = 0; i < int(std::size(cases)); ++i) {
            QTest::addRow("%s, copy kept", cases[i].name) << i << false;
            QTest::addRow("%s, copy refused", cases[i].name) << i << true;
        }
    }

    void replacingKeepsACopyFirst()
    {
        QFETCH(int, index);
        QFETCH(bool, copyRefused);
        // A new store for each row keeps copies from other cases out of the folder, which the
        // count of one below relies on.
        RecordStore store;
        const QString folder = QFileInfo(store.path()).dir().filePath(u"Undecodable"_s);
        if (copyRefused) {
            // A file where the folder should be: the copy cannot be made.
            QFile blocker(folder);
            // Opening for writing creates an empty file, and a folder cannot then be made under
            // the same name. This has to happen before the setter runs.
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        const QByteArray after = cases[index].replace(store);

        if (copyRefused) {
            QCOMPARE(after, broken);
            // The obstacle must still be a file: the setter may not delete it to make room for the
            // folder.
            QVERIFY(QFileInfo(folder).isFile());
        } else {
            // The new encoding differs from field to field, so it is enough that the planted bytes
            // are gone.
            QVERIFY(after != broken);
            const QStringList kept = QDir(folder).entryList(QDir::Files);
            // Exactly one copy: a single replacement must not leave duplicates or partial files
            // behind.
            QCOMPARE(kept.size(), 1);
            QFile copy(QDir(folder).filePath(kept.first()));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), broken);
        }
        // The store must stay usable either way, including after a replacement that was refused.
        QVERIFY(store.context().save());
    }
};

QTEST_GUILESS_MAIN(TestUndecodableJson)
#include "tst_undecodable_json.moc"
