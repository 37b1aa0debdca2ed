/*
 * Checks what the writer can do with pieces, prompts and tags from the library, the archive and
 * the new draft screen. The tests act through the workspace store and then look at three things:
 * the store's own state, meaning active piece, active prompt and location; the coordinator's
 * phase; and the rows read back after a reopen. The clock is moved between steps, so that a
 * changed update time shows which actions stamp a piece. Tables cover titles, tag matching and the
 * room a piece comes back in.
 */
#include "WorkspaceFixture.h"
#include "model/project/FormClassifier.h"
#include "model/project/Tag.h"
#include "workspace/ProjectDate.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Form = std::optional<FormClassifier>;

// Builds texts of an exact length for the title limits; with zero times the result is empty.
QString repeated(const QString &word, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += word;
    return text;
}

} // namespace

class TestLibrary : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;

    WorkspaceStore &workspace() { return m_fixture->workspace(); }

    // Counts every stored tag, so a duplicate shows even when a lookup by name would return only
    // one of them.
    qsizetype tagCount() { return m_fixture->context().fetch<Tag>().size(); }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void aNewPieceIsTitledFromItsSeed_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<Form>("form");
        QTest::addColumn<QString>("title");

        // Eleven times five characters are 55, and "fives" brings the text to 60, the longest
        // title that stays whole.
        const QString sixty = repeated(QStringLiteral("word "), 11) + QStringLiteral("fives"); // 60
        QTest::newRow("the first of two lines") << "Why I teach\nand why I stay" << Form() << "Why I teach";
        QTest::newRow("exactly 60 characters") << sixty << Form() << sixty;
        // One character too many. The last space within the first 60 comes after 54 characters, so
        // "fivesx" goes, the space goes with it, and an ellipsis is added.
        QTest::newRow("61 characters, cut at the last space")
            << sixty + u'x' << Form() << repeated(QStringLiteral("word "), 11).chopped(1) + u'\u2026';
        // A single long word offers no space, so the text is cut hard after 60 characters.
        QTest::newRow("no space to cut at")
            << repeated(QStringLiteral("x"), 70) << Form() << repeated(QStringLiteral("x"), 60) + u'\u2026';
        // The first 60 characters are 57 letters, two spaces and "b". The cut falls at the second
        // space, so the first one stays in front of the ellipsis: the text before the cut isn't
        // trimmed.
        QTest::newRow("two spaces before the cut keep one") << repeated(QStringLiteral("a"), 57) +
                QStringLiteral("  bcdef") << Form() << repeated(QStringLiteral("a"), 57) + QStringLiteral(" \u2026");
        // The first 60 characters end exactly with the word "efghi". The cut doesn't look at what
        // follows and still goes back to the last space, so 54 characters remain.
        QTest::newRow("a whole word at the cut is dropped too") << repeated(QStringLiteral("abcd "), 11) +
                QStringLiteral("efghi jkl") << Form() << repeated(QStringLiteral("abcd "), 11).chopped(1) + u'\u2026';
        // Blank lines are skipped and the spaces and tab before the text are dropped, but the two
        // spaces at the end of the line stay.
        QTest::newRow("blank lines and spaces first")
            << " \n\n  \t Dear committee,  \nI write" << Form() << "Dear committee,  ";
        // Neither the empty first line nor a stray carriage return may end up in the title.
        QTest::newRow("carriage return and line feed") << "\r\nTitle line\r\nBody" << Form() << "Title line";
        // U+2028 ends a line in the same way as a line feed.
        QTest::newRow("a line separator") << QStringLiteral("One\u2028Two") << Form() << "One";
        // A letter with its accent written as two code points is one character.
        QTest::newRow("characters as the writer sees them")
            << repeated(QStringLiteral("e\u0301"), 60) << Form() << repeated(QStringLiteral("e\u0301"), 60);
        // Each of these emoji is five UTF-16 units joined into one visible character. Counting
        // units would cut after twelve of them, or in the middle of one in other texts; here 60
        // whole ones remain.
        QTest::newRow("characters cut whole") << repeated(QStringLiteral("\U0001F469\u200D\U0001F4BB"), 61) << Form()
                                              << repeated(QStringLiteral("\U0001F469\u200D\U0001F4BB"), 60) + u'\u2026';
        QTest::newRow("a form without a seed") << "" << Form(FormClassifier::letter) << "Untitled letter";
        // A seed of nothing but white space counts as no seed, so the form gives the title.
        QTest::newRow("a form with a blank seed") << " \n " << Form(FormClassifier::poem) << "Untitled poem";
        // This form has no name worth showing, so the title is the same as without a form.
        QTest::newRow("other") << "" << Form(FormClassifier::other) << "Untitled";
        QTest::newRow("no form") << "" << Form() << "Untitled";
        QTest::newRow("a seed wins over the form") << "My speech" << Form(FormClassifier::speech) << "My speech";
    }

    void aNewPieceIsTitledFromItsSeed()
    {
        QFETCH(QString, seed);
        QFETCH(Form, form);
        QFETCH(QString, title);
        // The function is static and needs no piece, so the table tests the rule alone; the tests
        // on starting a piece reuse it for their expected title.
        QCOMPARE(WorkspaceStore::newProjectTitle(seed, form), title);
    }

    // Only text typed in discovery becomes a prompt. A form alone, blank text, or text that starts
    // in composition gives a piece without one.
    void startingAPieceMakesItActive_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<Form>("form");
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<bool>("prompted");
        QTest::newRow("typed text in discovery") << "Why I teach\nand stay" << Form() << Phase::discovery << true;
        QTest::newRow("a form chip") << "" << Form(FormClassifier::letter) << Phase::discovery << false;
        QTest::newRow("typed text in composition") << "Imported" << Form() << Phase::composition << false;
        QTest::newRow("blank text") << "  \n" << Form() << Phase::discovery << false;
    }

    void startingAPieceMakesItActive()
    {
        QFETCH(QString, seed);
        QFETCH(Form, form);
        QFETCH(Phase, phase);
        QFETCH(bool, prompted);
        const QDateTime now = WorkspaceFixture::at(4);
        // Set before the piece is made, as its creation time is compared with this value below.
        m_fixture->clock().set(now);
        workspace().setLocation(WorkspaceLocation::newDraft);
        int flushes = 0;
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});

        Project &piece = workspace().startProject(seed, form, std::nullopt, phase);
        // Edits still pending elsewhere are written out exactly once before the new piece takes
        // over.
        QCOMPARE(flushes, 1);
        QCOMPARE(workspace().activeProject(), &piece);
        QCOMPARE(workspace().activePrompt() != nullptr, prompted);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
        QCOMPARE(m_fixture->coordinator().current(), phase);

        // From here on the stored row is checked; the reference returned by startProject() is not
        // used after the reopen.
        const Project *stored = m_fixture->reopened(&piece);
        QCOMPARE(stored->title(), WorkspaceStore::newProjectTitle(seed, form));
        // The seed is kept in full, second line and blank text included, although the title takes
        // only its first line.
        QCOMPARE(stored->seedText(), seed);
        QCOMPARE(stored->writingTypeRaw(), QStringLiteral("studentApplication"));
        QVERIFY(!stored->writeWithMe());
        // Without a form nothing is stored in this field, which differs from storing the form
        // "other".
        QCOMPARE(stored->formClassifierRaw(), form ? std::optional(rawValue(*form)) : std::nullopt);
        QCOMPARE(stored->currentPhaseRaw(), rawValue(phase));
        QCOMPARE(stored->createdAt(), now);
        QVERIFY(!stored->deletedAt() && !stored->archivedAt());
        QVERIFY(stored->drafts().isEmpty() && stored->paragraphs().isEmpty());
        const QList<Prompt *> prompts = stored->prompts();
        QCOMPARE(prompts.size(), prompted ? 1 : 0);
        if (prompted) {
            QCOMPARE(prompts[0]->text(), seed);
            QCOMPARE(prompts[0]->orderIndex(), 0);
            QCOMPARE(prompts[0]->currentPhaseRaw(), QStringLiteral("discovery"));
            QVERIFY(!prompts[0]->wordLimit());
        }
    }

    void anAddedPromptComesLast()
    {
        // A prompt needs an active piece to belong to; without one the call returns null.
        QVERIFY(!workspace().addPrompt(QStringLiteral("Nowhere")));

        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // Gives the piece a word limit so that the check below can show that a new prompt doesn't
        // inherit it.
        piece->wordLimit.set(650);
        workspace().setActiveProject(piece);
        Prompt *first = workspace().addPrompt(QStringLiteral("First"));
        QCOMPARE(first->orderIndex(), 0);
        QCOMPARE(workspace().activePrompt(), first); // none was active

        // Leaves the indexes 0 and 5. The next prompt must get 6, one more than the highest, where
        // counting the prompts would give 2 and place it before this one.
        m_fixture->prompt(piece, QStringLiteral("Gap"), 5);
        const QDateTime stamped = piece->updatedAt();
        m_fixture->clock().set(WorkspaceFixture::at(9));
        Prompt *added = workspace().addPrompt(QStringLiteral("Another"));
        QCOMPARE(workspace().activePrompt(), first); // stays
        added = m_fixture->reopened(added);
        QCOMPARE(added->orderIndex(), 6);
        QVERIFY(!added->wordLimit());
        QCOMPARE(added->currentPhaseRaw(), QStringLiteral("discovery"));
        // Adding a prompt doesn't stamp the piece: the clock stands at(9), but the update time is
        // still the earlier one.
        QCOMPARE(added->project()->updatedAt(), stamped);
    }

    // Names are compared ignoring letter case but not accents, and only
    // ever as bound values.
    void tagsAreFoundWhateverTheirCase_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("letter case") << "Essays"
                                     << "eSSAYS" << true;
        // Folding only the ASCII letters, as SQLite's own NOCASE does, would miss this pair.
        QTest::newRow("accented letters") << "Été"
                                          << "éTÉ" << true;
        QTest::newRow("accents matter") << "Été"
                                        << "Ete" << false;
        QTest::newRow("quotes are plain text") << "it's"
                                               << "IT'S" << true;
        // In an SQL LIKE pattern the underscore stands for any one character, so "a_c" used as a
        // pattern would match "abc".
        QTest::newRow("no pattern matching") << "a_c"
                                             << "abc" << false;
        // The quotes would end a string literal if the name were pasted into the statement. Here
        // they are part of the name, which is found like any other, whatever its case.
        QTest::newRow("no SQL") << "x' OR '1'='1"
                                << "X' or '1'='1" << true;
    }

    void tagsAreFoundWhateverTheirCase()
    {
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, found);
        // An unrelated tag, so that a search that matches too much has something wrong to return.
        // It also counts in the totals below.
        m_fixture->context().insert(std::make_unique<Tag>(QUuid::createUuid(), QStringLiteral("Other"), TagColor::blue,
                                                          WorkspaceFixture::at(1)));
        // White space around the name is trimmed before the tag is stored.
        Tag *tag = workspace().createTag(QStringLiteral("  %1 \n").arg(stored), TagColor::green);
        QCOMPARE(tag->name(), stored);
        m_fixture->reopen();

        Tag *match = workspace().tagNamed(asked);
        QCOMPARE(match != nullptr, found);
        // Asking for a name that exists returns the stored tag unchanged, with its first spelling
        // and its green; the plum asked for is ignored. Otherwise a third tag is added.
        Tag *created = workspace().createTag(asked, TagColor::plum);
        QCOMPARE(tagCount(), found ? 2 : 3);
        if (found) {
            QCOMPARE(created, match);
            QCOMPARE(created->name(), stored);
            QCOMPARE(created->color(), TagColor::green);
        }
        // A name that is blank once trimmed makes no tag, and the call returns null.
        QVERIFY(!workspace().createTag(QStringLiteral(" \n "), TagColor::neutral));
    }

    void assigningAndRemovingTags()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        Project *other = m_fixture->project(QStringLiteral("Other"));
        Tag *tag = workspace().createTag(QStringLiteral("Essays"), TagColor::neutral);
        // A second piece carries the tag too, so the end of the test can tell removing it from one
        // piece from deleting it altogether.
        workspace().assignTag(*tag, *other);
        m_fixture->clock().set(WorkspaceFixture::at(5));
        workspace().assignTag(*tag, *piece);
        QCOMPARE(piece->updatedAt(), WorkspaceFixture::at(5));
        // The assignment saves at once; nothing waits for a later save.
        QVERIFY(!m_fixture->context().hasChanges());

        // A tag the piece already has: no stamp and no save.
        m_fixture->clock().set(WorkspaceFixture::at(6));
        // Attached only now, so the earlier saves don't count and any number below comes from the
        // calls that follow.
        QSignalSpy saves(&m_fixture->context(), &store::Context::didSave);
        workspace().assignTag(*tag, *piece);
        QCOMPARE(piece->updatedAt(), WorkspaceFixture::at(5));
        QCOMPARE(saves.size(), 0);

        workspace().removeTag(*tag, *piece);
        QCOMPARE(saves.size(), 1);
        // Removing a tag the piece does not have still stamps and saves.
        m_fixture->clock().set(WorkspaceFixture::at(7));
        workspace().removeTag(*tag, *piece);
        QCOMPARE(piece->updatedAt(), WorkspaceFixture::at(7));
        QCOMPARE(saves.size(), 2);

        piece = m_fixture->reopened(piece);
        QVERIFY(piece->tags().isEmpty());
        const QList<Tag *> tags = m_fixture->context().fetch<Tag>();
        // The tag outlives its removal from this piece and still belongs to the other one.
        QCOMPARE(tags.size(), 1);
        QCOMPARE(tags[0]->projects().size(), 1);
        QCOMPARE(tags[0]->projects()[0]->title(), QStringLiteral("Other"));
    }

    void openingAndResumingAPiece_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<WorkspaceLocation>("resumed");
        // The critique is the only recorded room with a location of its own here. The other names,
        // or none, lead to the workshop.
        QTest::newRow("left in critique") << "critique" << WorkspaceLocation::critique;
        QTest::newRow("left in the concept room") << "concept" << WorkspaceLocation::workshop;
        QTest::newRow("left in composition") << "composition" << WorkspaceLocation::workshop;
        // A null string marks the absence of a record, and the test turns it into nullopt.
        QTest::newRow("never left") << QString() << WorkspaceLocation::workshop;
    }

    void openingAndResumingAPiece()
    {
        QFETCH(QString, room);
        QFETCH(WorkspaceLocation, resumed);
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 1, Phase::composition);
        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Only"));
        // Set directly instead of by visiting the room, so that resuming depends on the stored
        // text alone.
        piece->lastVisitedRoomRaw.set(room.isNull() ? std::nullopt : std::optional(room));
        workspace().setLocation(WorkspaceLocation::library);

        workspace().resumeProject(*piece);
        QCOMPARE(workspace().location(), resumed);
        QCOMPARE(workspace().activePrompt(), prompt);
        QCOMPARE(prompt->currentPhase(), Phase::composition); // a single prompt takes the piece's phase
        QCOMPARE(m_fixture->coordinator().current(), Phase::composition);

        workspace().setLocation(WorkspaceLocation::archive);
        // Opening ignores the recorded room: it leads to the workshop even in the row where
        // resuming went to the critique.
        workspace().openProject(*piece);
        QCOMPARE(workspace().location(), WorkspaceLocation::workshop);
    }

    // Continue brings the piece back to the room the writer last had it in,
    // however the writer came there.
    void continueGoesToTheRoomLastShown_data()
    {
        // The first column names the path taken after the critique has been opened once, the last
        // the room stored at the end. For the workshop that is the phase's name, "composition".
        QTest::addColumn<QString>("way");
        QTest::addColumn<WorkspaceLocation>("continued");
        QTest::addColumn<QString>("room");
        QTest::newRow("Ctrl+1 back to the draft") << "back" << WorkspaceLocation::workshop << "composition";
        QTest::newRow("back to the draft, then the critique again")
            << "again" << WorkspaceLocation::critique << "critique";
        QTest::newRow("opened from the Archive") << "open" << WorkspaceLocation::workshop << "composition";
        QTest::newRow("straight to the Library") << "library" << WorkspaceLocation::critique << "critique";
    }
    void continueGoesToTheRoomLastShown()
    {
        QFETCH(QString, way);
        QFETCH(WorkspaceLocation, continued);
        QFETCH(QString, room);
        Project *piece = m_fixture->project(QStringLiteral("Piece"), 1, Phase::composition);
        m_fixture->prompt(piece, QStringLiteral("Only"), 0, Phase::composition);
        workspace().openProject(*piece);
        workspace().openCritique();
        // Each path but "library" first goes back to the draft. "again" then reopens the critique,
        // and "open" visits it once more before coming in through the Archive, so the last room
        // shown differs from the one before it.
        if (way != u"library")
            workspace().returnToWorkshop();
        if (way == u"again")
            workspace().openCritique();
        if (way == u"open") {
            workspace().openCritique();
            workspace().openArchive();
            workspace().openProject(*piece);
        }
        // The Library is no room of the piece, so passing through it must not change the record.
        workspace().openLibrary();

        workspace().resumeProject(*piece);
        QCOMPARE(workspace().location(), continued);
        QCOMPARE(m_fixture->reopened(piece)->lastVisitedRoomRaw(), std::optional(room));
    }

    void archivingSetsThePieceAside()
    {
        Project *active = m_fixture->project(QStringLiteral("Active"));
        m_fixture->prompt(active, QStringLiteral("Prompt"));
        workspace().setActiveProject(active);
        workspace().setLocation(WorkspaceLocation::library);
        m_fixture->clock().set(WorkspaceFixture::at(3));

        // Archiving the active piece also clears the active piece and prompt.
        workspace().archiveProject(*active);
        // The piece is no longer the one the rail and Ctrl+1 go back to; the
        // screen stays.
        QVERIFY(!workspace().activeProject() && !workspace().activePrompt());
        QCOMPARE(workspace().location(), WorkspaceLocation::library);
        // Going back to the workshop must not bring the archived piece back to life as the active
        // one.
        workspace().returnToWorkshop();
        QVERIFY(!workspace().activeProject());
        active = m_fixture->reopened(active);
        QCOMPARE(active->archivedAt(), std::optional(WorkspaceFixture::at(3)));
        QCOMPARE(active->updatedAt(), WorkspaceFixture::at(3));
        QVERIFY(!active->deletedAt());
    }

    void movingToTheTrashAndBackOutOfTheArchive()
    {
        Project *active = m_fixture->project(QStringLiteral("Active"));
        m_fixture->prompt(active, QStringLiteral("Prompt"));
        // Both pieces start out archived, so the test can follow the archive mark through the
        // trash and back.
        active->archivedAt.set(WorkspaceFixture::at(1));
        Project *other = m_fixture->project(QStringLiteral("Other"));
        other->archivedAt.set(WorkspaceFixture::at(1));
        workspace().setActiveProject(active);
        workspace().setLocation(WorkspaceLocation::archive);
        m_fixture->clock().set(WorkspaceFixture::at(3));

        // Trashing a piece that isn't active leaves the screen and the active piece alone.
        workspace().moveProjectToTrash(*other);
        QCOMPARE(workspace().location(), WorkspaceLocation::archive);
        QCOMPARE(workspace().activeProject(), active);
        // Trashing the active piece clears it along with its prompt and moves the writer to the
        // library.
        workspace().moveProjectToTrash(*active);
        QVERIFY(!workspace().activeProject() && !workspace().activePrompt());
        QCOMPARE(workspace().location(), WorkspaceLocation::library);

        active = m_fixture->reopened(active);
        QCOMPARE(active->deletedAt(), std::optional(WorkspaceFixture::at(3)));
        QCOMPARE(active->updatedAt(), WorkspaceFixture::at(3));
        QVERIFY(active->archivedAt()); // still archived when it comes back

        m_fixture->clock().set(WorkspaceFixture::at(4));
        // Two separate marks need two calls: restoring takes the piece out of the trash, and
        // unarchiving then takes it out of the archive.
        workspace().restoreProject(*active);
        workspace().unarchiveProject(*active);
        active = m_fixture->reopened(active);
        QVERIFY(!active->deletedAt() && !active->archivedAt());
        QCOMPARE(active->updatedAt(), WorkspaceFixture::at(4));
    }

    void theVersionsOpenFromTheLibrary()
    {
        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // Inserted in the reverse of their order indexes, so the prompt chosen by default can't be
        // right merely because it was created first.
        Prompt *second = m_fixture->prompt(piece, QStringLiteral("Second"), 1, Phase::assembly);
        Prompt *first = m_fixture->prompt(piece, QStringLiteral("First"), 0);
        workspace().openLibrary();
        int flushes = 0;
        workspace().setPendingEditFlush(WorkspaceStore::PendingEditFlush{&flushes, [&flushes] { ++flushes; }});

        // With no prompt given, the one with the lowest order index becomes active.
        workspace().openVersionsFromLibrary(*piece, nullptr);
        QCOMPARE(flushes, 1);
        QCOMPARE(workspace().versionsReturnLocation(), WorkspaceLocation::library);
        QCOMPARE(workspace().location(), WorkspaceLocation::versions);
        QCOMPARE(workspace().activePrompt(), first);
        // The first prompt's phase asks for no change, so the coordinator records no transition.
        QCOMPARE(m_fixture->coordinator().transitions().size(), 0);

        // Leaving from another screen changes where the versions go back to: the Archive now, not
        // the Library of the first call.
        workspace().openArchive();
        workspace().openVersionsFromLibrary(*piece, second);
        QCOMPARE(workspace().versionsReturnLocation(), WorkspaceLocation::archive);
        QCOMPARE(workspace().activePrompt(), second);
        // The second prompt is in assembly, and opening its versions brings the coordinator along.
        QCOMPARE(m_fixture->coordinator().current(), Phase::assembly);
    }

    void theCurrentPhase()
    {
        // Without an active piece the workspace reports the coordinator's phase, and it follows
        // when that one moves.
        QCOMPARE(workspace().currentPhase(), m_fixture->coordinator().current());
        m_fixture->coordinator().transition(Phase::assembly, WorkspaceFixture::at(1));
        QCOMPARE(workspace().currentPhase(), Phase::assembly);

        Project *piece = m_fixture->project(QStringLiteral("Piece"));
        // The coordinator is still in assembly here, so the discovery expected next can only come
        // from the fallback for a name that is no phase.
        piece->currentPhaseRaw.set(QStringLiteral("revision"));
        workspace().setActiveProject(piece);
        QCOMPARE(workspace().currentPhase(), Phase::discovery); // text naming no phase

        Prompt *prompt = m_fixture->prompt(piece, QStringLiteral("Prompt"), 0, Phase::composition);
        // An active prompt's phase comes before the piece's own, which still names no phase.
        workspace().setActivePrompt(prompt);
        QCOMPARE(workspace().currentPhase(), Phase::composition);
    }
};

// No window is needed: a core application is enough for the store, its signals and the tables.
QTEST_GUILESS_MAIN(TestLibrary)
#include "tst_library.moc"
