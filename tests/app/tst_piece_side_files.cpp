/*
 * Saves transcripts, critiques and imported originals for one piece and for IDs foreign to it,
 * deletes by the piece's owner record, and checks that just the foreign files stay. Transcripts
 * and originals are saved under a project ID but critiques under a reading ID, so the owner must
 * carry the piece's reading IDs as well.
 */
#include "PieceFixture.h"
#include "TestFolders.h"
#include "app/PieceSideFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

class TestPieceSideFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deletesEveryFileOfThePieceAndNothingElse()
    {
        PieceFixture piece;
        QVERIFY(piece.isOpen());
        const TranscriptStore transcripts(piece.folder() + QStringLiteral("/transcripts"));
        const CritiqueResultStore critiques(piece.folder() + QStringLiteral("/critiques"));
        const ImportedOriginalStore originals(piece.folder() + QStringLiteral("/imports"));
        for (const QString &folder : {transcripts.directory(), critiques.directory()})
            QVERIFY(QDir().mkpath(folder));

        // No project object has this ID; it only marks files that must outlast the deletion.
        const QUuid otherPiece = QUuid::createUuid();
        CritiqueResult *liveReading = piece.reading(piece.draft(1));
        CritiqueResult *trashedReading = piece.reading(piece.draft(2, true));
        const QUuid otherReading = QUuid::createUuid();
        for (const QUuid &project : {piece.project->id(), otherPiece}) {
            transcripts.save(TranscriptRecord{project, PieceFixture::at(0), PieceFixture::at(1), {}});
            originals.save("docx", QStringLiteral("Essay.docx"), std::nullopt, project);
        }
        for (const QUuid &reading : {liveReading->id(), trashedReading->id(), otherReading}) {
            CritiqueRecord record;
            record.id = reading;
            critiques.save(record);
        }

        const PieceSideFiles sideFiles(transcripts, critiques, originals);
        const PieceSideFiles::Owner owner = PieceSideFiles::ownerOf(*piece.project);
        // Readings of both drafts must be gathered: with one missed, its critique file would stay
        // and fail the listing below.
        QCOMPARE(owner.readingIDs.size(), 2);
        QVERIFY(sideFiles.deleteFor(owner).isEmpty());

        // Comparing the whole listing, hidden files included, catches leftovers as well as files
        // wrongly deleted.
        QCOMPARE(QDir(transcripts.directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{TranscriptStore::fileName(otherPiece)});
        QCOMPARE(QDir(critiques.directory()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{CritiqueResultStore::fileName(otherReading)});
        // Both originals are named Essay.docx, so only the project ID tells them apart.
        QVERIFY(!originals.load(piece.project->id(), QStringLiteral("Essay.docx")));
        QVERIFY(originals.load(otherPiece, QStringLiteral("Essay.docx")));

        // A second deletion finds nothing left and is no failure.
        QVERIFY(sideFiles.deleteFor(owner).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPieceSideFiles)
#include "tst_piece_side_files.moc"
