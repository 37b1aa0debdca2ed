/*
 * Checks that text typed but not yet sent outlives the running workspace, using a fixture whose
 * waits the tests advance by hand. The first two tests put texts in with setText, advance
 * f.waits() until the delayed write happens, and look at the file beside the store. They then call
 * f.reopen() and fetch the texts again with UnsentText::of, because the earlier reference belongs
 * to the workspace that was replaced. The last test works the other way round: it puts a broken
 * file in place and checks what reading it does.
 */
#include "WorkspaceFixture.h"
#include "workspace/UnsentText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

using Field = UnsentText::Field;

// The text of the unsent-text file beside the fixture's store; empty when
// there is none.
QByteArray unsentFile(const WorkspaceFixture &f)
{
    // Reads the file itself instead of asking UnsentText, so a test sees what would be left if the
    // process were killed now.
    QFile file(QFileInfo(f.path()).absolutePath() + u'/' + QString::fromLatin1(UnsentText::fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUnsentText : public QObject {
    Q_OBJECT

private slots:
    // Typed text reaches the file a moment after the last change, or at
    // quit, and the next launch finds it under its field, piece and prompt.
    void aRelaunchFindsTheTexts_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("after the pause") << false;
        QTest::newRow("at quit") << true;
    }
    void aRelaunchFindsTheTexts()
    {
        QFETCH(bool, quit);
        WorkspaceFixture f;
        Project *piece = f.project(QStringLiteral("The harbor"));
        Prompt *first = f.prompt(piece, QStringLiteral("First"), 0);
        Prompt *second = f.prompt(piece, QStringLiteral("Second"), 1);
        Project *plain = f.project(QStringLiteral("No prompts"));
        QVERIFY(f.context().save());
        // Copied out now, because the Project and Prompt pointers must not be used once reopen()
        // has replaced the context.
        const QUuid pieceID = piece->id(), plainID = plain->id(), firstID = first->id(), secondID = second->id();

        UnsentText &unsent = UnsentText::of(f.workspace());
        unsent.setText(Field::compositionMessage, pieceID, firstID, QStringLiteral("Is the bell too loud?"));
        unsent.setText(Field::compositionMessage, pieceID, secondID, QStringLiteral("Another prompt's question"));
        // A newline, a slash and quotes in one text: it comes back equal only if the file's
        // escaping works in both directions.
        unsent.setText(Field::conceptNote, pieceID, firstID, QStringLiteral("Line one\nline two / \"quoted\""));
        unsent.setText(Field::assemblyMessage, plainID, std::nullopt, QStringLiteral("Without a prompt"));
        // One millisecond short of the delay, nothing may be written yet. The other row's 1ms then
        // completes exactly writeDelay, while the quit row must write without it.
        f.waits().advance(UnsentText::writeDelay - 1ms);
        QVERIFY(unsentFile(f).isEmpty());
        if (quit)
            f.workspace().applicationWillTerminate();
        else
            f.waits().advance(1ms);
        // On disk before the workspace goes, so a crash loses nothing.
        QVERIFY(unsentFile(f).contains("Is the bell too loud?"));

        f.reopen();
        const UnsentText &again = UnsentText::of(f.workspace());
        QCOMPARE(again.text(Field::compositionMessage, pieceID, firstID), QStringLiteral("Is the bell too loud?"));
        QCOMPARE(again.text(Field::compositionMessage, pieceID, secondID), QStringLiteral("Another prompt's question"));
        QCOMPARE(again.text(Field::conceptNote, pieceID, firstID), QStringLiteral("Line one\nline two / \"quoted\""));
        // Same piece and prompt as the note but another field, so a lookup that ignored the field
        // would find text here.
        QCOMPARE(again.text(Field::conceptAnswer, pieceID, firstID), QString());
        QCOMPARE(again.text(Field::assemblyMessage, plainID, std::nullopt), QStringLiteral("Without a prompt"));
    }

    // A text cleared (sent) is gone from the file too, and so are the texts
    // of a piece deleted for good.
    void clearedTextsAndDeletedPiecesAreForgotten()
    {
        WorkspaceFixture f;
        Project *kept = f.project(QStringLiteral("Kept"));
        Project *deleted = f.project(QStringLiteral("Deleted"));
        QVERIFY(f.context().save());
        const QUuid keptID = kept->id(), deletedID = deleted->id();
        UnsentText &unsent = UnsentText::of(f.workspace());
        unsent.setText(Field::assemblyMessage, keptID, std::nullopt, QStringLiteral("Sent soon"));
        unsent.setText(Field::conceptAnswer, keptID, std::nullopt, QStringLiteral("Stays"));
        unsent.setText(Field::conceptAnswer, deletedID, std::nullopt, QStringLiteral("Goes with its piece"));
        f.waits().advance(UnsentText::writeDelay);
        // White space alone counts as cleared, so the entry must go instead of being stored as two
        // spaces and a newline.
        unsent.setText(Field::assemblyMessage, keptID, std::nullopt, QStringLiteral("  \n"));
        f.waits().advance(UnsentText::writeDelay);
        QVERIFY(!unsentFile(f).contains("Sent soon"));
        // Nothing here tells the unsent texts about the removal, yet the piece's text must be gone
        // after the reopen.
        f.context().remove(deleted);
        QVERIFY(f.context().save());

        f.reopen();
        UnsentText &again = UnsentText::of(f.workspace());
        QCOMPARE(again.text(Field::conceptAnswer, keptID, std::nullopt), QStringLiteral("Stays"));
        QCOMPARE(again.text(Field::conceptAnswer, deletedID, std::nullopt), QString());
        QCOMPARE(again.text(Field::assemblyMessage, keptID, std::nullopt), QString());
    }

    // A file that no longer reads is copied aside before a write replaces it.
    void anUndecodableFileIsKeptAside()
    {
        WorkspaceFixture f;
        const QUuid pieceID = f.project(QStringLiteral("The harbor"))->id();
        QVERIFY(f.context().save());
        const QByteArray broken = "{\"texts\": [ {\"field\": \"conceptAnswer\", \"text\": \"The writer's wo";
        // Reopened before the broken file is written, so that the UnsentText::of call below meets
        // it in a new workspace.
        f.reopen();
        QFile file(QFileInfo(f.path()).absolutePath() + u'/' + QString::fromLatin1(UnsentText::fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
        // Closing flushes the buffered bytes; otherwise the read below could find a shorter file.
        file.close();

        UnsentText &unsent = UnsentText::of(f.workspace());
        QCOMPARE(unsent.text(Field::conceptAnswer, pieceID, std::nullopt), QString());
        const QDir aside(QFileInfo(f.path()).absolutePath() + QStringLiteral("/Undecodable"));
        const QStringList copies = aside.entryList({QStringLiteral("unsent-text-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QFile copy(aside.filePath(copies.first()));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), broken);
    }
};

QTEST_MAIN(TestUnsentText)
#include "tst_unsent_text.moc"
