/*
 * Tests marking a piece as final and what can be done with the result: its summary line, copying
 * it, saving it as Markdown and dismissing it. Tests that need a workspace build a fixture, fill a
 * project with paragraphs and versions, and then drive a Finishing over that fixture. Outcomes are
 * read from the returned moment, the project's drafts and the workspace's toast message. The file
 * chooser is scripted, so its answer has to be set before the save that asks for it.
 */
#include "WordFlowFixture.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "word/flows/FinalMoment.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/flows/WorkspaceWordExport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Joins the two objects under test to one fixture's workspace and chooser. Declare it after the
// fixture, so that it is destroyed first.
struct Finishing {
    explicit Finishing(WordFlowFixture &f)
        : wordExport(f.workspace(), f.chooser())
        , finishing(f.workspace(), wordExport, f.chooser())
    {
    }
    // Must stay declared before finishing: members are built in declaration order, and finishing's
    // constructor is given this object.
    WorkspaceWordExport wordExport;
    WorkspaceFinishing finishing;
};

// Gives a version a body of its own, apart from the piece's paragraphs, so a test can make the two
// agree or differ before marking.
Draft *versionWith(WordFlowFixture &f, Project *project, qint64 version, const QString &body)
{
    Draft *draft = f.draft(project, std::nullopt, version, int(version));
    draft->body.set(body);
    return draft;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot named with _data supplies the rows for the
// slot it is named after.
class TestFinishing : public QObject {
    Q_OBJECT

private slots:
    void summaryLine_data()
    {
        QTest::addColumn<FinalMoment>("moment");
        QTest::addColumn<QString>("line");
        // One moment is changed from row to row. Each row stores a copy, so later changes leave it
        // alone, while fields not set again carry over: finalVersion stays 3 and finalWords 1040
        // throughout.
        FinalMoment m;
        m.firstVersion = 1;
        m.finalVersion = 3;
        m.firstWords = 812;
        m.finalWords = 1040;
        m.readings = 2;
        QTest::newRow("versions, words, readings")
            << m << QStringLiteral("v1 \u2192 v3 \u00B7 812 \u2192 1040 words \u00B7 2 critique readings");
        m.firstWords = 1040;
        m.readings = 1;
        // Equal counts fold into one number instead of "1040 → 1040", and a single reading takes
        // the singular.
        QTest::newRow("equal words, one reading")
            << m << QStringLiteral("v1 \u2192 v3 \u00B7 1040 words \u00B7 1 critique reading");
        m.firstVersion = 3;
        m.firstWords = 5;
        m.readings = 0;
        // First and final version are both 3, so the version part goes, and so does the word
        // comparison, although firstWords is 5 and finalWords 1040. No readings means no readings
        // part.
        QTest::newRow("a single version") << m << QStringLiteral("1040 words");
    }

    void summaryLine()
    {
        QFETCH(FinalMoment, moment);
        QFETCH(QString, line);
        QCOMPARE(moment.summaryLine(), line);
    }

    void studentWork_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("student");
        QTest::newRow("application") << QStringLiteral("studentApplication") << true;
        QTest::newRow("assignment") << QStringLiteral("studentSchoolAssignment") << true;
        // A raw value that names no known type counts as student writing.
        QTest::newRow("unknown") << QStringLiteral("limerick") << true;
        QTest::newRow("academic paper") << QStringLiteral("academicPaper") << false;
    }

    void studentWork()
    {
        QFETCH(QString, raw);
        QFETCH(bool, student);
        QCOMPARE(FinalMoment::isStudentWriting(raw), student);
    }

    void marksANewFinalVersion()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        project->writingTypeRaw.set(QStringLiteral("academicPaper"));
        // The version holds three words and the paragraph below four, so the text has moved on
        // from v1 and marking has to create v2.
        versionWith(f, project, 1, QStringLiteral("one two three"));
        f.paragraph(project, QStringLiteral("one two three four"));
        Finishing s(f);
        const QDateTime date = WorkspaceFixture::at(3);
        const std::optional<FinalMoment> moment = s.finishing.markFinal(*project, std::nullopt, date);
        QVERIFY(moment);
        // The moment returned is also the one kept, which is what a view would read later.
        QCOMPARE(s.finishing.finalMoment(), moment);
        QVERIFY(!s.finishing.saveFailure());
        QCOMPARE(moment->firstVersion, 1);
        QCOMPARE(moment->finalVersion, 2);
        QCOMPARE(moment->firstWords, 3);
        QCOMPARE(moment->finalWords, 4);
        QCOMPARE(moment->title, QStringLiteral("Rivers"));
        QVERIFY(!moment->isStudentWork);
        // The id joins the project's id, in upper case and without braces, to the final version
        // number, so another final version gives another id.
        QCOMPARE(moment->id(), project->id().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("-2"));

        Draft *final = project->latestDraft(std::nullopt);
        QCOMPARE(final->version(), 2);
        QCOMPARE(final->finalizedAt(), std::optional(date));
        // A version created by marking takes the date passed in as its creation date as well as
        // its final date.
        QCOMPARE(final->createdAt(), date);
        QCOMPARE(final->mintTriggerRaw(), QStringLiteral("markedFinal"));
        QCOMPARE(final->parentVersion(), std::optional<qint64>(1));
        // The checks above see objects in memory; this one reads the date from the reopened draft.
        Draft *reread = f.reopened(final);
        QCOMPARE(reread->finalizedAt(), std::optional(date));
    }

    void markingTwiceKeepsTheVersion()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        versionWith(f, project, 1, QStringLiteral("Same words."));
        // Differs from the version's body only by white space at the ends, which must not count as
        // a change, so v1 itself is marked.
        f.paragraph(project, QStringLiteral("  Same words.\n"));
        Finishing s(f);
        const std::optional<FinalMoment> first = s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
        const std::optional<FinalMoment> second =
            s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(3));
        QCOMPARE(first->finalVersion, 1);
        // The id holds the version, so an unchanged id shows that the second mark found v1 again.
        // Its final date still moves on to the later mark, as checked below.
        QCOMPARE(second->id(), first->id());
        QCOMPARE(project->liveDrafts().size(), 1);
        QCOMPARE(project->latestDraft(std::nullopt)->finalizedAt(), std::optional(WorkspaceFixture::at(3)));
        QCOMPARE(second->summaryLine(), QStringLiteral("2 words"));
    }

    // Covers a piece with no paragraphs and one holding just white space. Neither may leave a
    // version or a moment behind.
    void noTextMarksNothing()
    {
        WordFlowFixture f;
        Project *project = f.project(QString());
        Finishing s(f);
        QVERIFY(!s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2)));
        f.paragraph(project, QStringLiteral("  \n "));
        QVERIFY(!s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2)));
        QVERIFY(project->liveDrafts().isEmpty());
        QVERIFY(!s.finishing.finalMoment());
    }

    void aPieceWithoutDraftsGetsItsFirst()
    {
        WordFlowFixture f;
        Project *project = f.project(QString());
        f.paragraph(project, QStringLiteral("Fresh words."));
        Finishing s(f);
        const std::optional<FinalMoment> moment =
            s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
        // An empty title falls back to "Untitled", in the moment and so in the proposed file name.
        QCOMPARE(moment->title, QStringLiteral("Untitled"));
        QCOMPARE(moment->firstVersion, moment->finalVersion);
        const Draft *final = project->latestDraft(std::nullopt);
        QCOMPARE(final->kind(), rawValue(DraftKind::pastedDraft));
        // With no earlier version there is no parent, and the first and final versions are the
        // same one.
        QVERIFY(!final->parentVersion());
        QCOMPARE(WorkspaceFinishing::markdownFileName(moment->title), QStringLiteral("Untitled.md"));
        // The slash and the colon each become a hyphen, while the space after the colon stays.
        QCOMPARE(WorkspaceFinishing::markdownFileName(QStringLiteral("A/B: notes")), QStringLiteral("A-B- notes.md"));
    }

    // A save that fails is shown, and the moment stays so the text can be
    // copied or exported.
    void aFailedSaveIsShown()
    {
        WordFlowFixture f;
        Project *project = f.project(QStringLiteral("Rivers"));
        f.paragraph(project, QStringLiteral("Keep these words."));
        // Stores the piece beforehand, so that the save the lock stops is the one made by
        // markFinal.
        f.context().save();
        Finishing s(f);
        {
            // Another connection holds the write lock, so the save fails.
            PlainConnection other(f.path());
            // BEGIN IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would take none
            // until its first write.
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            const std::optional<FinalMoment> moment =
                s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(2));
            QVERIFY(moment);
            QVERIFY(s.finishing.finalMoment());
            QVERIFY(s.finishing.saveFailure());
            QVERIFY(s.finishing.saveFailure()->contains(QStringLiteral("couldn't save v1")));
            // Gives up the lock, without which the next mark would fail as well.
            other.exec(QStringLiteral("ROLLBACK"));
        }
        // The next mark saves, and the failure goes.
        QVERIFY(s.finishing.markFinal(*project, std::nullopt, WorkspaceFixture::at(3)));
        QVERIFY(!s.finishing.saveFailure());
    }

    void copiesTheText()
    {
        WordFlowFixture f;
        Finishing s(f);
        // Built by hand with no project behind it, so copying can draw on nothing but the moment's
        // own title and text.
        FinalMoment moment;
        moment.title = QStringLiteral("Rivers");
        moment.text = QStringLiteral("All the words.");
        s.finishing.copyFinalMomentText(moment);
        QCOMPARE(QGuiApplication::clipboard()->text(), moment.text);
        QCOMPARE(f.workspace().exportToastMessage(), QStringLiteral("Copied \u201CRivers\u201D."));
        QVERIFY(f.workspace().exportToastVisible());
    }

    void savesMarkdown()
    {
        WordFlowFixture f;
        Finishing s(f);
        FinalMoment moment;
        moment.title = QStringLiteral("A/B: notes");
        // The dash is outside ASCII, so comparing bytes below also proves the file is UTF-8 with
        // nothing added at the end.
        moment.text = QStringLiteral("# Title\n\nAll the words \u2014 kept.");
        const QString path = f.filePath(QStringLiteral("notes.md"));
        f.chooser().answerSave(path);
        s.finishing.saveFinalMomentAsMarkdown(moment);
        // The title shapes just the proposal. The path the chooser returns decides where the file
        // goes and which name the toast shows.
        QCOMPARE(f.chooser().saveRequests.constFirst().proposedName, QStringLiteral("A-B- notes.md"));
        QCOMPARE(WordFlowFixture::readBytes(path), moment.text.toUtf8());
        QCOMPARE(f.workspace().exportToastMessage(), QStringLiteral("Saved notes.md."));
    }

    void aCancelledMarkdownSaveShowsNothing()
    {
        WordFlowFixture f;
        Finishing s(f);
        // No path stands for a cancelled dialog, which is neither a success nor a failure, so no
        // toast may appear.
        f.chooser().answerSave(std::nullopt);
        s.finishing.saveFinalMomentAsMarkdown(FinalMoment{});
        QVERIFY(!f.workspace().exportToastVisible());
    }

    void aFailedMarkdownSaveSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toastStart");
        // Nothing creates the folder "nowhere", so opening the file fails. Just the start of the
        // message is compared, as the rest depends on the reason reported.
        QTest::newRow("a missing folder") << QStringLiteral("nowhere/notes.md") << QStringLiteral("Couldn't save: ");
        // 300 letters and ".md" make 303 bytes, above the 255 that common file systems allow for a
        // name.
        QTest::newRow("a name over the limit") << QString(300, QLatin1Char('n')) + QStringLiteral(".md")
                                               << QStringLiteral("Couldn't save: The file name is too long.");
    }

    void aFailedMarkdownSaveSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(QString, toastStart);
        WordFlowFixture f;
        Finishing s(f);
        FinalMoment moment;
        moment.title = QStringLiteral("Notes");
        moment.text = QStringLiteral("Words.");
        f.chooser().answerSave(f.filePath(name));
        s.finishing.saveFinalMomentAsMarkdown(moment);
        QVERIFY2(f.workspace().exportToastMessage().startsWith(toastStart),
                 qPrintable(f.workspace().exportToastMessage()));
        // A message longer than the bare prefix shows that some reason follows it.
        QVERIFY(f.workspace().exportToastMessage().size() > QStringLiteral("Couldn't save: ").size());
    }

    void aLongTitleProposesANameThatFits()
    {
        // Each é takes two bytes in UTF-8, so the title is 600 bytes long and a limit counted in
        // characters would let too much through.
        const QString title = QString(300, QChar(0x00E9));
        const QString name = WorkspaceFinishing::markdownFileName(title);
        QVERIFY(name.endsWith(QStringLiteral(".md")));
        QVERIFY(name.toUtf8().size() <= 255);
        // The lower bound catches a title cut shorter than needed: 126 letters and ".md" come to
        // exactly 255 bytes.
        QVERIFY(name.toUtf8().size() >= 250);
    }

    void doneClearsTheReportAndTheMoment()
    {
        WordFlowFixture f;
        Finishing s(f);
        s.finishing.setFinalMoment(FinalMoment{});
        s.wordExport.setWordExportReport(
            WordExportReport::failed(WordExportReport::Origin::final, QStringLiteral("x")));
        // The report is held by wordExport and the moment by finishing, so one call has to clear
        // state in both objects.
        s.finishing.dismiss();
        QVERIFY(!s.finishing.finalMoment());
        QVERIFY(!s.wordExport.wordExportReport());
    }
};

// The clipboard test needs a GUI application object, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(TestFinishing)
#include "tst_finishing.moc"
