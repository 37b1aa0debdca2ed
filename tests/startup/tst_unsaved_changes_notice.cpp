#include "core/Clock.h"
#include "model/project/Project.h"
#include "startup/UnsavedChangesNotice.h"

#include <QTest>

using namespace scrivet;

namespace {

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
        QTest::newRow("an untitled piece and a record of no piece deleted for good")
            << Noted::removedWithOther << QString()
            << QStringLiteral("\u201cUntitled\u201d is removed for good. What you deleted is removed for good.");
        QTest::newRow("a new piece renamed to nothing")
            << Noted::newPiece << QString()
            << QStringLiteral("The piece they belonged to is gone, so they are in a new piece, \u201cUntitled\u201d.");
    }

    void aPieceIsNamedByItsTitle()
    {
        QFETCH(Noted, noted);
        QFETCH(QString, title);
        QFETCH(QString, sentence);
        const ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0)));
        Project piece(title, QString(), std::nullopt, std::nullopt, Phase::composition, clock);
        UnsavedChangesNotice notice;
        switch (noted) {
        case Noted::backInTheTrash: piece.deletedAt.set(clock.now()); [[fallthrough]];
        case Noted::backIn: notice.backIn(piece); break;
        case Noted::keptAsVersion: notice.keptAsVersionOf(piece); break;
        case Noted::newPiece: notice.inNewPiece(piece); break;
        case Noted::removedWithOther: notice.otherRecordsRemoved(); [[fallthrough]];
        case Noted::removed: notice.removedForGood(piece); break;
        case Noted::otherRemoved: notice.otherRecordsRemoved(); break;
        }
        QCOMPARE(notice.wording(), std::optional(keptAside + sentence));
    }
};

QTEST_MAIN(TestUnsavedChangesNotice)
#include "tst_unsaved_changes_notice.moc"
