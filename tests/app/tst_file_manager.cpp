/*
 * Checks FileManager and the application folder functions built on it against a real file system.
 * A new folder under one QTemporaryDir, kept in m_case, is made before each test function and data
 * row, so no case meets what another left. The tests call the manager and then look at the disk
 * itself: the bytes, the permission bits and the names left in the folder, which show whether a
 * temporary file stayed behind. Failures come from real obstacles, such as a file where a folder
 * is needed or a size limit, and must arrive as FileError.
 */
#include "TestFolders.h"
#include "app/AppFolders.h"
#include "app/FileManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Uses lstat, which does not follow a symbolic link, so a link is reported by its own mode and not
// by its target's. The mask drops the file type bits: a folder whose st_mode is 040700 gives 0700.
mode_t modeOf(const QString &path)
{
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

class TestFileManager : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_case;

private Q_SLOTS:
    void init()
    {
        m_case = m_dir.filePath(QStringLiteral("case-%1").arg(QRandomGenerator::global()->generate()));
        QVERIFY(QDir().mkpath(m_case));
    }

    void makesTheApplicationFoldersOnDemand()
    {
        // The folder "share" does not exist yet, so the first call below has to make the whole
        // chain down to the root.
        const FileManager files(m_case + QStringLiteral("/share"));
        const QString root = m_case + QStringLiteral("/share/Scrivet Dazu");
        QCOMPARE(appSupportRoot(files), root);
        QCOMPARE(storeDirectory(files), root + QStringLiteral("/store"));
        QCOMPARE(transcriptsDirectory(files), root + QStringLiteral("/transcripts"));
        QCOMPARE(critiquesDirectory(files), root + QStringLiteral("/critiques"));
        QCOMPARE(appSubdirectory(QStringLiteral("imports"), files), root + QStringLiteral("/imports"));
        // The root now holds the four folders asked for above, and each must be closed to group
        // and others in its own right, not only through the root.
        for (const QString &folder : entries(root))
            QCOMPARE(modeOf(root + u'/' + folder), mode_t(0700));
        QCOMPARE(modeOf(root), mode_t(0700));

        // Existing folders are reused with what they hold.
        QVERIFY(writeAll(root + QStringLiteral("/store/kept"), "kept"));
        QCOMPARE(storeDirectory(files), root + QStringLiteral("/store"));
        QCOMPARE(readAll(root + QStringLiteral("/store/kept")), QByteArray("kept"));
    }

    void aFolderThatCannotBeMadeThrowsItsReason()
    {
        // A plain file stands where the manager's base folder would be, so making a folder beneath
        // it fails with ENOTDIR. The error must carry the system's text for that errno and mention
        // the path.
        QVERIFY(writeAll(m_case + QStringLiteral("/share"), "a file"));
        const FileManager files(m_case + QStringLiteral("/share"));
        try {
            appSubdirectory(QStringLiteral("store"), files);
            QFAIL("no error");
        } catch (const FileError &error) {
            QCOMPARE(error.reason(), QString::fromLocal8Bit(strerror(ENOTDIR)));
            QVERIFY(error.description().contains(m_case + QStringLiteral("/share")));
        }
        QVERIFY_THROWS_EXCEPTION(FileError, FileManager().createFolder(QString()));
    }

    void writesAFileWholeAndForItsOwnerOnly()
    {
        const FileManager files;
        const QString target = m_case + QStringLiteral("/record.json");
        files.writeAtomically("first", target);
        QCOMPARE(readAll(target), QByteArray("first"));
        QCOMPARE(modeOf(target), mode_t(0600));
        // The second write meets an existing destination, which must be replaced and not refused,
        // unlike in copyFile().
        files.writeAtomically("second, longer", target);
        QCOMPARE(readAll(target), QByteArray("second, longer"));
        QCOMPARE(entries(m_case), QStringList{QStringLiteral("record.json")});
    }

    void aFailedWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("folder missing") << "missing";
        QTest::newRow("disk full") << "full";
        QTest::newRow("destination is a folder") << "folder";
    }

    void aFailedWriteLeavesTheOldFile()
    {
        QFETCH(QString, how);
        const FileManager files;
        QString target = m_case + QStringLiteral("/record.json");
        // Names that must remain in m_case at the end. Only the last branch changes the list,
        // since it adds a folder of its own.
        QStringList expected{QStringLiteral("record.json")};
        QVERIFY(writeAll(target, "old"));
        if (how == u"missing") {
            target = m_case + QStringLiteral("/missing/record.json");
            QVERIFY_THROWS_EXCEPTION(FileError, files.writeAtomically("new", target));
            // The writer must not make the missing parent folder on its way to failing.
            QVERIFY(!QFileInfo::exists(m_case + QStringLiteral("/missing")));
        } else if (how == u"full") {
            // 4096 bytes cannot fit under a limit of 1024, so the write breaks off partway. The
            // limit object lives only in this branch and is gone before the checks below.
            const FileSizeLimit limit(1024);
            QVERIFY_THROWS_EXCEPTION(FileError, files.writeAtomically(QByteArray(4096, 'n'), target));
        } else {
            target = m_case + QStringLiteral("/folder");
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
            QVERIFY_THROWS_EXCEPTION(FileError, files.writeAtomically("new", target));
            // The rename failed: the temporary file goes too.
            expected = QStringList{QStringLiteral("folder"), QStringLiteral("record.json")};
        }
        // In the "full" row this file was the destination itself; in the other two the write was
        // aimed elsewhere and it must simply be untouched.
        QCOMPARE(readAll(m_case + QStringLiteral("/record.json")), QByteArray("old"));
        QCOMPARE(entries(m_case), expected);
    }

    // A temporary left by a killed write is hidden and named after its
    // file, so the next write takes it over; a name too long for the usual
    // temporary name gets a short one.
    void aLeftOverTemporaryIsTakenOver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("a short name") << QStringLiteral("record.json");
        // 245 letters and the 5 of ".json" make 250 bytes, which leaves only 5 for anything a
        // temporary name adds before the usual limit of 255 bytes for a file name.
        QTest::newRow("a name of 250 bytes") << QString(245, QLatin1Char('n')) + QStringLiteral(".json");
    }

    void aLeftOverTemporaryIsTakenOver()
    {
        QFETCH(QString, name);
        const FileManager files;
        const QString target = m_case + u'/' + name;
        const QString temporary = FileManager::temporaryPathFor(target);
        QVERIFY(QFileInfo(temporary).fileName().startsWith(u'.'));
        QVERIFY(QFile::encodeName(QFileInfo(temporary).fileName()).size() <= 255);
        // The name must come out the same on each call. A random part would keep the next write
        // from finding what a killed one left.
        QCOMPARE(FileManager::temporaryPathFor(target), temporary);
        // The leftover is 1048576 bytes and the new content 5, so a writer that reused the file
        // without emptying it would leave a tail of x.
        QVERIFY(writeAll(temporary, QByteArray(1 << 20, 'x'))); // a killed write
        files.writeAtomically("whole", target);
        QCOMPARE(readAll(target), QByteArray("whole"));
        QCOMPARE(entries(m_case), QStringList{name});
    }

    void copiesAFile()
    {
        const FileManager files;
        QVERIFY(writeAll(m_case + QStringLiteral("/source"), QByteArray(200000, 'c')));
        files.copyFile(m_case + QStringLiteral("/source"), m_case + QStringLiteral("/copy"));
        QCOMPARE(readAll(m_case + QStringLiteral("/copy")), QByteArray(200000, 'c'));
        // The destination exists from the copy above, and copying must refuse it, not write over
        // it.
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 files.copyFile(m_case + QStringLiteral("/source"), m_case + QStringLiteral("/copy")));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 files.copyFile(m_case + QStringLiteral("/absent"), m_case + QStringLiteral("/copy2")));
        QVERIFY(!QFileInfo::exists(m_case + QStringLiteral("/copy2")));
    }

    void removesFilesAndFolders()
    {
        const FileManager files;
        QVERIFY(QDir().mkpath(m_case + QStringLiteral("/folder/inner")));
        QVERIFY(writeAll(m_case + QStringLiteral("/folder/inner/file"), "content"));
        files.removeItem(m_case + QStringLiteral("/folder"));
        // Removing what does not exist counts as done: an exception here would fail the test.
        files.removeItem(m_case + QStringLiteral("/never there"));
        QCOMPARE(entries(m_case), QStringList());
    }

    void aTemporaryFolderIsClosedToOthers()
    {
        const FileManager files;
        // This folder is made in the system's shared temporary folder, outside m_dir, so the
        // random number keeps runs apart and the test has to remove what it makes.
        const QString name = QStringLiteral("ScrivetTest-%1").arg(QRandomGenerator::global()->generate());
        const QString path = QDir::tempPath() + u'/' + name;
        QCOMPARE(files.ownerOnlyTemporaryFolder(name), path);
        QCOMPARE(modeOf(path), mode_t(0700));
        // Opens the existing folder to everyone; asking for it again must return the same path
        // with the mode set back to 0700.
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0777) == 0);
        QCOMPARE(files.ownerOnlyTemporaryFolder(name), path);
        QCOMPARE(modeOf(path), mode_t(0700));
        QVERIFY(QDir(path).removeRecursively());

        // Something else at that name is refused, a link to a folder included.
        QVERIFY(QFile::link(m_case, path));
        QVERIFY_THROWS_EXCEPTION(FileError, files.ownerOnlyTemporaryFolder(name));
        // Removes the link only; m_case, which it points to, stays. The name is then free for the
        // plain file tried next.
        QVERIFY(QFile::remove(path));
        QVERIFY(writeAll(path, "a file"));
        QVERIFY_THROWS_EXCEPTION(FileError, files.ownerOnlyTemporaryFolder(name));
        QVERIFY(QFile::remove(path));
    }
};

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_file_manager.moc"
