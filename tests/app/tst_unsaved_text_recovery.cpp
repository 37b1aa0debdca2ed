#include "PlainSql.h"
#include "Screenshot.h"
#include "StartupFixture.h"
#include "TestFolders.h"
#include "app/MainWindow.h"
#include "app/UnsavedTextFile.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/AppWindows.h"
#include "startup/AppServices.h"
#include "startup/UnsavedTextRecovery.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <thread>

using namespace scrivet;
using namespace scrivet::test;
using namespace std::chrono_literals;

namespace {

const QString keptParagraph = QStringLiteral("The harbour was quiet that morning.");
const QString typedParagraph = QStringLiteral("Nobody had seen the boats leave.");

// A piece with one stored paragraph, and the editor holding one more that
// only the quit's flush commits.
struct TypedPiece {
    QUuid projectID;
    std::optional<QUuid> promptID;
    QString title;
    QUuid keptParagraphID;
};

TypedPiece typeIntoNewPiece(ScrivetApp &app)
{
    WorkspaceStore &workspace = app.services()->workspace();
    store::Context &context = workspace.modelContext();
    Project &project =
        workspace.startProject(QStringLiteral("Harbour"), std::nullopt, std::nullopt, Phase::composition);
    const std::optional<QUuid> promptID =
        workspace.activePrompt() ? std::optional(workspace.activePrompt()->id()) : std::nullopt;
    const auto addParagraph = [&context, &project, promptID, &clock = app.clock()](const QString &text, qint64 order) {
        auto *paragraph = context.insert(std::make_unique<Paragraph>(text, order, clock));
        paragraph->promptID.set(promptID);
        paragraph->project.set(&project);
        return paragraph;
    };
    const QUuid keptID = addParagraph(keptParagraph, 0)->id();
    context.save();
    workspace.setPendingEditFlush(
        WorkspaceStore::PendingEditFlush{&app, [addParagraph] { addParagraph(typedParagraph, 1); }});
    return {project.id(), promptID, project.title(), keptID};
}

QStringList storedParagraphs(const QString &storePath)
{
    return PlainSql(storePath).texts(QStringLiteral("SELECT content FROM Paragraph ORDER BY orderIndex"));
}

} // namespace

class TestUnsavedTextRecovery : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString data(const QString &name) const { return m_dir.filePath(name); }

    // Types into a new piece in `folder` and quits while another program
    // holds the store's write lock; gives the store's path.
    QString quitWithTheStoreHeld(const QString &folder, TypedPiece &piece)
    {
        ScrivetApp app(startupSetup(folder, false));
        piece = typeIntoNewPiece(app);
        const QString path = app.services()->sharedModelContext().path();
        PlainSql other(path);
        other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const bool lastSaveFailed = app.quit();
        other.exec(QStringLiteral("ROLLBACK"));
        return lastSaveFailed ? path : QString();
    }

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }

    // The file holds each entry as written, and nothing once emptied; the
    // write leaves no temporary file behind.
    void theFileKeepsItsEntries()
    {
        QTemporaryDir folder;
        const UnsavedTextFile file(folder.filePath(QStringLiteral("scrivet.store")));
        const QList<UnsavedTextFile::Entry> entries{
            {QUuid::createUuid(), QUuid::createUuid(), QStringLiteral("One \u201cquoted\u201d\n\nTwo / three")},
            {QUuid::createUuid(), std::nullopt, QStringLiteral("Without a prompt")},
        };
        file.write(entries);
        QCOMPARE(file.read(), entries);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("unsaved-text.json")});
        file.write({});
        QVERIFY(!file.exists());
        QCOMPARE(file.read(), QList<UnsavedTextFile::Entry>());
    }

    // A quit whose last save fails keeps the piece's text beside the store;
    // the next launch commits it into the piece as typing (the paragraph
    // that was stored keeps its record), saves it and removes the file. A
    // text whose piece is gone stays in the file, and the writer is told
    // where.
    void aFailedLastSaveKeepsTheTextForTheNextLaunch_data()
    {
        QTest::addColumn<bool>("pieceGone");
        QTest::newRow("the piece is there") << false;
        QTest::newRow("the piece is gone") << true;
    }

    void aFailedLastSaveKeepsTheTextForTheNextLaunch()
    {
        QFETCH(bool, pieceGone);
        const QString folder = data(QString::fromLatin1(QTest::currentDataTag()));
        TypedPiece piece;
        const QString storePath = quitWithTheStoreHeld(folder, piece);
        QVERIFY(!storePath.isEmpty());
        const UnsavedTextFile file(storePath);
        QCOMPARE(file.read(),
                 (QList<UnsavedTextFile::Entry>{
                     {piece.projectID, piece.promptID, keptParagraph + QStringLiteral("\n\n") + typedParagraph}}));
        QCOMPARE(storedParagraphs(storePath), QStringList{keptParagraph});
        if (pieceGone)
            QVERIFY(PlainSql(storePath).exec(QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM Project")));

        ScrivetApp next(startupSetup(folder, false));
        QVERIFY(next.services());
        const std::optional<QString> notice = next.unsavedTextNotice();
        QVERIFY(notice);
        if (pieceGone) {
            QVERIFY2(notice->contains(file.path()), qPrintable(*notice));
            QCOMPARE(file.read().size(), 1);
            return;
        }
        QVERIFY2(notice->contains(u'\u201c' + piece.title + u'\u201d'), qPrintable(*notice));
        QVERIFY(!file.exists());
        QCOMPARE(storedParagraphs(storePath), (QStringList{keptParagraph, typedParagraph}));
        auto *kept = next.services()->sharedModelContext().object<Paragraph>(piece.keptParagraphID);
        QVERIFY(kept);
        QCOMPARE(kept->content(), keptParagraph);
    }

    // The text stays in the file until the launch that brought it back has
    // saved it: the store still held at that launch, the file goes with the
    // first save that succeeds.
    void theFileStaysUntilTheTextIsSaved()
    {
        ScrivetApp app(startupSetup(data(QStringLiteral("held-at-launch")), false));
        const TypedPiece piece = typeIntoNewPiece(app);
        WorkspaceStore &workspace = app.services()->workspace();
        workspace.setPendingEditFlush(std::nullopt);
        store::Context &context = workspace.modelContext();
        const UnsavedTextFile file(context.path());
        file.write({{piece.projectID, piece.promptID, keptParagraph + QStringLiteral("\n\n") + typedParagraph}});
        auto other = std::make_unique<PlainSql>(context.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN IMMEDIATE")));

        QVERIFY(UnsavedTextRecovery::restore(workspace, file));
        QVERIFY(file.exists());
        other.reset();
        QVERIFY(context.save());
        QVERIFY(!file.exists());
        QCOMPARE(storedParagraphs(context.path()), (QStringList{keptParagraph, typedParagraph}));
    }

    // While another program holds the store for a moment, the quit's last
    // save waits for it rather than failing at once.
    void theLastSaveWaitsForALockThatEnds()
    {
        ScrivetApp::Setup setup = startupSetup(data(QStringLiteral("wait")), false);
        setup.lastSaveWaitAtQuit = 60s;
        ScrivetApp app(std::move(setup));
        typeIntoNewPiece(app);
        const QString path = app.services()->sharedModelContext().path();
        std::promise<void> locked;
        std::promise<void> release;
        std::thread other([&] {
            PlainSql sql(path);
            sql.exec(QStringLiteral("BEGIN IMMEDIATE"));
            locked.set_value();
            release.get_future().wait();
            // The other program finishes its own write a little later.
            std::this_thread::sleep_for(200ms);
            sql.exec(QStringLiteral("ROLLBACK"));
        });
        locked.get_future().wait();
        connect(&app, &ScrivetApp::quitting, this, [&release] { release.set_value(); });
        const bool lastSaveFailed = app.quit();
        other.join();
        QVERIFY(!lastSaveFailed);
        QVERIFY(!UnsavedTextFile(path).exists());
        QCOMPARE(storedParagraphs(path), (QStringList{keptParagraph, typedParagraph}));
    }

    // The launch tells the writer over the main window, before anything else.
    void theLaunchTellsTheWriter()
    {
        const QString folder = data(QStringLiteral("told"));
        TypedPiece piece;
        QVERIFY(!quitWithTheStoreHeld(folder, piece).isEmpty());
        ScrivetApp next(startupSetup(folder, false));
        AppWindows windows(next);
        windows.showMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&windows.mainWindow()));
        QTRY_VERIFY(windows.unsavedTextNotice() && windows.unsavedTextNotice()->isVisible());
        QDialog *notice = windows.unsavedTextNotice();
        screenshot(notice, QStringLiteral("app-unsaved-text-notice"));
        auto *ok = notice->findChild<QAbstractButton *>(QStringLiteral("ok"));
        QVERIFY(ok);
        ok->click();
        QTRY_VERIFY(!windows.unsavedTextNotice());
    }
};

QTEST_MAIN(TestUnsavedTextRecovery)
#include "tst_unsaved_text_recovery.moc"
