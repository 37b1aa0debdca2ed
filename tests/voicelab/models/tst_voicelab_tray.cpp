/*
 * Tests the tray that lists stored writing samples and takes in dropped files, using real files in
 * a temporary folder and a new workspace for each test. A drop returns a future at once, shows the
 * titles it is waiting for, and adds samples once the event loop runs; the first failure becomes
 * the error shown. The drop tests cover unreadable files, a full library and a broken store. The
 * remaining tests check the card that asks for a piece, renaming, adding through the sheet, and
 * the panel's wording.
 */
#include "PlainSql.h"
#include "WorkspaceFixture.h"
#include "model/voice/VoiceSample.h"
#include "voicelab/models/VoiceLabTrayModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QFile>
#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// One text serves for all the samples. Storing it many times works, so these tests also rely on
// repeated text not being refused.
const QString trayProse = QStringLiteral(
    "The bus was late again, and the rain had found its way under every coat on the bench. Nobody spoke. A boy "
    "counted the puddles aloud until his mother told him to stop, and then he counted them silently.");

} // namespace

class TestVoiceLabTray : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Lives as long as the test object, so files stay from one test to the next. The names
    // gone.txt and never-read.txt must never be written here, because their tests depend on them
    // being absent.
    QTemporaryDir m_files;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }

    // Writes the bytes and returns a local URL. The QFile closes when it goes out of scope, so the
    // contents are on disk before a drop can read them, and a name used again is overwritten.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        QFile out(m_files.filePath(name));
        // QVERIFY can't be used in a function that returns a value, so a failure to write stops
        // the whole run.
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write a test file");
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    }

    // A failed QVERIFY returns from this helper alone and the calling test carries on, so callers
    // that depend on the count check it again later.
    void storeSamples(int count)
    {
        for (int i = 0; i < count; ++i)
            QVERIFY(std::holds_alternative<VoiceSample *>(voice().addVoiceSample(
                trayProse, QStringLiteral("Stored %1").arg(i), QStringLiteral("other"), std::nullopt, std::nullopt)));
    }

    // Drops the files and waits for the drop to end.
    void drop(VoiceLabTrayModel &tray, const QList<QUrl> &urls)
    {
        QFuture<void> done = tray.addDroppedFiles(urls);
        // QTRY_VERIFY runs the event loop, which the drop needs in order to get anywhere. By the
        // time the future finishes, the dropping flag must already be down.
        QTRY_VERIFY(done.isFinished());
        QVERIFY(!tray.isDropping());
    }

private slots:
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // One bad file neither ends the drop nor hides the good ones: the file after it is still read
    // and added.
    void anUnsupportedFileInTheMiddleIsReportedAndTheOthersAdded()
    {
        VoiceLabTrayModel tray(workspace());
        // The byte count of 5 is given explicitly because the data starts with a zero byte, where
        // a C string would end and leave the file empty.
        const QList<QUrl> urls{file(QStringLiteral("first.txt"), trayProse.toUtf8()),
                               file(QStringLiteral("middle.xyz"), QByteArray("\x00\x01\x02\xff\xfe", 5)),
                               file(QStringLiteral("third.md"), trayProse.toUtf8())};
        // The spy has to exist before the drop starts, since the waiting titles are announced
        // during the call itself: one signal for the three files together.
        QSignalSpy waiting(&tray, &VoiceLabTrayModel::waitingTitlesChanged);
        QFuture<void> done = tray.addDroppedFiles(urls);
        // The files are read off the main thread: nothing is added before
        // control returns to the event loop, but each file waits under the
        // title its sample will take.
        QCOMPARE(tray.samples().size(), 0);
        QVERIFY(tray.isDropping());
        QCOMPARE(tray.waitingTitles(),
                 (QStringList{QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("third")}));
        QCOMPARE(waiting.size(), 1);
        QTRY_VERIFY(done.isFinished());
        // The file that failed leaves the waiting list too, not just those that became samples.
        QVERIFY(tray.waitingTitles().isEmpty());
        QStringList titles;
        for (const VoiceSample *sample : tray.samples()) {
            titles << sample->displayTitle();
            // A dropped file says nothing about its kind, so the sample has no mode yet.
            QCOMPARE(sample->mode(), std::nullopt);
        }
        // Sorted so that the check doesn't depend on the order in which the tray lists its
        // samples.
        titles.sort();
        QCOMPARE(titles, (QStringList{QStringLiteral("first"), QStringLiteral("third")}));
        // The error gives the file name with its extension, while the waiting title above leaves
        // it out.
        QCOMPARE(tray.dropError(),
                 QStringLiteral("Couldn't read middle.xyz. Upload a TXT, Markdown, RTF, or Word (.docx) file."));
    }

    void theFirstFailureIsShownEvenWhenTheLibraryIsFull()
    {
        // Twelve samples fill the library, so the readable second file has to be refused.
        storeSamples(12);
        VoiceLabTrayModel tray(workspace());
        // Two failures in one drop: the missing file comes first, then the refusal for lack of
        // room. The later message must not replace the earlier one.
        drop(tray,
             {QUrl::fromLocalFile(m_files.filePath(QStringLiteral("gone.txt"))),
              file(QStringLiteral("second.txt"), trayProse.toUtf8())});
        QCOMPARE(tray.samples().size(), 12);
        QCOMPARE(tray.dropError(),
                 QStringLiteral("Couldn't read gone.txt. The file may be damaged or in an unexpected encoding."));
    }

    void aFullLibraryEndsTheDrop()
    {
        // One place is left. one.txt takes it, making 12, and two.txt is refused, which ends the
        // drop before the third file.
        storeSamples(11);
        VoiceLabTrayModel tray(workspace());
        drop(tray,
             {file(QStringLiteral("one.txt"), trayProse.toUtf8()), file(QStringLiteral("two.txt"), trayProse.toUtf8()),
              QUrl::fromLocalFile(m_files.filePath(QStringLiteral("never-read.txt")))});
        QCOMPARE(tray.samples().size(), 12);
        // The file never read waits no more.
        QVERIFY(tray.waitingTitles().isEmpty());
        QCOMPARE(tray.dropError(), QStringLiteral("Your voice is built from 12 samples. Remove one to add another."));
        // The error stays until it is cleared, as here, or until another drop starts.
        tray.clearDropError();
        QVERIFY(!tray.dropError());
    }

    void aDropThatSucceedsShowsNoError()
    {
        VoiceLabTrayModel tray(workspace());
        // The second file holds just spaces and a line break. It adds no sample, so the count
        // stays at 1, and the drop ends with an error.
        drop(tray, {file(QStringLiteral("a.txt"), trayProse.toUtf8()), file(QStringLiteral("b.txt"), "   \n")});
        QCOMPARE(tray.samples().size(), 1);
        // A file with no text is reported by the importer.
        QCOMPARE(tray.dropError(), QStringLiteral("There's no text in b.txt that I could read."));
        // A new drop doesn't inherit the message left by the one before: after this clean one,
        // nothing about b.txt remains.
        drop(tray, {file(QStringLiteral("c.txt"), trayProse.toUtf8())});
        QVERIFY(!tray.dropError());
    }

    void anUnreadableStoreEndsTheDropLikeAFullLibrary()
    {
        // The tray is built while the store is still whole, so the failure is met when adding and
        // not when opening.
        VoiceLabTrayModel tray(workspace());
        {
            // Works on the database file directly, behind the workspace's back. The inner scope
            // ends this object before the drop begins.
            PlainSql plain(m_fixture->path());
            QVERIFY(plain.exec(QStringLiteral("DROP TABLE VoiceProfile")));
        }
        drop(tray,
             {file(QStringLiteral("a.txt"), trayProse.toUtf8()), file(QStringLiteral("b.txt"), trayProse.toUtf8())});
        // The expected text comes from the failure type itself, so rewording the message doesn't
        // break this test.
        QCOMPARE(tray.dropError(), VoiceSampleAddFailure{VoiceSampleAddFailure::Kind::unreadable}.message());
    }

    // The card is worked out from the stored decisions on each call, so the tray follows every
    // update below without being told to refresh.
    void theListeningCard()
    {
        VoiceLabTrayModel tray(workspace());
        QVERIFY(!tray.listeningCard());
        QCOMPARE(tray.sheetInitialMode(), std::nullopt);
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) {
            // The mode supplies the word "story" and the axis supplies "how long your sentences
            // run"; the mode also becomes the sheet's starting choice.
            d.activeGap = VoiceDecisions::GapState{
                VoiceAxis::clippedRolling, Mode::narrative, VoiceDecisions::GapState::Stage::listening, false, {}};
        }));
        auto card = tray.listeningCard();
        QVERIFY(card);
        QCOMPARE(card->headline, QStringLiteral("Bring a story and I'll check it."));
        QCOMPARE(card->detail,
                 QStringLiteral("I'm listening for how long your sentences run. Add a story you've "
                                "written, marked as that kind, and I'll tell you what I find."));
        QVERIFY(card->actions.isEmpty());
        QCOMPARE(tray.sheetInitialMode(), Mode::narrative);

        // Without a mode the headline falls back to "a piece of writing" and the sheet opens with
        // nothing chosen.
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.activeGap->mode.reset(); }));
        QCOMPARE(tray.listeningCard()->headline, QStringLiteral("Bring a piece of writing and I'll check it."));
        QCOMPARE(tray.sheetInitialMode(), std::nullopt);

        // The gap is still active, but it has left the listening stage, and that alone takes the
        // card away.
        QVERIFY(voice().updateVoiceDecisions(
            [](VoiceDecisions &d) { d.activeGap->stage = VoiceDecisions::GapState::Stage::thread; }));
        QVERIFY(!tray.listeningCard());
    }

    // Covers the three outcomes of a rename: the shown title as a starting point, a blank entry,
    // and an entry with spaces around it.
    void renaming()
    {
        VoiceLabTrayModel tray(workspace());
        // An empty title is stored as given and shown as "Untitled sample", which the rename field
        // then starts from.
        auto added = voice().addVoiceSample(trayProse, QString(), QStringLiteral("other"), std::nullopt, std::nullopt);
        VoiceSample *sample = std::get<VoiceSample *>(added);
        tray.beginRename(*sample);
        QCOMPARE(tray.renameText(), QStringLiteral("Untitled sample"));
        QCOMPARE(tray.renamingSample(), sample->id());
        // A blank name ends the renaming but changes nothing, so a sample can't lose its title
        // this way.
        tray.setRenameText(QStringLiteral("   "));
        tray.saveRename();
        QVERIFY(!tray.renamingSample());
        QCOMPARE(sample->displayTitle(), QStringLiteral("Untitled sample"));
        tray.beginRename(*sample);
        // Surrounding spaces are trimmed before the title is saved.
        tray.setRenameText(QStringLiteral(" Letter home "));
        tray.saveRename();
        QCOMPARE(sample->displayTitle(), QStringLiteral("Letter home"));
    }

    // addSample returns the refusal, so an empty result means success. A refusal leaves the sheet
    // open, and a successful add closes it.
    void sheetAdds()
    {
        storeSamples(12);
        VoiceLabTrayModel tray(workspace());
        tray.setAddingSample(true);
        const auto refusal = tray.addSample(trayProse, QStringLiteral("More"), Mode::reflective, std::nullopt);
        QVERIFY(refusal);
        QCOMPARE(refusal->message(), QStringLiteral("Your voice is built from 12 samples. Remove one to add another."));
        QVERIFY(tray.isAddingSample());
        // Removing one brings the count from 12 to 11, so the same add now fits.
        tray.removeSample(tray.samples().first()->id());
        QVERIFY(!tray.addSample(trayProse, QStringLiteral("More"), Mode::reflective, std::nullopt));
        QVERIFY(!tray.isAddingSample());
    }

    void panelWording()
    {
        QCOMPARE(VoiceLabTrayModel::countText(0), QStringLiteral("0 pieces"));
        // Only 1 takes the singular; 0 is worded as a plural.
        QCOMPARE(VoiceLabTrayModel::countText(1), QStringLiteral("1 piece"));
        QCOMPARE(VoiceLabTrayModel::countText(2), QStringLiteral("2 pieces"));
        QCOMPARE(VoiceLabTrayModel::removalTitle(QStringLiteral("Letter")),
                 QStringLiteral("Remove \u201CLetter\u201D from your samples?"));
        QCOMPARE(VoiceLabTrayModel::kindMenuModes().size(), 6);
        // The ambiguous mode exists in the data but is not offered as a choice, so a new mode
        // needs a decision here as well as a new count above.
        QVERIFY(!VoiceLabTrayModel::kindMenuModes().contains(std::optional<Mode>(Mode::ambiguous)));
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabTray)
#include "tst_voicelab_tray.moc"
