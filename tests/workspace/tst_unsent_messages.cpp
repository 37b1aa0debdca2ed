#include "WorkspaceFixture.h"
#include "app/FileManager.h"
#include "core/Uuid.h"
#include "workspace/UnsentMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

using Field = UnsentMessages::Field;

QString unsentPath(const WorkspaceFixture &f)
{
    return QFileInfo(f.path()).absolutePath() + u'/' + QString::fromLatin1(UnsentMessages::fileName);
}

bool putUnsentBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The text of the unsent-text file beside the fixture's store; empty when
// there is none.
QByteArray unsentFile(const WorkspaceFixture &f)
{
    QFile file(unsentPath(f));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestUnsentMessages : public QObject {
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
        const QUuid pieceID = piece->id(), plainID = plain->id(), firstID = first->id(), secondID = second->id();

        UnsentMessages &unsent = f.workspace().unsentMessages();
        unsent.setText(Field::compositionMessage, pieceID, firstID, QStringLiteral("Is the bell too loud?"));
        unsent.setText(Field::compositionMessage, pieceID, secondID, QStringLiteral("Another prompt's question"));
        unsent.setText(Field::conceptNote, pieceID, firstID, QStringLiteral("Line one\nline two / \"quoted\""));
        unsent.setText(Field::assemblyMessage, plainID, std::nullopt, QStringLiteral("Without a prompt"));
        f.waits().advance(UnsentMessages::writeDelay - 1ms);
        QVERIFY(unsentFile(f).isEmpty());
        if (quit)
            f.workspace().applicationWillTerminate();
        else
            f.waits().advance(1ms);
        // On disk before the workspace goes, so a crash loses nothing.
        QVERIFY(unsentFile(f).contains("Is the bell too loud?"));

        f.reopen();
        const UnsentMessages &again = f.workspace().unsentMessages();
        QCOMPARE(again.text(Field::compositionMessage, pieceID, firstID), QStringLiteral("Is the bell too loud?"));
        QCOMPARE(again.text(Field::compositionMessage, pieceID, secondID), QStringLiteral("Another prompt's question"));
        QCOMPARE(again.text(Field::conceptNote, pieceID, firstID), QStringLiteral("Line one\nline two / \"quoted\""));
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
        UnsentMessages &unsent = f.workspace().unsentMessages();
        unsent.setText(Field::assemblyMessage, keptID, std::nullopt, QStringLiteral("Sent soon"));
        unsent.setText(Field::conceptAnswer, keptID, std::nullopt, QStringLiteral("Stays"));
        unsent.setText(Field::conceptAnswer, deletedID, std::nullopt, QStringLiteral("Goes with its piece"));
        f.waits().advance(UnsentMessages::writeDelay);
        unsent.setText(Field::assemblyMessage, keptID, std::nullopt, QStringLiteral("  \n"));
        f.waits().advance(UnsentMessages::writeDelay);
        QVERIFY(!unsentFile(f).contains("Sent soon"));
        f.context().remove(deleted);
        QVERIFY(f.context().save());

        f.reopen();
        UnsentMessages &again = f.workspace().unsentMessages();
        QCOMPARE(again.text(Field::conceptAnswer, keptID, std::nullopt), QStringLiteral("Stays"));
        QCOMPARE(again.text(Field::conceptAnswer, deletedID, std::nullopt), QString());
        QCOMPARE(again.text(Field::assemblyMessage, keptID, std::nullopt), QString());
    }

    // A copy of the file cut short as it was written (a write killed before
    // its rename) is never read, and the read tells it: beside the file, the
    // text before it comes back and the cut copy goes; alone, nothing comes
    // back and it is kept aside as it is, where the read says.
    void aCutCopyIsTold_data()
    {
        QTest::addColumn<bool>("fileBeside");
        QTest::newRow("beside the file") << true;
        QTest::newRow("alone") << false;
    }
    void aCutCopyIsTold()
    {
        QFETCH(bool, fileBeside);
        WorkspaceFixture f;
        const QUuid pieceID = f.project(QStringLiteral("The harbor"))->id();
        QVERIFY(f.context().save());
        UnsentMessages &unsent = f.workspace().unsentMessages();
        unsent.setText(Field::compositionMessage, pieceID, std::nullopt, QStringLiteral("Is the bell too loud?"));
        f.waits().advance(UnsentMessages::writeDelay);
        const QByteArray before = unsentFile(f);
        unsent.setText(Field::compositionMessage, pieceID, std::nullopt, QStringLiteral("Is the gull too loud?"));
        f.waits().advance(UnsentMessages::writeDelay);
        const QByteArray cut = unsentFile(f).chopped(20);
        const QString temporary = FileManager::temporaryPathFor(unsentPath(f));
        QVERIFY(putUnsentBytes(temporary, cut));
        QVERIFY(fileBeside ? putUnsentBytes(unsentPath(f), before) : QFile::remove(unsentPath(f)));

        f.reopen();
        const UnsentMessages &again = f.workspace().unsentMessages();
        QCOMPARE(again.text(Field::compositionMessage, pieceID, std::nullopt),
                 fileBeside ? QStringLiteral("Is the bell too loud?") : QString());
        QCOMPARE(again.lastMomentUnread(), fileBeside);
        QVERIFY(!QFileInfo::exists(temporary));
        QCOMPARE(again.keptAside().has_value(), !fileBeside);
        if (!fileBeside) {
            QFile aside(*again.keptAside());
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), cut);
        }
    }

    // A file this build cannot read whole (it does not decode, cannot be
    // opened, or holds an entry or a member this build does not know) is
    // kept aside whole before a write could replace it; what it can read is
    // still found, and goes back into the file's place. Until then the file
    // stays there too, where a launch after a kill reads it again; one from
    // which nothing was read goes at once.
    void aFileNotReadWholeIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("asFolder");
        QTest::addColumn<bool>("readable");
        const QByteArray known = "{\"field\": \"conceptAnswer\", \"projectID\": \"%1\", \"text\": \"Still read\"}";
        QTest::newRow("cut short") << QByteArray(
                                          "{\"texts\": [ {\"field\": \"conceptAnswer\", \"text\": \"The writer's wo")
                                   << false << false;
        QTest::newRow("cannot be opened") << QByteArray() << true << false;
        QTest::newRow("a field this build does not know")
            << QByteArray("{\"texts\": [" + known +
                          ", {\"field\": \"voiceLabNote\", \"projectID\": \"%1\", \"text\": \"A later build's\"}]}")
            << false << true;
        QTest::newRow("a member this build does not know")
            << QByteArray(
                   "{\"texts\": [{\"field\": \"conceptAnswer\", \"projectID\": \"%1\", \"text\": \"Still read\", "
                   "\"sentAt\": \"2026-01-01T00:00:00Z\"}]}")
            << false << true;
        QTest::newRow("a list this build does not know")
            << QByteArray("{\"texts\": [" + known + "], \"drafts\": [{\"text\": \"Kept elsewhere\"}]}") << false
            << true;
    }
    void aFileNotReadWholeIsKeptAside()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, asFolder);
        QFETCH(bool, readable);
        WorkspaceFixture f;
        const QUuid pieceID = f.project(QStringLiteral("The harbor"))->id();
        QVERIFY(f.context().save());
        contents.replace("%1", uuidText(pieceID).toUtf8());
        const QString folder = QFileInfo(f.path()).absolutePath();
        const QString path = folder + u'/' + QString::fromLatin1(UnsentMessages::fileName);
        if (asFolder) {
            QVERIFY(QDir(folder).mkdir(QString::fromLatin1(UnsentMessages::fileName)));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }

        f.reopen();
        UnsentMessages &unsent = f.workspace().unsentMessages();
        QCOMPARE(unsent.text(Field::conceptAnswer, pieceID, std::nullopt),
                 readable ? QStringLiteral("Still read") : QString());
        QCOMPARE(QFileInfo::exists(path), readable);
        if (readable)
            QCOMPARE(unsentFile(f), contents);
        const QDir aside(folder + QStringLiteral("/Undecodable"));
        const QStringList copies = aside.entryList({QStringLiteral("unsent-text-*")}, QDir::Files | QDir::Dirs);
        QCOMPARE(copies.size(), 1);
        if (!asFolder) {
            QFile copy(aside.filePath(copies.first()));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), contents);
        }
        unsent.setText(Field::conceptNote, pieceID, std::nullopt, QStringLiteral("Typed since"));
        f.waits().advance(UnsentMessages::writeDelay);
        QVERIFY(unsentFile(f).contains("Typed since"));
        QCOMPARE(unsentFile(f).contains("Still read"), readable);
        QCOMPARE(aside.entryList({QStringLiteral("unsent-text-*")}, QDir::Files | QDir::Dirs).size(), 1);
    }
};

QTEST_MAIN(TestUnsentMessages)
#include "tst_unsent_messages.moc"
