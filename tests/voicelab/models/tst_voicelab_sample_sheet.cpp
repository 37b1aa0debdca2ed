/*
 * Tests the two forms through which text enters the voice library: the writer's own samples and
 * passages by writers they admire. The sample form takes an add callback, so most tests replace
 * the library with a lambda that records the call or returns a chosen refusal, while the admire
 * form runs against a real workspace. Text may be typed or read from a file, and file reads finish
 * later, so those tests wait on the returned future before checking. Limits are tested at their
 * exact edges, with text whose visible length differs from its stored length.
 */
#include "ScriptedFileChooser.h"
#include "WorkspaceFixture.h"
#include "voice/engine/VoiceDetectors.h"
#include "voicelab/models/VoiceLabAddSampleModel.h"
#include "voicelab/models/VoiceLabAdmireModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QFile>
#include <QTemporaryDir>

using namespace scrivet;
using namespace scrivet::test;
using Note = VoiceSampleInputModel::NoteKind;

namespace {

// `count` graphemes, one of them a cluster of two code points, with blank
// lines around that do not count.
QString textOf(qsizetype count)
{
    // The letter and its combining accent make one grapheme, hence count - 1 further letters. For
    // 40 the string holds 47 code units: 2 for the cluster, 39 letters and 6 blanks, so a plain
    // size() would give the wrong count. The count must be at least 1.
    QString text = QStringLiteral("\n  e\u0301");
    text += QString(count - 1, QLatin1Char('a'));
    return text + QStringLiteral("  \n");
}

// One recorded call of the add callback, with its arguments in the order they arrive.
struct Sent {
    QString text;
    QString title;
    std::optional<Mode> mode;
    std::optional<QString> filename;
};

} // namespace

class TestVoiceLabSampleSheet : public QObject {
    Q_OBJECT

private slots:
    void inputCardLimits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Note>("note");
        QTest::addColumn<QString>("noteText");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("canAdd");
        // Empty text shows no note and no count, while blank text is treated as a try of zero
        // characters and gets both.
        QTest::newRow("empty") << QString() << Note::none << QString() << QString() << false;
        QTest::newRow("blank") << QStringLiteral(" \n ") << Note::tooShort << "A sentence or two is enough."
                               << "0 characters" << false;
        QTest::newRow("one") << QStringLiteral("a") << Note::tooShort << "A sentence or two is enough."
                             << "1 characters" << false;
        QTest::newRow("39") << textOf(39) << Note::tooShort << "A sentence or two is enough."
                            << "39 characters" << false;
        // Forty is the shortest text accepted and 20,000 the longest without a notice.
        QTest::newRow("40") << textOf(40) << Note::none << QString() << "40 characters" << true;
        QTest::newRow("20,000") << textOf(20000) << Note::none << QString() << "20,000 characters" << true;
        // Text over the limit can still be added; the note only announces that the rest will not
        // be kept.
        QTest::newRow("20,001") << textOf(20001) << Note::tooLong
                                << "I'll keep the first 20,000 characters — that's plenty to hear your voice."
                                << "20,001 characters" << true;
    }
    void inputCardLimits()
    {
        QFETCH(QString, text);
        QFETCH(Note, note);
        QFETCH(QString, noteText);
        QFETCH(QString, count);
        QFETCH(bool, canAdd);
        // The callback takes whatever it is given and returns no failure, which the form reads as
        // success.
        VoiceLabAddSampleModel sheet(std::nullopt, [](auto &&...) { return std::nullopt; });
        sheet.input().setText(text);
        QCOMPARE(sheet.input().noteKind(), note);
        QCOMPARE(sheet.input().noteText(), noteText);
        QCOMPARE(sheet.input().countText(), count);
        QCOMPARE(sheet.canAdd(), canAdd);
        // The label goes by the raw text, so blank text already counts as something to replace.
        QCOMPARE(sheet.input().uploadLabel(),
                 text.isEmpty() ? QStringLiteral("Upload a file") : QStringLiteral("Replace with a file"));
        // The editor keeps every character.
        QCOMPARE(sheet.input().text(), text);
    }

    void sentTitles()
    {
        std::vector<Sent> sent;
        VoiceLabAddSampleModel sheet(Mode::reflective,
                                     [&](const QString &text, const QString &title, std::optional<Mode> mode,
                                         const std::optional<QString> &filename) {
                                         sent.push_back({text, title, mode, filename});
                                         return std::optional<VoiceSampleAddFailure>();
                                     });
        QCOMPARE(sheet.mode(), Mode::reflective);
        // The blank ends are ignored by the counter but must reach the callback untouched.
        const QString typed = QStringLiteral("\n\n") + textOf(45);
        sheet.input().setText(typed);
        QVERIFY(sheet.add());
        // With neither a title nor a file name to draw on, a fixed title is sent.
        QCOMPARE(sent.back().title, QStringLiteral("Untitled sample"));
        QCOMPARE(sent.back().text, typed);
        QCOMPARE(sent.back().mode, Mode::reflective);
        sheet.setTitle(QStringLiteral("  My letter \n"));
        sheet.setMode(std::nullopt);
        QVERIFY(sheet.add());
        QCOMPARE(sent.back().title, QStringLiteral("My letter"));
        QCOMPARE(sent.back().mode, std::nullopt);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Old essay.md")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(textOf(60).toUtf8());
        file.close();
        ScriptedFileChooser chooser;
        chooser.answerOpen(file.fileName());
        QFuture<void> read = sheet.input().upload(chooser);
        // The read is asynchronous. This keeps the event loop running until it ends, and the file
        // name and text can be relied on only after that.
        QTRY_VERIFY(read.isFinished());
        QCOMPARE(chooser.openRequests.first().prompt, QStringLiteral("Use this file"));
        QCOMPARE(sheet.input().chipText(), QStringLiteral("From Old essay.md"));
        // With the earlier title emptied, the file name supplies one: "Old essay.md" gives "Old
        // essay", while the file name sent along keeps its extension.
        sheet.setTitle(QString());
        QVERIFY(sheet.add());
        QCOMPARE(sent.back().title, QStringLiteral("Old essay"));
        QCOMPARE(sent.back().filename, QStringLiteral("Old essay.md"));

        sheet.input().clear();
        QCOMPARE(sheet.input().text(), QString());
        QCOMPARE(sheet.input().chipText(), QString());
    }

    void anImportErrorWinsTheNoteLineAndKeepsTheText()
    {
        VoiceLabAddSampleModel sheet(std::nullopt, [](auto &&...) { return std::nullopt; });
        // Over-long text has a note of its own, so the import error below has something to
        // outrank.
        sheet.input().setText(textOf(20001));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("empty.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFuture<void> read = sheet.input().importFile(file.fileName());
        QTRY_VERIFY(read.isFinished());
        QCOMPARE(sheet.input().noteKind(), Note::importError);
        QCOMPARE(sheet.input().noteText(), QStringLiteral("There's no text in empty.txt that I could read."));
        QCOMPARE(sheet.input().text(), textOf(20001));
        // Cancelling the panel leaves the error cleared by the press.
        ScriptedFileChooser chooser;
        chooser.answerOpen(std::nullopt);
        sheet.input().upload(chooser);
        // The text is still 20,001 characters long, so its own note returns once the error is
        // gone. No wait is needed, because the error is cleared as the upload starts.
        QCOMPARE(sheet.input().noteKind(), Note::tooLong);
    }

    void aRefusalStaysUntilTheNextPress()
    {
        std::optional<VoiceSampleAddFailure> answer =
            VoiceSampleAddFailure{VoiceSampleAddFailure::Kind::libraryFull, 12};
        // The answer is captured by reference, so resetting it below turns the same form's next
        // press into a success.
        VoiceLabAddSampleModel sheet(std::nullopt, [&](auto &&...) { return answer; });
        sheet.input().setText(textOf(50));
        QVERIFY(!sheet.add());
        QCOMPARE(sheet.refusal(), QStringLiteral("Your voice is built from 12 samples. Remove one to add another."));
        sheet.setTitle(QStringLiteral("Edited"));
        // Editing a field does not clear the refusal; the next press of add does.
        QVERIFY(sheet.refusal());
        answer.reset();
        QVERIFY(sheet.add());
        QVERIFY(!sheet.refusal());
        // The first choice is no mode at all, and the ambiguous mode is never offered.
        QCOMPARE(VoiceLabAddSampleModel::modeChoices().first(), std::nullopt);
        QVERIFY(!VoiceLabAddSampleModel::modeChoices().contains(std::optional<Mode>(Mode::ambiguous)));
    }

    void admiredPassages()
    {
        WorkspaceFixture fixture;
        VoiceLabAdmireModel admire(fixture.workspace());
        // "Don't" is one word and the dash is none, which gives 19. Splitting at spaces would
        // count the dash too and reach 20, the length at which a passage is accepted.
        const QString nineteen = QStringLiteral(
            "Don't ask the sea — it answers slowly, in waves that come and go and come again, never twice alike.");
        admire.setText(nineteen);
        QCOMPARE(VoiceDetectors::words(nineteen).size(), 19);
        QVERIFY(!admire.canAdd());
        admire.setText(nineteen + QStringLiteral(" Listen."));
        QVERIFY(admire.canAdd());
        // An author of spaces alone is treated as none, which the labels below show as
        // unattributed.
        admire.setAuthor(QStringLiteral("   "));
        admire.add();
        QCOMPARE(admire.text(), QString());
        QCOMPARE(admire.author(), QString());
        const auto passages = admire.passages();
        QCOMPARE(passages.size(), size_t(1));
        QCOMPARE(VoiceLabAdmireModel::authorLabel(passages.back()), QStringLiteral("Unattributed"));
        QCOMPARE(VoiceLabAdmireModel::removeAccessibleName(passages.back()),
                 QStringLiteral("Remove the passage by an unattributed writer"));
        // Removal takes two steps: a request only marks the passage, cancelling leaves the list
        // alone, and confirming removes it and clears the mark.
        admire.requestRemoval(passages.back());
        admire.cancelRemoval();
        QCOMPARE(admire.passages().size(), size_t(1));
        admire.requestRemoval(passages.back());
        admire.confirmRemoval();
        QVERIFY(admire.passages().empty());
        QVERIFY(!admire.pendingRemoval());
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabSampleSheet)
#include "tst_voicelab_sample_sheet.moc"
