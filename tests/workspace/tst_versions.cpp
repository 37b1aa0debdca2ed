/*
 * Checks how the versions of a piece are numbered, restored, announced and summarized, with a new
 * fixture for every table row. Numbers run per group, which is the drafts of one piece that share
 * a prompt or have none; makeGroup prepares such a group before an operation runs on it. Many
 * checks follow a reopen, so they see what was saved and not what memory held, and pointers have
 * to be fetched again after it. The summary tests build another store over the same context, with
 * a service whose answers they complete by hand, and call drainEvents() to let queued work run
 * between the steps.
 */
#include "WorkspaceFixture.h"
#include "llm/DiffSummarizing.h"
#include "model/project/MintTrigger.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceVersions.h"

#include <QPromise>
#include <QSignalSpy>
#include <sqlite3.h>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A summary service whose answers the test gives by hand.
class ManualSummaries final : public DiffSummarizing {
public:
    // One request as it arrived, with the promise that answers it. A QPromise can only be moved,
    // so it is held by a shared pointer; that lets the request sit in the list while the test
    // completes it later.
    struct Call {
        std::optional<QString> mintTrigger;
        std::optional<QString> parentText;
        QString childText;
        std::shared_ptr<QPromise<std::optional<QString>>> answer;
    };

    // Records the request and returns at once with an unfinished future, so a test can look at the
    // state between a request and its answer, or cancel in that gap.
    QFuture<std::optional<QString>> summarizeVersionChange(const std::optional<QString> &mintTrigger,
                                                           const std::optional<QString> &parentText,
                                                           const QString &childText) override
    {
        auto answer = std::make_shared<QPromise<std::optional<QString>>>();
        // Started before the future is handed out, so that whoever watches it sees a running call.
        answer->start();
        calls.push_back(Call{mintTrigger, parentText, childText, answer});
        return answer->future();
    }

    // In order of arrival. The test with two pieces relies on this to know which answer belongs to
    // which piece.
    std::vector<Call> calls;
};

// Ends a call with one result, where nullopt means the service has no summary to give. addResult
// alone would leave the future running, so finish() must follow. If the future was canceled
// before, the result is dropped.
void answer(const ManualSummaries::Call &call, const std::optional<QString> &summary)
{
    call.answer->addResult(summary);
    call.answer->finish();
}

// Live and trashed version numbers of one group, for a table row.
using Numbers = QList<int>;

} // namespace

class TestVersions : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    // Asks the fixture on each call instead of keeping a reference, so that calls after a reopen()
    // reach the new workspace.
    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // Drafts numbered as given, made a minute apart; the trashed ones in the
    // Trash. The highest live one holds a register and "not in my voice".
    void makeGroup(Project *piece, const std::optional<QUuid> &promptID, const Numbers &live, const Numbers &trashed)
    {
        // The minutes run on from the live list into the trashed one. With live {1, 2} and trashed
        // {3}, the trashed draft is the newest by time as well as by number, and still must not
        // count as the latest version.
        int minute = 1;
        Draft *latest = nullptr;
        for (int number : live) {
            latest = m_fixture->draft(piece, promptID, number, minute++);
            // A different body for each number lets a test tell from the text alone which version
            // it came from.
            latest->body.set(QStringLiteral("Text of v%1").arg(number));
        }
        for (int number : trashed)
            m_fixture->draft(piece, promptID, number, minute++)->deletedAt.set(WorkspaceFixture::at(2));
        // This is the last entry of the live list, so callers give the numbers in rising order.
        // Without a live draft nothing is marked, and a version made from such a group must show
        // the defaults.
        if (latest) {
            latest->registerBaseline.set(0.4);
            latest->notInMyVoice.set(true);
        }
    }

    // Returns the first draft with this number, or nullptr. Drafts in the Trash are found too,
    // which aNumberIsNeverGivenTwice needs, and groups are not told apart, so it suits pieces
    // where one group holds the number.
    static Draft *versionOf(const Project &piece, qint64 number)
    {
        for (Draft *draft : piece.drafts()) {
            if (draft->version() == number)
                return draft;
        }
        return nullptr;
    }

    // A store over the fixture's file with a summary service.
    std::unique_ptr<WorkspaceStore> storeWith(DiffSummarizing &service)
    {
        // Because the context is the fixture's own, its pieces can be passed to this store and
        // unsaved changes show in m_fixture->context(). The service is passed by address, so a
        // test declares it before the store, which is then destroyed first.
        return std::make_unique<WorkspaceStore>(
            m_fixture->context(), m_fixture->mentor(), m_fixture->coordinator(), &service,
            WorkspaceStore::Environment{m_fixture->clock(), m_fixture->waits(), m_fixture->preferences()});
    }

private Q_SLOTS:
    // QtTest calls init() and cleanup() around every row of a table, so no number or toast carries
    // over from one row to the next.
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void eachKindOfVersionIsNumberedFromItsGroup_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Numbers>("live");
        QTest::addColumn<Numbers>("trashed");
        QTest::addColumn<Numbers>("expected"); // number, parent (-1 none), per version made
        QTest::addColumn<QStringList>("triggers");
        QTest::addColumn<QString>("toast");

        // The number and the parent come from different drafts: the trashed 5 pushes the number to
        // 6, while the parent is the latest live version, 3.
        QTest::newRow("a snapshot passes a number in the Trash")
            << "snapshot" << Numbers{1, 2, 3} << Numbers{5} << Numbers{6, 3} << QStringList{"saveAsVersion"}
            << "Snapshot saved as v6";
        QTest::newRow("the first snapshot of a group") << "snapshot" << Numbers{} << Numbers{} << Numbers{1, -1}
                                                       << QStringList{"saveAsVersion"} << "Snapshot saved as v1";
        QTest::newRow("a new version") << "start" << Numbers{1, 2, 3} << Numbers{} << Numbers{4, 3}
                                       << QStringList{"startNewVersion"} << "Started v4";
        // The trashed 4 still counts for the number, giving 5, but it cannot be a parent, hence
        // -1.
        QTest::newRow("a group with only trashed drafts") << "snapshot" << Numbers{} << Numbers{4} << Numbers{5, -1}
                                                          << QStringList{"saveAsVersion"} << "Snapshot saved as v5";
        // Two versions, so two pairs: v3 holds the text before and comes from v2, and v4 holds the
        // text after and comes from v3.
        QTest::newRow("review changes keep the text before and after")
            << "critique" << Numbers{1, 2} << Numbers{} << Numbers{3, 2, 4, 3}
            << QStringList{"preCritiqueAuto", "postCritiqueEdits"}
            << QStringLiteral("v3 preserved · applying critique to v4");
    }

    void eachKindOfVersionIsNumberedFromItsGroup()
    {
        QFETCH(QString, operation);
        QFETCH(Numbers, live);
        QFETCH(Numbers, trashed);
        QFETCH(Numbers, expected);
        QFETCH(QStringList, triggers);
        QFETCH(QString, toast);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Why this school?"), 0, Phase::composition);
        makeGroup(piece, prompt->id(), live, trashed);
        // If numbers ran over the whole piece, this 9 would turn the next version into 10.
        m_fixture->draft(piece, std::nullopt, 9, 30); // another group
        // Taken before the reopen, after which the old prompt pointer is no longer valid.
        const QUuid promptID = prompt->id();
        piece = m_fixture->reopened(piece);
        const QDateTime made = WorkspaceFixture::at(3, 7);
        // A single known moment, which createdAt and updatedAt must both equal on every version
        // made below.
        m_fixture->clock().set(made);

        // The spaces in front and the newlines behind show whether the body is stored untrimmed.
        const QString text = QStringLiteral("  The new text.\n\n");
        QList<QUuid> ids;
        if (operation == u"critique") {
            // Both versions come back as a pair, the text before first. The ids keep that order
            // because the expected numbers and triggers are listed the same way.
            const auto [before, after] =
                workspace().applyCritiqueEdits(*piece, QStringLiteral("Before."), QStringLiteral("After."), promptID);
            ids = {before->id(), after->id()};
        } else {
            Draft *version = operation == u"snapshot" ? workspace().saveAsVersion(*piece, text, promptID)
                                                      : workspace().startNewVersion(*piece, text, promptID);
            ids = {version->id()};
        }
        // The toast belongs to the running workspace, so it is checked before the reopen replaces
        // that workspace.
        QVERIFY(workspace().draftVersionToastVisible());
        QCOMPARE(workspace().draftVersionToastMessage(), toast);

        m_fixture->reopen();
        // Version i takes its number from expected[2 * i] and its parent from the next entry. In
        // the review row, i = 1 reads 4 and 3, which is v4 with parent v3.
        for (qsizetype i = 0; i < ids.size(); ++i) {
            const Draft *version = m_fixture->context().object<Draft>(ids[i]);
            QVERIFY(version);
            QCOMPARE(version->version(), expected[2 * i]);
            QCOMPARE(version->parentVersion(),
                     expected[2 * i + 1] < 0 ? std::nullopt : std::optional<qint64>(expected[2 * i + 1]));
            QCOMPARE(version->mintTriggerRaw(), std::optional(triggers[i]));
            QCOMPARE(version->promptID(), std::optional(promptID));
            QCOMPARE(version->createdAt(), made);
            QCOMPARE(version->updatedAt(), made);
            QCOMPARE(version->visitedPhasesRaw(), std::optional(QStringLiteral("[\"composition\"]")));
            QVERIFY(!version->changeSummary());
            QVERIFY(!version->deletedAt());
            // From the group's latest live version, or the defaults without one.
            QCOMPARE(version->kind(), live.isEmpty() ? QStringLiteral("pastedDraft") : QStringLiteral("fullDraft"));
            // makeGroup put 0.4 and the voice mark on the highest live draft. In the review row
            // both new versions must carry them, not just the first.
            QCOMPARE(version->registerBaseline(), live.isEmpty() ? std::nullopt : std::optional(0.4));
            QCOMPARE(version->notInMyVoice(), !live.isEmpty());
        }
        if (operation != u"critique")
            QCOMPARE(m_fixture->context().object<Draft>(ids[0])->body(), text); // kept as given
    }

    void blankTextMakesNoVersion_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("snapshot") << "snapshot";
        QTest::newRow("new version") << "start";
        QTest::newRow("review changes, blank before") << "critique before";
        QTest::newRow("review changes, blank after") << "critique after";
    }

    void blankTextMakesNoVersion()
    {
        QFETCH(QString, operation);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        m_fixture->context().save();
        // Not an empty string, so a plain test for emptiness would let it through and make a
        // version.
        const QString blank = QStringLiteral(" \n \n  ");
        const QString words = QStringLiteral("Words.");
        if (operation == u"snapshot")
            QVERIFY(!workspace().saveAsVersion(*piece, blank, std::nullopt));
        else if (operation == u"start")
            QVERIFY(!workspace().startNewVersion(*piece, blank, std::nullopt));
        else if (operation == u"critique before")
            QVERIFY(!workspace().applyCritiqueEdits(*piece, blank, words, std::nullopt).first);
        else
            QVERIFY(!workspace().applyCritiqueEdits(*piece, words, blank, std::nullopt).second);
        // In the review rows one of the two texts has words, and it must not be kept either: both
        // versions are made or neither is.
        QVERIFY(piece->drafts().isEmpty());
        // A refused version must leave nothing in the context that a later save would write.
        QVERIFY(!m_fixture->context().hasChanges());
        QVERIFY(!workspace().draftVersionToastVisible());
    }

    void restoringMakesANewVersionFromTheOldOne()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"));
        Prompt *other = m_fixture->prompt(piece, QStringLiteral("Other"), 1);
        makeGroup(piece, prompt->id(), {1, 2, 3, 4, 5}, {});
        Draft *second = versionOf(*piece, 2);
        // Two kinds of gap. The run of empty lines separates paragraphs, but the line holding a
        // single space does not, so this body must give two paragraphs, the second of them three
        // lines long.
        second->body.set(QStringLiteral("First line\n\n\n\nSecond line\n \nstill second"));
        second->kind.set(QStringLiteral("skeleton"));
        // Unlike the 0.4 on v5, so the check further down shows that the register comes from the
        // restored version and not from the latest.
        second->registerBaseline.set(0.7);
        // The working text is the latest version's: nothing to keep first.
        m_fixture->paragraph(piece, QStringLiteral("Text of v5"))->promptID.set(prompt->id());
        // Belongs to the same piece but to another prompt, so the restore must leave it alone.
        m_fixture->paragraph(piece, QStringLiteral("Other prompt's text"))->promptID.set(other->id());
        const QUuid secondID = second->id();
        const QUuid promptID = prompt->id();
        piece = m_fixture->reopened(piece);
        workspace().setActiveProject(piece);
        // Starts on the versions screen, so that the move to the workshop can be seen.
        workspace().setLocation(WorkspaceLocation::versions);
        int flushes = 0;
        // Takes the place of an editor holding uncommitted text. It only counts its calls here;
        // restoringKeepsTheWorkingTextFirst uses one that adds a paragraph.
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});

        Draft *restored = workspace().restoreVersionAsNew(*m_fixture->context().object<Draft>(secondID), *piece);
        QCOMPARE(flushes, 1);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        // From v2 to v6: the highest number was 5, and no version was kept first because the
        // working text equals v5. A kept one would have made this 7.
        QCOMPARE(workspace().pendingRestoreNotice(), std::optional(RestoreNotice{2, 6, piece->id(), promptID}));
        // A restore announces itself through its notice alone, unlike a saved or started version.
        QVERIFY(!workspace().draftVersionToastVisible());

        restored = m_fixture->reopened(restored);
        QCOMPARE(restored->version(), 6);
        // The parent is the version the text was taken from, not v5, the latest.
        QCOMPARE(restored->parentVersion(), std::optional<qint64>(2));
        QCOMPARE(restored->mintTriggerRaw(), std::optional(QStringLiteral("startNewVersion")));
        QCOMPARE(restored->kind(), QStringLiteral("skeleton"));
        QCOMPARE(restored->registerBaseline(), std::optional(0.7));
        QVERIFY(restored->notInMyVoice()); // from version 5, the latest
        QStringList working;
        QStringList others;
        qint64 lastOrderIndex = -1;
        for (const Paragraph *paragraph : restored->project()->paragraphs()) {
            if (paragraph->promptID() == std::optional(promptID)) {
                // std::exchange stores the new index and returns the previous one, so each
                // paragraph of this prompt must lie above the one before it. Starting at -1 lets
                // the first have index 0.
                QVERIFY(paragraph->orderIndex() > std::exchange(lastOrderIndex, paragraph->orderIndex()));
                QCOMPARE(paragraph->originRaw(), std::optional(QStringLiteral("writerOriginal")));
                working.append(paragraph->content());
            } else {
                others.append(paragraph->content());
            }
        }
        QCOMPARE(working, (QStringList{"First line", "Second line\n \nstill second"}));
        QCOMPARE(others, QStringList{"Other prompt's text"});
    }

    // Text typed since the last version is kept as a version before the
    // restore replaces it; text already held by a version is not kept twice.
    void restoringKeepsTheWorkingTextFirst_data()
    {
        QTest::addColumn<QStringList>("working"); // paragraphs; the editor's text comes last
        QTest::addColumn<QString>("kept"); // the kept version's body, empty for none

        QTest::newRow("typed since the last version")
            << QStringList{"New opening", "New ending"} << QStringLiteral("New opening\n\nNew ending");
        // The leading "+ " is a mark for the test: such text is not made a paragraph in advance
        // but is added when the flush runs.
        QTest::newRow("typed in the editor, not yet committed")
            << QStringList{"Text of v3", "+ uncommitted"} << QStringLiteral("Text of v3\n\nuncommitted");
        QTest::newRow("the latest version's text") << QStringList{"Text of v3"} << QString();
        // Held by v1 and not by the latest version, v3, and that is enough for no further copy to
        // be kept.
        QTest::newRow("the restored version's text") << QStringList{"Text of v1"} << QString();
        QTest::newRow("no working text") << QStringList{} << QString();
        QTest::newRow("blank working text") << QStringList{"  "} << QString();
    }

    void restoringKeepsTheWorkingTextFirst()
    {
        QFETCH(QStringList, working);
        QFETCH(QString, kept);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"));
        makeGroup(piece, prompt->id(), {1, 2, 3}, {});
        QString uncommitted;
        int order = 0;
        for (const QString &text : working) {
            if (text.startsWith(u'+')) {
                // Drops the two characters of the mark, so "+ uncommitted" leaves "uncommitted".
                uncommitted = text.mid(2);
                continue;
            }
            Paragraph *paragraph = m_fixture->paragraph(piece, text);
            paragraph->promptID.set(prompt->id());
            // After the loop, order is the next free index, 1 in the uncommitted row. The flush
            // captures it, so its paragraph follows "Text of v3" and the kept body joins them in
            // that order.
            paragraph->orderIndex.set(order++);
        }
        const QUuid firstID = versionOf(*piece, 1)->id();
        const QUuid promptID = prompt->id();
        piece = m_fixture->reopened(piece);
        workspace().setActiveProject(piece);
        // The editor commits its text as one more paragraph when flushed.
        workspace().setPendingEditFlush(
            WorkspaceStore::PendingEditFlush{this, [this, uncommitted, promptID, order] {
                                                 // The other rows have nothing to commit; adding an
                                                 // empty paragraph here would change the working text
                                                 // they compare.
                                                 if (uncommitted.isEmpty())
                                                     return;
                                                 // Looked up when the flush runs instead of captured
                                                 // as a pointer, so it is the piece active at that
                                                 // time.
                                                 Project *active = workspace().activeProject();
                                                 Paragraph *paragraph = m_fixture->paragraph(active, uncommitted);
                                                 paragraph->promptID.set(promptID);
                                                 paragraph->orderIndex.set(order);
                                             }});

        Draft *restored = workspace().restoreVersionAsNew(*m_fixture->context().object<Draft>(firstID), *piece);
        QVERIFY(restored);
        // Three versions exist beforehand. A kept text takes 4 and leaves 5 to the restored
        // version; with nothing to keep, the restored version itself is 4.
        const qint64 restoredNumber = kept.isEmpty() ? 4 : 5;
        QCOMPARE(workspace().pendingRestoreNotice(),
                 std::optional(RestoreNotice{1, restoredNumber, piece->id(), promptID}));

        piece = m_fixture->reopened(piece);
        QCOMPARE(piece->drafts().size(), kept.isEmpty() ? 4 : 5);
        QCOMPARE(versionOf(*piece, restoredNumber)->body(), QStringLiteral("Text of v1"));
        QCOMPARE(versionOf(*piece, restoredNumber)->parentVersion(), std::optional<qint64>(1));
        if (!kept.isEmpty()) {
            const Draft *keptVersion = versionOf(*piece, 4);
            QCOMPARE(keptVersion->body(), kept);
            // The two new versions have different parents: the kept text continues the latest
            // version, 3, while the restored one comes from v1.
            QCOMPARE(keptVersion->parentVersion(), std::optional<qint64>(3));
            QCOMPARE(keptVersion->mintTriggerRaw(), std::optional(QStringLiteral("saveAsVersion")));
            QVERIFY(keptVersion->notInMyVoice()); // from version 3, the latest before it
        }
        QStringList paragraphs;
        for (const Paragraph *paragraph : piece->paragraphs())
            paragraphs.append(paragraph->content());
        // The text typed before now lives on only in its version, as the working paragraphs hold
        // the restored text and nothing else.
        QCOMPARE(paragraphs, QStringList{"Text of v1"});
    }

    void anEmptyBodyIsNotRestored_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("restored");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("white space counts as text") << "   " << true;
    }

    // Restoring is less strict than saving: three spaces are refused in blankTextMakesNoVersion,
    // but here they are restored. For an empty body the call returns null and leaves no notice.
    void anEmptyBodyIsNotRestored()
    {
        QFETCH(QString, body);
        QFETCH(bool, restored);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Draft *draft = m_fixture->draft(piece, std::nullopt, 1, 1);
        draft->body.set(body);
        m_fixture->context().save();
        QCOMPARE(workspace().restoreVersionAsNew(*draft, *piece) != nullptr, restored);
        QCOMPARE(workspace().pendingRestoreNotice().has_value(), restored);
    }

    // The number of a version deleted for good never comes back, however it
    // went, in a group of a prompt and in the group of no prompt.
    void aNumberIsNeverGivenTwice_data()
    {
        QTest::addColumn<QString>("deletion");
        QTest::addColumn<bool>("withPrompt");
        // Every way of deleting runs for both kinds of group, because a prompt and a piece each
        // have a high-water mark of their own.
        for (const bool withPrompt : {true, false}) {
            const char *group = withPrompt ? "a prompt" : "no prompt";
            QTest::addRow("%s, one draft deleted for good", group) << "draft" << withPrompt;
            QTest::addRow("%s, the Trash emptied", group) << "empty" << withPrompt;
            QTest::addRow("%s, the Trash purged", group) << "purge" << withPrompt;
            QTest::addRow("%s, restored after the deletion", group) << "restore" << withPrompt;
        }
    }

    void aNumberIsNeverGivenTwice()
    {
        QFETCH(QString, deletion);
        QFETCH(bool, withPrompt);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        const std::optional<QUuid> promptID =
            withPrompt ? std::optional(m_fixture->prompt(piece, QStringLiteral("Prompt"))->id()) : std::nullopt;
        // v3 is the highest number and lies in the Trash. Once it is deleted for good the highest
        // draft left is v2, so counting the drafts alone would give 3 a second time.
        makeGroup(piece, promptID, {1, 2}, {3});
        piece = m_fixture->reopened(piece);
        Draft *top = versionOf(*piece, 3);
        const QUuid firstID = versionOf(*piece, 1)->id();
        m_fixture->clock().set(WorkspaceFixture::at(40));
        // The "restore" row has no branch of its own: it loses v3 through emptyTrash() like the
        // "empty" row and differs only in how the next version is made. The purge is given a test
        // that accepts any date, so how long the draft lay in the Trash does not matter.
        if (deletion == u"draft")
            workspace().deleteDraftPermanently(*top);
        else if (deletion == u"purge")
            workspace().purgeExpiredTrash([](const QDateTime &) { return true; });
        else
            workspace().emptyTrash();
        piece = m_fixture->reopened(piece);
        QCOMPARE(piece->drafts().size(), 2);

        // The piece has no paragraphs, so the restore has no working text to keep first. It makes
        // one version, as the snapshot does, and both must arrive at 4.
        Draft *made = deletion == u"restore"
            ? workspace().restoreVersionAsNew(*m_fixture->context().object<Draft>(firstID), *piece)
            : workspace().saveAsVersion(*piece, QStringLiteral("Again."), promptID);
        QCOMPARE(made->version(), 4);
        // Read after another reopen, which shows that the mark itself was saved and now stands
        // past 4.
        QCOMPARE(m_fixture->reopened(piece)->nextDraftVersion(promptID), 5);
    }

    // A store written before the high-water mark was kept lacks its columns:
    // it opens, gains them, and numbers from its drafts.
    void aStoreWithoutTheMarkStillOpens()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"));
        makeGroup(piece, prompt->id(), {1, 2}, {});
        const QUuid pieceID = piece->id();
        const QUuid promptID = prompt->id();
        m_fixture->reopen();
        {
            // Lives in its own block so that this second connection is gone before the fixture
            // opens the file again.
            PlainConnection older(m_fixture->path());
            // Without these two columns the file has the shape of a store from before the mark,
            // although its drafts v1 and v2 are still there.
            QVERIFY(older.exec(QStringLiteral("ALTER TABLE Prompt DROP COLUMN draftVersionHighWater")));
            QVERIFY(older.exec(QStringLiteral("ALTER TABLE Project DROP COLUMN draftVersionHighWater")));
        }
        m_fixture->reopen();
        piece = m_fixture->context().object<Project>(pieceID);
        QVERIFY(piece);
        // Opening adds the column but leaves it empty; the mark is not worked out from the drafts
        // at that point.
        QVERIFY(!piece->promptWithID(promptID)->draftVersionHighWater());
        // With no mark to go by, the highest draft decides: 2 gives 3.
        QCOMPARE(workspace().saveAsVersion(*piece, QStringLiteral("Words."), promptID)->version(), 3);
        // Giving out a number also writes the mark, so from now on this group keeps its place even
        // if v3 is deleted.
        QCOMPARE(m_fixture->reopened(piece)->promptWithID(promptID)->draftVersionHighWater(), std::optional<qint64>(3));
    }

    void theVersionsScreenNeedsAnActivePiece()
    {
        workspace().setLocation(WorkspaceLocation::library);
        // With no active piece the call changes neither the screen nor the place to return to,
        // which is still the workshop and not the library that is open.
        workspace().openVersions();
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        QCOMPARE(workspace().versionsReturnLocation(), WorkspaceLocation::workshop);

        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        workspace().setActiveProject(piece);
        workspace().openVersions();
        QCOMPARE(workspace().location(), WorkspaceLocation::versions);
        // Opening the versions remembers the screen it was called from, so leaving them leads back
        // to the library.
        QCOMPARE(workspace().versionsReturnLocation(), WorkspaceLocation::library);
    }

    // A saved or started version is handed on for listening only after the
    // operation returned; versions around review changes are not.
    void aKeptVersionIsHandedOnAfterwards()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        m_fixture->context().save();
        // Watching starts before the save, so a signal sent from inside the operation would show
        // up in the check for 0.
        QSignalSpy kept(&workspace().versions(), &WorkspaceVersions::draftKept);
        m_fixture->clock().set(WorkspaceFixture::at(2));
        Draft *version = workspace().saveAsVersion(*piece, QStringLiteral("Words."), std::nullopt);
        workspace().applyCritiqueEdits(*piece, QStringLiteral("A."), QStringLiteral("B."), std::nullopt);
        QCOMPARE(kept.size(), 0);
        // Moved between the operation and the event loop to tell two times apart: the signal must
        // carry the moment of handing on, at(3), and not that of the save, at(2).
        m_fixture->clock().set(WorkspaceFixture::at(3));
        drainEvents();
        // Three versions were made, but the two around the review changes send nothing, so one
        // signal is left.
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0][0].toUuid(), piece->id());
        QCOMPARE(kept[0][1].toUuid(), version->id());
        QCOMPARE(kept[0][2].toDateTime(), WorkspaceFixture::at(3));
    }

    void theSummaryWaitsForTheGateAndIsStored_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("stored");
        QTest::newRow("an answer") << "Tightened the ending." << false << true;
        QTest::newRow("an empty answer") << "" << false << false;
        // A null string, which the test turns into nullopt. The row before it is an answer that
        // exists but has no text, and neither may be stored as a summary.
        QTest::newRow("no answer") << QString() << false << false;
        QTest::newRow("a failure") << QString() << true << false;
    }

    void theSummaryWaitsForTheGateAndIsStored()
    {
        QFETCH(QString, reply);
        QFETCH(bool, fails);
        QFETCH(bool, stored);
        ManualSummaries summaries;
        const auto store = storeWith(summaries);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        m_fixture->draft(piece, std::nullopt, 1, 1)->body.set(QStringLiteral("Old."));
        m_fixture->context().save();
        // Taken before the version is made, so that the request meets the hold from the start. The
        // reason text has no part in the checks.
        const BackgroundLLMGate::Hold hold = store->backgroundLLM().hold(QStringLiteral("critique reading"));

        Draft *version = store->saveAsVersion(*piece, QStringLiteral("New."), std::nullopt);
        drainEvents();
        QVERIFY(summaries.calls.empty()); // not while a hold is in force
        store->backgroundLLM().release(hold);
        drainEvents();
        QCOMPARE(summaries.calls.size(), size_t(1));
        QCOMPARE(summaries.calls[0].mintTrigger, std::optional(QStringLiteral("saveAsVersion")));
        // The service is given the full text of the parent beside the new one, so it can describe
        // the change between them.
        QCOMPARE(summaries.calls[0].parentText, std::optional(QStringLiteral("Old.")));
        QCOMPARE(summaries.calls[0].childText, QStringLiteral("New."));

        if (fails) {
            // Puts the exception into the future, where it is thrown again for whoever takes the
            // result. The store has to absorb it, and the version stays without a summary.
            summaries.calls[0].answer->setException(std::make_exception_ptr(std::runtime_error("offline")));
            summaries.calls[0].answer->finish();
        } else {
            answer(summaries.calls[0], reply.isNull() ? std::nullopt : std::optional(reply));
        }
        drainEvents();
        // No changes may be pending in any row: a stored summary must have been saved when it
        // arrived, since no later save is sure to follow, and the other rows must not touch the
        // version.
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(version->changeSummary(), stored ? std::optional(reply) : std::nullopt);
    }

    // A version can be made without a trigger: it stores none, reads as the
    // first or a later snapshot, and its summary is asked for as a first
    // version's.
    void aVersionWithoutTrigger_data()
    {
        QTest::addColumn<bool>("hasParent");
        QTest::addColumn<QString>("description");
        QTest::newRow("first version") << false << "Initial draft.";
        QTest::newRow("later version") << true << "Snapshot taken.";
    }

    void aVersionWithoutTrigger()
    {
        QFETCH(bool, hasParent);
        QFETCH(QString, description);
        ManualSummaries summaries;
        const auto store = storeWith(summaries);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        const Draft *parent = nullptr;
        if (hasParent) {
            parent = m_fixture->draft(piece, std::nullopt, 1, 1);
            // The fixture made this draft directly, so its number is noted as given here. The
            // version minted next must then be 2.
            piece->noteDraftVersionGiven(std::nullopt, 1);
        }

        // Called directly because this test needs to pass no trigger. The saving and the request
        // for a summary, which saveAsVersion brings about by itself, are done by the test here.
        Draft &version = store->mintDraftVersion(*piece, QStringLiteral("New."), std::nullopt, std::nullopt, parent);
        QVERIFY(m_fixture->context().save());
        QCOMPARE(version.version(), hasParent ? 2 : 1);
        QVERIFY(!version.mintTriggerRaw());
        QVERIFY(!version.mintTrigger());
        QCOMPARE(version.versionDescription(), description);
        QCOMPARE(version.parentVersion(), hasParent ? std::optional<qint64>(1) : std::nullopt);

        // The parent's text is passed only if there is a parent; nullopt keeps a first version
        // apart from one whose parent has an empty body.
        store->summarizeNewVersion(version, parent ? std::optional(parent->body()) : std::nullopt, std::nullopt);
        drainEvents();
        QCOMPARE(summaries.calls.size(), size_t(1));
        QCOMPARE(summaries.calls[0].mintTrigger, std::nullopt);
        QCOMPARE(summaries.calls[0].childText, QStringLiteral("New."));
        answer(summaries.calls[0], QStringLiteral("Began the piece."));
        drainEvents();
        QCOMPARE(version.changeSummary(), std::optional(QStringLiteral("Began the piece.")));
    }

    // Deleting the piece for good cancels its summary call; an answer that
    // still comes writes nothing. Another piece's call runs on.
    void deletingThePieceCancelsItsSummary_data()
    {
        QTest::addColumn<bool>("emptyTheTrash");
        QTest::newRow("deleted for good") << false;
        QTest::newRow("the Trash emptied") << true;
    }

    void deletingThePieceCancelsItsSummary()
    {
        QFETCH(bool, emptyTheTrash);
        ManualSummaries summaries;
        const auto store = storeWith(summaries);
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Project *other = m_fixture->project(QStringLiteral("Other"));
        m_fixture->context().save();
        store->saveAsVersion(*piece, QStringLiteral("Words."), std::nullopt);
        Draft *otherVersion = store->saveAsVersion(*other, QStringLiteral("Other words."), std::nullopt);
        drainEvents();
        QCOMPARE(summaries.calls.size(), size_t(2));
        // The count is kept per piece: two calls are running, but only one belongs to this piece.
        QCOMPARE(store->pieceWork().runningCount(piece->id()), 1);

        // Marks the piece as trashed so that emptyTrash() takes it. The other piece is not marked
        // and must come through untouched.
        piece->deletedAt.set(WorkspaceFixture::at(2));
        if (emptyTheTrash)
            store->emptyTrash();
        else
            store->deleteProjectPermanently(*piece);
        // The test still holds the promise, so the canceled state can be read although the piece
        // is gone. From here on the piece pointer must not be used.
        QVERIFY(summaries.calls[0].answer->future().isCanceled());
        QVERIFY(!summaries.calls[1].answer->future().isCanceled());
        // A service may answer even after it was canceled. This late result must not reach the
        // deleted piece, nor leave a change waiting in the context.
        answer(summaries.calls[0], QStringLiteral("Late."));
        answer(summaries.calls[1], QStringLiteral("Changed the other piece."));
        drainEvents();
        QVERIFY(!m_fixture->context().hasChanges());
        QCOMPARE(otherVersion->changeSummary(), std::optional(QStringLiteral("Changed the other piece.")));
    }
};

// The queued work needs an event loop but no window, so the variant that creates a
// QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestVersions)
#include "tst_versions.moc"
