/*
 * Checks the exact sentences an UnsavedChangesNotice gives the writer, without starting the
 * application or opening a store. Each test builds a fresh notice, tells it through its calls what
 * became of some changes, and compares the whole of wording() with the text in the data row. The
 * rows pair a case with its sentence, so a change to the notice's wording has to be made here too.
 */
#include "core/Clock.h"
#include "model/project/Project.h"
#include "startup/UnsavedChangesNotice.h"

#include <QTest>

using namespace scrivet;

namespace {

// Ends in a space because each row's sentence is joined straight onto it.
const QString keptAside =
    QStringLiteral("Scrivet couldn't save your last changes when it closed, so it kept them aside. ");

// What the notice is told of one piece.
enum class Noted { backIn, backInTheTrash, keptAsVersion, newPiece, removed, otherRemoved, removedWithOther };

} // namespace

class TestUnsavedChangesNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A piece is named by its title in quotes, an empty title as the
    // library names it; what was deleted for good is said to be removed,
    // a piece and other records both when both were.
    void aPieceIsNamedByItsTitle_data()
    {
        QTest::addColumn<Noted>("noted");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("back in a piece") << Noted::backIn << QStringLiteral("Harbour")
                                         << QStringLiteral("They are back in \u201cHarbour\u201d.");
        QTest::newRow("back in an untitled piece")
            << Noted::backIn << QString() << QStringLiteral("They are back in \u201cUntitled\u201d.");
        QTest::newRow("back in an untitled piece in the Trash")
            << Noted::backInTheTrash << QString()
            << QStringLiteral("They are back in \u201cUntitled\u201d (in the Trash).");
        QTest::newRow("a version of an untitled piece")
            << Noted::keptAsVersion << QString()
            << QStringLiteral("Text the draft couldn't take is kept as a version of \u201cUntitled\u201d.");
        QTest::newRow("an untitled piece deleted for good")
            << Noted::removed << QString() << QStringLiteral("\u201cUntitled\u201d is removed for good.");
        QTest::newRow("a record of no piece deleted for good")
            << Noted::otherRemoved << QString() << QStringLiteral("What you deleted is removed for good.");
        // The piece's sentence comes first here, though the test reports the other records before
        // the piece.
        QTest::newRow("an untitled piece and a record of no piece deleted for good")
            << Noted::removedWithOther << QString()
            << QStringLiteral("\u201cUntitled\u201d is removed for good. What you deleted is removed for good.");
        QTest::newRow("a new piece renamed to nothing")
            << Noted::newPiece << QString()
            << QStringLiteral("The piece they belonged to is gone, so they are in a new piece, \u201cUntitled\u201d.");
    }

    // Turns the row's case into calls on the notice, then expects the common opening followed by
    // the row's sentence. An empty title goes into the piece as it is, so the quoted name Untitled
    // has to come from the code under test.
    void aPieceIsNamedByItsTitle()
    {
        QFETCH(Noted, noted);
        QFETCH(QString, title);
        QFETCH(QString, sentence);
        const ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        Project piece(title, QString(), std::nullopt, std::nullopt, Phase::composition, clock);
        UnsavedChangesNotice notice;
        switch (noted) {
        // The piece must be in the Trash before the notice hears of it. The shared backIn call
        // then has only deletedAt to tell the two cases apart, and that adds "(in the Trash)".
        case Noted::backInTheTrash: piece.deletedAt.set(clock.now()); [[fallthrough]];
        case Noted::backIn: notice.backIn(piece); break;
        case Noted::keptAsVersion: notice.keptAsVersionOf(piece); break;
        case Noted::newPiece: notice.inNewPiece(piece); break;
        // Falls through so that both calls reach the same notice, the other records first.
        case Noted::removedWithOther: notice.otherRecordsRemoved(); [[fallthrough]];
        case Noted::removed: notice.removedForGood(piece); break;
        case Noted::otherRemoved: notice.otherRecordsRemoved(); break;
        }
        // Comparing with an optional also fails the test when the notice has nothing to say.
        QCOMPARE(notice.wording(), std::optional(keptAside + sentence));
    }

    // What is found of the unsent messages is told after the changes a quit
    // kept, as a message the writer was writing; every file kept aside is
    // named.
    void theUnsentTextIsToldAfterTheChanges_data()
    {
        QTest::addColumn<bool>("laterQuitLost");
        QTest::addColumn<QString>("wording");
        // The first two sentences come from unsentTextCut, the last from unsentTextKeptAside with
        // its path.
        const QString unsent =
            QStringLiteral("Scrivet closed while it was keeping a copy of a message you were writing. Your changes of "
                           "the last moment couldn't be read. Scrivet couldn't read all of the messages you were "
                           "writing; what it couldn't read is kept in \u201c/u.json\u201d.");
        QTest::newRow("alone") << false << unsent;
        QTest::newRow("after the changes a later quit lost")
            << true
            << QStringLiteral("Scrivet couldn't save your last changes when it closed, and couldn't keep them aside "
                              "either. They are lost. ") +
                unsent;
    }

    void theUnsentTextIsToldAfterTheChanges()
    {
        QFETCH(bool, laterQuitLost);
        QFETCH(QString, wording);
        UnsavedChangesNotice notice;
        if (laterQuitLost)
            notice.laterQuitLost();
        // Called in the opposite order to the expected sentences, so the wording can't simply
        // follow the order of the calls.
        notice.unsentTextKeptAside(QStringLiteral("/u.json"));
        notice.unsentTextCut();
        QCOMPARE(notice.wording(), std::optional(wording));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(TestUnsavedChangesNotice)
#include "tst_unsaved_changes_notice.moc"
