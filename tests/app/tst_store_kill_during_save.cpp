/*
 * Kills a helper process at random moments of its save and checks that the store file still holds
 * one complete generation of paragraphs. startSaving() returns once the helper reports that it is
 * about to save, and inspect() reads the file afterwards through plain SQLite. Generation 0 is
 * saved undisturbed, to fill the store and to measure the time a save takes. The last generation
 * found is carried from round to round, and at the end the application's own store has to open the
 * file and find it.
 */
#include "PlainSql.h"
#include "app/ScrivetStore.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;

namespace {

constexpr int paragraphCount = 2000;
constexpr int kills = 25;

// A single entry in generations means that the paragraphs all come from one save; two would show a
// torn one.
struct StoredState {
    QString integrity;
    qint64 paragraphs = 0;
    QSet<int> generations;
};

// Reads the file the way a fresh launch would, straight through SQLite.
StoredState inspect(const QString &storeFile)
{
    StoredState state;
    test::PlainSql plain(storeFile);
    state.integrity = plain.texts(QStringLiteral("PRAGMA integrity_check")).join(QString());
    // "g12 p7" yields generation 12. Text of another form is counted as -1, which no save uses, so
    // it fails the later checks.
    static const QRegularExpression form(QStringLiteral("^g(\\d+) p\\d+$"));
    for (const QString &content : plain.texts(QStringLiteral("SELECT content FROM Paragraph"))) {
        ++state.paragraphs;
        const auto match = form.match(content);
        state.generations.insert(match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return state;
}

} // namespace

class TestStoreKillDuringSave : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString storeFile() const { return m_dir.filePath(QStringLiteral("store/scrivet.store")); }

    // Starts the helper on a generation and waits until it is about to save.
    bool startSaving(QProcess &child, int generation)
    {
        child.setProgram(QStringLiteral(SAVE_CHILD));
        child.setArguments({storeFile(), QString::number(generation)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        // Output can arrive in pieces, so this waits for a whole line. The 10 seconds apply to a
        // single wait, and a helper that ends without a line gives false.
        while (!child.canReadLine()) {
            if (!child.waitForReadyRead(10000))
                return false;
        }
        return child.readLine() == "saving\n";
    }

private Q_SLOTS:
    void aKilledSaveLeavesTheOldOrTheNewContent()
    {
        QVERIFY(m_dir.isValid());
        QProcess first;
        QVERIFY(startSaving(first, 0));
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(first.exitCode(), 0);
        const QByteArray report = first.readLine();
        QVERIFY(report.startsWith("saved "));
        // Skips the six characters of "saved ", so "saved 140" gives 140. A time of 0 is raised to
        // 1 to leave a range for the random delay.
        const int saveMs = std::max(1, report.mid(6).trimmed().toInt());

        const quint32 seed = QRandomGenerator::global()->generate();
        qInfo("seed %u, an uninterrupted save takes %d ms", seed, saveMs);
        QRandomGenerator random(seed);
        int committed = 0;
        int killedMidSave = 0;
        for (int generation = 1; generation <= kills; ++generation) {
            QProcess child;
            QVERIFY(startSaving(child, generation));
            // Somewhere between the start of the save and a little after its
            // usual end.
            const int delayMs = random.bounded(saveMs * 3 / 2 + 1);
            // For a save of 140 ms the delay lies between 0 and 210 ms, as the upper bound itself
            // is left out. False means that the helper is still running and has to be killed.
            if (!child.waitForFinished(delayMs)) {
                child.kill();
                // The process must be gone before the file is read, or it could still be writing.
                QVERIFY(child.waitForFinished(10000));
                ++killedMidSave;
            }

            const StoredState state = inspect(storeFile());
            QCOMPARE(state.integrity, QStringLiteral("ok"));
            QCOMPARE(state.paragraphs, qint64(paragraphCount));
            QCOMPARE(state.generations.size(), 1);
            const int stored = *state.generations.begin();
            // Both outcomes are right, since the kill can fall before or after the commit. If 6 is
            // stored and saving 7 is cut short, 6 or 7 may be found; if it is 6, the next round
            // accepts 6 or 8.
            QVERIFY2(stored == committed || stored == generation,
                     qPrintable(QStringLiteral("generation %1 after saving %2 over %3")
                                    .arg(stored)
                                    .arg(generation)
                                    .arg(committed)));
            committed = stored;
        }
        qInfo("%d of %d saves were killed before they ended", killedMidSave, kills);

        // The application opens what is left, and finds the last committed save.
        auto result =
            ScrivetStore::open(storeFile(), m_dir.filePath(QStringLiteral("backups")), FileManager(m_dir.path()));
        auto *opened = std::get_if<std::unique_ptr<store::Context>>(&result);
        QVERIFY(opened);
        const QList<Project *> projects = (*opened)->fetch<Project>();
        QCOMPARE(projects.size(), 1);
        const QList<Paragraph *> paragraphs = projects.first()->paragraphs();
        QCOMPARE(paragraphs.size(), paragraphCount);
        QCOMPARE(paragraphs.first()->content(),
                 QStringLiteral("g%1 p%2").arg(committed).arg(paragraphs.first()->orderIndex()));
    }
};

QTEST_GUILESS_MAIN(TestStoreKillDuringSave)
#include "tst_store_kill_during_save.moc"
