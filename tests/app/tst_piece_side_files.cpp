#include "PieceFixture.h"
#include "TestFolders.h"
#include "PlainSql.h"
#include "app/PieceSideFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

class TestPieceSideFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesEveryFileOfThePieceOnceItsDeletionIsSaved_data()
    {
        QTest::addColumn<bool>("firstSaveRolledBack");
        QTest::newRow("saved at once") << false;
        QTest::newRow("first save rolled back") << true;
    }

    void deletesEveryFileOfThePieceOnceItsDeletionIsSaved()
    {
        QFETCH(bool, firstSaveRolledBack);
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const TranscriptStore transcripts(piece.folder() + QStringLiteral("/transcripts"));
        const CritiqueResultStore critiques(piece.folder() + QStringLiteral("/critiques"));
        const ImportedOriginalStore originals(piece.folder() + QStringLiteral("/imports"));
        for (const QString &folder : {transcripts.directory(), critiques.directory()})
            QVERIFY(QDir().mkpath(folder));

        const QUuid pieceID = piece.project->id();
        const QUuid otherPiece = QUuid::createUuid();
        CritiqueResult *liveReading = piece.reading(piece.draft(1));
        CritiqueResult *trashedReading = piece.reading(piece.draft(2, true));
        const QUuid otherReading = QUuid::createUuid();
        for (const QUuid &project : {pieceID, otherPiece}) {
            transcripts.save(TranscriptRecord{project, PieceFixture::at(0), PieceFixture::at(1), {}});
            originals.save("docx", QStringLiteral("Essay.docx"), std::nullopt, project);
        }
        const QList<QUuid> readings{liveReading->id(), trashedReading->id(), otherReading};
        for (const QUuid &reading : readings) {
            CritiqueRecord record;
            record.id = reading;
            critiques.save(record);
        }
        QVERIFY(piece.context().save());
        const auto everyFile = [&] {
            return QDir(transcripts.directory()).entryList(QDir::Files | QDir::Hidden).size() +
                   QDir(critiques.directory()).entryList(QDir::Files | QDir::Hidden).size() +
                   int(originals.load(pieceID, QStringLiteral("Essay.docx")).has_value());
        };
        QCOMPARE(everyFile(), 6);

        const PieceSideFiles sideFiles(transcripts, critiques, originals);
        sideFiles.deleteFor(piece.context(), *piece.project);
        piece.context().remove(piece.project);
        QCOMPARE(everyFile(), 6);

        if (firstSaveRolledBack) {
            PlainSql plain(piece.storeFile());
            QVERIFY(plain.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON Project "
                                              "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
            QVERIFY(!piece.context().save());
            QCOMPARE(everyFile(), 6);
            QVERIFY(plain.exec(QStringLiteral("DROP TRIGGER refuse")));
        }
        QVERIFY(piece.context().save());

        QCOMPARE(QDir(transcripts.directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{TranscriptStore::fileName(otherPiece)});
        QCOMPARE(QDir(critiques.directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{CritiqueResultStore::fileName(otherReading)});
        QVERIFY(!originals.load(pieceID, QStringLiteral("Essay.docx")));
        QVERIFY(originals.load(otherPiece, QStringLiteral("Essay.docx")));
    }

    void aSaveThatKeepsThePieceDeletesNothing()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const TranscriptStore transcripts(piece.folder() + QStringLiteral("/transcripts"));
        QVERIFY(QDir().mkpath(transcripts.directory()));
        transcripts.save(TranscriptRecord{piece.project->id(), PieceFixture::at(0), PieceFixture::at(1), {}});
        const PieceSideFiles sideFiles(transcripts, CritiqueResultStore(piece.folder() + QStringLiteral("/critiques")),
                                       ImportedOriginalStore(piece.folder() + QStringLiteral("/imports")));
        sideFiles.deleteFor(piece.context(), *piece.project);
        piece.project->title.set(QStringLiteral("Kept after all"));
        QVERIFY(piece.context().save());
        QCOMPARE(QDir(transcripts.directory()).entryList(QDir::Files).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPieceSideFiles)
#include "tst_piece_side_files.moc"
