/*
 * Checks what the program does to stored data and to the first screen when it starts. Most tests
 * prepare rows, reopen the fixture so that the workspace meets them as stored data, set the clock
 * and call bootstrap(); a further reopen then shows what was really saved. They cover the repair
 * of draft versions, the move of an old voice text into samples, the emptying of expired trash and
 * the choice of the piece and room to resume. Several run the launch a second time to show that it
 * finds nothing left to change.
 */
#include "WorkspaceFixture.h"
#include "app/TranscriptStore.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "workspace/WorkspaceVoice.h"

using namespace scrivet;
using namespace scrivet::test;

namespace {

// One draft of a table row: its group (0 no prompt, 1 and 2 two prompts), its
// version, the minute it was made and its parent version (-1 for none).
using DraftRows = QList<QList<int>>;

// The spaces at both ends are deliberate: they show whether the text is trimmed when it becomes a
// sample. Both passages go into SQL text between single quotes below, so neither may contain an
// apostrophe.
const QString passage =
    QStringLiteral("  I walked down to the river every morning that spring, and I kept telling myself I would "
                   "write it all down before the water went back to being only water.  ");

const QString otherPassage =
    QStringLiteral("The house on the hill had seven windows facing the sea, and in winter my grandmother would "
                   "light a candle in each of them for the boats that were still out.");

// Writes a date as seconds from the reference date, in plain decimal notation with three decimals,
// so it can stand unquoted in an INSERT statement.
QString sql(const QDateTime &date)
{
    return QString::number(ReferenceDate::secondsSinceEpoch(date), 'f', 3);
}

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // Stores a profile whose decisions say the intro was dismissed, which keeps a launch from
    // opening the Voice Lab. Its sample text is empty, so there is no old text to move. Call it
    // before bootstrap(), and only once per test, as each call inserts another profile.
    void dismissVoiceLabIntro()
    {
        auto *profile = m_fixture->context().insert(
            std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), WorkspaceFixture::at(1)));
        VoiceDecisions decisions;
        decisions.introDismissed = true;
        profile->setDecisions(decisions);
    }

    // Adds one paragraph, so that the piece a launch may resume is not an empty one.
    Project *pieceWithContent(const QString &title, int day)
    {
        Project *piece = m_fixture->project(title, day);
        m_fixture->paragraph(piece);
        return piece;
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // Each expected row belongs to the draft at the same position in the first table, not to the
    // draft with that rank. Versions count per group, and a group is renumbered only when a number
    // occurs twice in it.
    void versionsAreRepairedOnlyWhereBroken_data()
    {
        QTest::addColumn<DraftRows>("drafts");
        QTest::addColumn<DraftRows>("expected"); // version, parent

        // Both drafts claim version 1. The one made in minute 1 keeps it, the one from minute 2
        // becomes 2, and as it names no parent it gets the version before it, 1.
        QTest::newRow("a repeated first version")
            << DraftRows{{1, 1, 1, -1}, {1, 1, 2, -1}} << DraftRows{{1, -1}, {2, 1}};
        // No number repeats, so nothing is touched, not even a first version that names the second
        // as its parent.
        QTest::newRow("1, 2, 3 with odd parents stay")
            << DraftRows{{1, 1, 1, 2}, {1, 2, 2, -1}, {1, 3, 3, 1}} << DraftRows{{1, 2}, {2, -1}, {3, 1}};
        // Each prompt has a single draft, so 3 and 5 are unique in their groups and are not pulled
        // down to 1.
        QTest::newRow("single drafts of two prompts stay")
            << DraftRows{{1, 3, 1, -1}, {2, 5, 2, -1}} << DraftRows{{3, -1}, {5, -1}};
        // The two drafts without a prompt repeat version 1 and become 1 and 2. The prompt's own
        // version 1, made between them, is in another group and doesn't count.
        QTest::newRow("drafts without a prompt count among themselves")
            << DraftRows{{0, 1, 1, -1}, {1, 1, 2, -1}, {0, 1, 3, -1}} << DraftRows{{1, -1}, {1, -1}, {2, 1}};
        // Unique numbers stay whatever the creation times say: the clock may
        // have been set back.
        QTest::newRow("made out of order") << DraftRows{{1, 2, 1, -1}, {1, 1, 2, -1}} << DraftRows{{2, -1}, {1, -1}};
        // Sorted by number and then minute, the order is the third row (1, minute 2), the second
        // (1, minute 3) and the first (2, minute 1). They become 1, 2 and 3, and since none named
        // a parent, each later one gets its predecessor.
        QTest::newRow("a repeat orders by number, then creation time")
            << DraftRows{{1, 2, 1, -1}, {1, 1, 3, -1}, {1, 1, 2, -1}} << DraftRows{{3, 2}, {2, 1}, {1, -1}};
        // A draft deleted for good leaves a gap: the numbers and the lineage
        // of a restore (4 made from 1) stay.
        QTest::newRow("a gap keeps its numbers and lineage")
            << DraftRows{{1, 1, 1, -1}, {1, 3, 2, 1}, {1, 4, 3, 1}} << DraftRows{{1, -1}, {3, 1}, {4, 1}};
        // Renumbered drafts keep naming the version they were made from.
        QTest::newRow("a repeated number carries the parents over")
            << DraftRows{{1, 1, 1, -1}, {1, 2, 2, 1}, {1, 2, 3, 1}, {1, 4, 4, 2}}
            << DraftRows{{1, -1}, {2, 1}, {3, 1}, {4, 3}};
    }

    // Runs the repair on stored drafts and compares them by id. In the last row the versions 1, 2,
    // 2, 4 become 1, 2, 3, 4: the second 2 keeps its parent 1 although 2 now precedes it, and the
    // draft that named parent 2 ends up with 3, the later of the two drafts that shared that
    // number.
    void versionsAreRepairedOnlyWhereBroken()
    {
        QFETCH(DraftRows, drafts);
        QFETCH(DraftRows, expected);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // Index 0 stands for no prompt. The other two are bare ids without a prompt row behind
        // them, as the grouping needs only the id.
        const std::optional<QUuid> prompts[] = {std::nullopt, QUuid::createUuid(), QUuid::createUuid()};
        // Ids outlive the reopen below; pointers to the drafts would not.
        QList<QUuid> ids;
        for (const QList<int> &row : drafts) {
            ids.append(m_fixture
                           ->draft(piece, prompts[row[0]], row[1], row[2],
                                   row[3] < 0 ? std::nullopt : std::optional<qint64>(row[3]))
                           ->id());
        }
        m_fixture->reopen();

        workspace().renumberDraftVersions();
        // Reads the rows afresh, so the comparison fails if the repair changed them in memory
        // without saving.
        m_fixture->reopen();
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const Draft *draft = m_fixture->context().object<Draft>(ids[i]);
            QCOMPARE(draft->version(), expected[i][0]);
            QCOMPARE(draft->parentVersion(), expected[i][1] < 0 ? std::nullopt : std::optional<qint64>(expected[i][1]));
        }
        workspace().renumberDraftVersions(); // a second launch finds nothing to do
        // A repair that wrote the same values again would show here as pending changes.
        QVERIFY(!m_fixture->context().hasChanges());
    }

    // Rows written by an earlier version of the program: a profile whose
    // sample is still its single text, a sample with a blank title and no
    // register, and drafts numbered twice.
    void theLaunchBringsLegacyRowsIntoShape()
    {
        // Two drafts with the same number and no prompt give the launch something to renumber.
        // They go through the fixture, since only the voice rows need a shape the model classes
        // don't produce here.
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 2, Phase::composition);
        const QUuid pieceID = piece->id();
        const QUuid first = m_fixture->draft(piece, std::nullopt, 1, 1)->id();
        const QUuid second = m_fixture->draft(piece, std::nullopt, 1, 2)->id();
        piece->updatedAt.set(WorkspaceFixture::at(2));
        // Puts the piece and its drafts in the database file before a second connection writes to
        // it.
        m_fixture->reopen();

        const QString profileID = uuidText(QUuid::createUuid());
        const QString sampleID = uuidText(QUuid::createUuid());
        {
            // The block ends this connection before the fixture opens the file again.
            PlainConnection legacy(m_fixture->path());
            // Only three columns are given, so the row holds the old single text and nothing
            // newer.
            QVERIFY(legacy.exec(
                QStringLiteral("INSERT INTO VoiceProfile (id, sampleText, updatedAt) VALUES ('%1', '%2', %3)")
                    .arg(profileID, passage, sql(WorkspaceFixture::at(1)))));
            // The title is two spaces and no register column is named; the launch has to derive
            // both, the title from the file name and the register from the work type.
            QVERIFY(legacy.exec(QStringLiteral("INSERT INTO VoiceSample (id, text, title, workTypeRaw, sourceFilename, "
                                               "addedAt, updatedAt, profile) VALUES ('%1', '%2', '  ', 'poem', "
                                               "'the.river.docx', %3, %3, '%4')")
                                    .arg(sampleID, otherPassage, sql(WorkspaceFixture::at(1)), profileID)));
        }
        m_fixture->reopen();
        // Far from the rows' own time, at(1), so a date carried over can be told from one stamped
        // by the launch.
        m_fixture->clock().set(WorkspaceFixture::at(10));

        workspace().bootstrap();
        // The piece is resumed; with samples, the onboarding is not shown.
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        QCOMPARE(workspace().activeProject()->id(), pieceID);
        QCOMPARE(m_fixture->coordinator().current(), Phase::composition);

        m_fixture->reopen();
        store::Context &context = m_fixture->context();
        // Both drafts were stored as version 1. The one made later becomes 2 and, having named no
        // parent, gets 1.
        QCOMPARE(context.object<Draft>(first)->version(), 1);
        QCOMPARE(context.object<Draft>(second)->version(), 2);
        QCOMPARE(context.object<Draft>(second)->parentVersion(), 1);

        const VoiceProfile *profile = m_fixture->workspace().voice().fetchVoiceProfile();
        QVERIFY(profile);
        QCOMPARE(profile->sampleText(), QString());
        const QList<VoiceSample *> samples = m_fixture->workspace().voice().voiceSamples();
        QCOMPARE(samples.size(), 2); // the text is kept beside the sample already there
        const VoiceSample *imported = context.object<VoiceSample>(*uuidFromText(sampleID));
        // Only the last extension is cut from "the.river.docx"; the first dot belongs to the name.
        QCOMPARE(imported->title(), QStringLiteral("the.river"));
        QCOMPARE(imported->modeRaw(), QStringLiteral("artistic"));
        // The list may give the two samples in either order, so the moved one is found as the one
        // that isn't the imported row.
        const VoiceSample *moved = samples.first() == imported ? samples.last() : samples.first();
        QCOMPARE(moved->text(), passage.trimmed());
        // The old text came with neither a title nor a file name nor a work type, hence the
        // placeholder title and the register "unsure".
        QCOMPARE(moved->title(), QStringLiteral("Untitled sample"));
        QCOMPARE(moved->modeRaw(), QStringLiteral("unsure"));
        // The moved sample keeps the time of the profile it came from, not the launch's at(10).
        QCOMPARE(moved->addedAt(), WorkspaceFixture::at(1));

        // Both samples were measured in the same launch.
        QSet<QString> sources;
        for (const VoiceEvidence *evidence : profile->evidence())
            sources.insert(evidence->sourceID());
        // Compared as a set, because one sample may have several pieces of evidence; what counts
        // is that both samples appear and no other source does.
        QCOMPARE(
            sources,
            (QSet<QString>{QStringLiteral("sample-") + uuidText(moved->id()), QStringLiteral("sample-") + sampleID}));

        // Nothing is left to do for the next launch.
        const qint64 revision = m_fixture->workspace().voiceRevision();
        m_fixture->workspace().bootstrap();
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(m_fixture->workspace().voiceRevision(), revision);
    }

    // The old single text, when a stored sample holds it already, is only
    // emptied; otherwise it becomes a sample of its own.
    void theLegacyTextIsNeverKeptTwice_data()
    {
        // The second column is the number of samples expected after the launch, the one stored
        // beforehand included.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("samples");
        QTest::newRow("the same text") << passage << 1;
        // The profile's text still has its outer spaces while the stored sample doesn't. They must
        // count as the same text, or the launch would add a near copy.
        QTest::newRow("the same text, trimmed") << passage.trimmed() << 1;
        QTest::newRow("another text") << otherPassage << 2;
    }

    void theLegacyTextIsNeverKeptTwice()
    {
        QFETCH(QString, stored);
        QFETCH(int, samples);
        // The old text sits in the profile in every row; only the sample stored beside it changes.
        auto *profile = m_fixture->context().insert(
            std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, passage, WorkspaceFixture::at(1)));
        m_fixture->context().insert(std::make_unique<VoiceSample>(stored, QStringLiteral("Kept"),
                                                                  QStringLiteral("essay"), std::nullopt, std::nullopt,
                                                                  profile, m_fixture->clock()));
        m_fixture->reopen();

        workspace().bootstrap();
        m_fixture->reopen();
        const VoiceProfile *migrated = m_fixture->workspace().voice().fetchVoiceProfile();
        // The old field is emptied whether or not a sample was made of it, so a later launch can't
        // import it again.
        QCOMPARE(migrated->sampleText(), QString());
        QCOMPARE(m_fixture->workspace().voice().voiceSamples().size(), samples);
    }

    // A launch with nothing to do, here a sample too short to measure,
    // writes nothing: the profile keeps its update time.
    void aLaunchWithNothingToDoLeavesTheProfileAlone()
    {
        dismissVoiceLabIntro();
        // The helper has just inserted the only profile, so the first one fetched is the one it
        // made.
        VoiceProfile *profile = m_fixture->context().fetch<VoiceProfile>().first();
        m_fixture->context().insert(std::make_unique<VoiceSample>(
            QStringLiteral("Too short to measure."), QStringLiteral("Short"), QStringLiteral("essay"), std::nullopt,
            std::nullopt, profile, m_fixture->clock()));
        m_fixture->reopen();
        m_fixture->clock().set(WorkspaceFixture::at(10));
        // This first launch may still write something. Only the second, at(20), has to leave
        // everything alone, so the time to compare with is read in between.
        workspace().bootstrap();
        m_fixture->reopen();
        const QDateTime stamped = m_fixture->workspace().voice().fetchVoiceProfile()->updatedAt();

        m_fixture->clock().set(WorkspaceFixture::at(20));
        const qint64 revision = m_fixture->workspace().voiceRevision();
        m_fixture->workspace().bootstrap();
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(m_fixture->workspace().voiceRevision(), revision);
        m_fixture->reopen();
        // Had the second launch saved the profile, its time would have moved on to at(20).
        QCOMPARE(m_fixture->workspace().voice().fetchVoiceProfile()->updatedAt(), stamped);
    }

    // The middle column says which piece is stored: "live" is an ordinary one, "archived" one set
    // aside and "none" no piece at all. An archived piece counts as nothing to resume.
    void theFirstScreenFollowsTheWritersState_data()
    {
        QTest::addColumn<bool>("introDismissed");
        QTest::addColumn<QString>("pieces");
        QTest::addColumn<WorkspaceLocation>("location");
        QTest::newRow("a newcomer meets the Voice Lab") << false << "live" << WorkspaceLocation::voiceLabOnboarding;
        QTest::newRow("back to the piece") << true << "live" << WorkspaceLocation::workshop;
        QTest::newRow("nothing underway") << true << "none" << WorkspaceLocation::newDraft;
        QTest::newRow("everything archived") << true << "archived" << WorkspaceLocation::newDraft;
    }

    void theFirstScreenFollowsTheWritersState()
    {
        QFETCH(bool, introDismissed);
        QFETCH(QString, pieces);
        QFETCH(WorkspaceLocation, location);
        // Without this no profile is stored, which is how a newcomer's workspace looks.
        if (introDismissed)
            dismissVoiceLabIntro();
        if (pieces != u"none") {
            Project *piece = pieceWithContent(QStringLiteral("Piece"), 2);
            if (pieces == u"archived")
                piece->archivedAt.set(WorkspaceFixture::at(3));
        }
        workspace().bootstrap();
        QCOMPARE(workspace().location(), location);
        // The onboarding leaves the resumed piece active.
        QCOMPARE(workspace().activeProject() != nullptr, pieces == u"live");
    }

    // A piece left in the critique room comes back in the room the launch
    // showed it in; when the launch showed none, in the critique room.
    void theLaunchsRoomIsTheOneContinueReturnsTo_data()
    {
        QTest::addColumn<bool>("introDismissed");
        QTest::addColumn<WorkspaceLocation>("continued");
        QTest::newRow("the launch shows the workshop") << true << WorkspaceLocation::workshop;
        QTest::newRow("the launch shows the Voice Lab") << false << WorkspaceLocation::critique;
    }
    void theLaunchsRoomIsTheOneContinueReturnsTo()
    {
        QFETCH(bool, introDismissed);
        QFETCH(WorkspaceLocation, continued);
        if (introDismissed)
            dismissVoiceLabIntro();
        Project *piece = pieceWithContent(QStringLiteral("Piece"), 2);
        // Both rows start from the critique room. Showing the workshop at launch replaces that
        // record, so Continue goes to the workshop; the Voice Lab is not a room of the piece and
        // leaves the record as it was.
        piece->lastVisitedRoomRaw.set(QStringLiteral("critique"));
        workspace().bootstrap();
        QCOMPARE(workspace().activeProject(), piece);
        // Leaves the piece first, so that resuming has to choose a room again.
        workspace().openLibrary();
        workspace().resumeProject(*piece);
        QCOMPARE(workspace().location(), continued);
    }

    void expiredTrashIsEmptiedBeforeTheResume_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("oldestGoes");
        // An invalid QVariant means that the test writes no setting, so the default applies:
        // emptying is on.
        QTest::newRow("on when absent") << QVariant() << true;
        // Text that can't be read as a Boolean falls back to the default instead of turning the
        // emptying off.
        QTest::newRow("on when not a Boolean") << QVariant(QStringLiteral("sometimes")) << true;
        QTest::newRow("off") << QVariant(false) << false;
        // A settings file may hand a Boolean back as text, so "false" must switch the emptying off
        // just as the real value does.
        QTest::newRow("off, as the settings file gives it back") << QVariant(QStringLiteral("false")) << false;
    }

    void expiredTrashIsEmptiedBeforeTheResume()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, oldestGoes);
        if (setting.isValid())
            m_fixture->preferences().setValue(QStringLiteral("autoEmptyTrash30Days"), setting);
        const QDateTime launch = WorkspaceFixture::at(45);
        Project *expired = pieceWithContent(QStringLiteral("Expired"), 20);
        // 2,592,000 seconds are 30 days of 86,400 seconds. Exactly 30 days in the trash is already
        // enough to go, while the piece below, one second short of it, stays.
        expired->deletedAt.set(launch.addSecs(-2'592'000));
        Project *recent = pieceWithContent(QStringLiteral("Recent"), 21);
        recent->deletedAt.set(launch.addSecs(-2'591'999));
        Project *live = pieceWithContent(QStringLiteral("Live"), 1);
        // A draft in the trash expires by itself, 31 days after its deletion, although the piece
        // it belongs to is live.
        Draft *trashedDraft = m_fixture->draft(live, std::nullopt, 1, 1);
        trashedDraft->deletedAt.set(launch.addDays(-31));
        const QUuid expiredID = expired->id();
        QVERIFY(QDir().mkpath(m_fixture->transcripts().directory()));
        m_fixture->transcripts().save(TranscriptRecord{expiredID, launch.addDays(-40), launch.addDays(-40), {}});
        const QString transcript = m_fixture->transcripts().directory() + u'/' + TranscriptStore::fileName(expiredID);
        // Makes sure the file was there to begin with; otherwise the check that it disappears
        // would prove nothing.
        QVERIFY(QFile::exists(transcript));
        const QUuid recentID = recent->id();
        const QUuid draftID = trashedDraft->id();
        m_fixture->reopen();
        m_fixture->clock().set(launch);

        workspace().bootstrap();
        m_fixture->reopen();
        // One comparison serves all rows: the piece must be gone when the emptying is on and still
        // there when it is off.
        QCOMPARE(m_fixture->context().object<Project>(expiredID) == nullptr, oldestGoes);
        QCOMPARE(m_fixture->context().object<Draft>(draftID) == nullptr, oldestGoes);
        QVERIFY(m_fixture->context().object<Project>(recentID));
        QCOMPARE(QFile::exists(transcript), !oldestGoes); // side files go with a piece deleted for good
        // Trashed pieces are never resumed.
        QVERIFY(!workspace().activeProject()); // the reopened workspace starts empty
        m_fixture->workspace().bootstrap();
        // The second launch has to pick the live piece although a trashed one with a higher day is
        // still stored, and in the "off" rows two of them.
        QCOMPARE(m_fixture->workspace().activeProject()->title(), QStringLiteral("Live"));
    }
};

QTEST_GUILESS_MAIN(TestLaunch)
#include "tst_launch.moc"
