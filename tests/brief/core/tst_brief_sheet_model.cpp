/*
 * Drives a BriefSheetModel through the brief sheet's work: choosing and ordering documents,
 * editing and saving them, importing files, pasting, and having a checklist extracted from a
 * scripted reply. Each test builds its own Sheet fixture, adds a project and documents to its
 * store, and creates the model from services(), so model and test share one context, clock,
 * chooser and extraction coordinator. Results are then read both from the model and from the
 * stored objects, and hasChanges() tells whether the model saved by itself. Replies are queued on
 * the fake server before extraction starts, and tests that need the outcome turn the event loop
 * until it arrives.
 */
#include "ScreenFixture.h"
#include "brief/core/BriefSheetModel.h"
#include "brief/core/BriefWording.h"
#include "core/Json.h"
#include "model/brief/BriefDocument.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Status = BriefExtractionCoordinator::Status;

// Wraps the text as the single text block of a complete assistant message with status 200. The
// checklist markup therefore travels inside a JSON string, and the extraction has to unwrap the
// message before it can parse the tags.
ScriptedReply briefReply(const QString &text)
{
    Json::Array blocks;
    blocks.push_back(Json::object({{"type", "text"}, {"text", text}}));
    const Json reply = Json::object({
        {"id", "msg_brief"},
        {"type", "message"},
        {"role", "assistant"},
        {"model", "claude-opus-4-7"},
        {"content", Json::array(std::move(blocks))},
        {"stop_reason", "end_turn"},
        {"stop_sequence", nullptr},
        {"usage", Json::object({{"input_tokens", 10}, {"output_tokens", 5}})},
    });
    return ScriptedReply::body(200, writeJson(reply));
}

// The limit carries a thousands separator and a unit on purpose: extraction has to turn "3,250
// words" into the number 3250. The single requirement gives the round trip something else to
// count.
const QString limitReply = QStringLiteral("<checklist>\n<word_limit>3,250 words</word_limit>\n"
                                          "<requirement group=\"Task\">Answer the question.</requirement>\n"
                                          "</checklist>");

// Builds a checklist with one budget and leaves its matchedHeading unset, so a test can tell an
// untouched budget from one that setMatchedHeading() has written to.
BriefChecklist withBudget(const QString &key)
{
    BriefChecklist checklist;
    checklist.sectionBudgets = {{key, QStringLiteral("Introduction"), 100, 300}};
    return checklist;
}

// Must be declared before the model in each test. The model works on the fixture's context and
// coordinator, and locals are destroyed in reverse order, so the model goes first.
class Sheet : public ScreenFixture {
public:
    // Fixes the default locale, because expected texts such as "Use 3,250 from the assignment"
    // contain a grouping comma that would differ on a machine with other settings.
    Sheet() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    BriefSheetServices services()
    {
        // The pasteboard is passed as a function that reads the member when called, so a test can
        // change f.pasteboard after the model exists. The lambda captures this, which ties it to
        // the life of the fixture.
        return BriefSheetServices{context(), briefExtraction, chooser, clock(), [this] { return pasteboard; }};
    }

    // Inserts a document into the context, which takes ownership, and returns a plain pointer for
    // the test to compare with. The day matters for sorting: documents of equal role come out in
    // day order.
    BriefDocument *document(Project *owner, BriefRole role, const QString &title, const QString &text, int day)
    {
        // The clock has to move before the document is constructed, since the constructor receives
        // it. It stays at that day afterwards.
        clock().set(at(day));
        auto *added = context().insert(std::make_unique<BriefDocument>(role, title, text, std::nullopt, clock()));
        added->project.set(owner);
        return added;
    }

    QString pasteboard;
};

// Turns the event loop until no task runs and no status is left, for at most five seconds. A
// status that stays behind makes it return false just as a running task does, so callers wrap it
// in QVERIFY.
bool settles(BriefExtractionCoordinator &coordinator)
{
    return QTest::qWaitFor([&] { return coordinator.statuses().isEmpty() && coordinator.taskCount() == 0; }, 5000);
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data fills the table for
// its namesake, which then runs once per row and reads the columns with QFETCH.
class TestBriefSheetModel : public QObject {
    Q_OBJECT

private slots:
    // Role outranks date in the sorted list: the reference is the oldest document, yet it comes
    // last. Within the rubrics the day decides, so "Rubric A" from day 3 precedes "Rubric B" from
    // day 4 although it was inserted later.
    void orderAndSelectionFallback()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *reference = f.document(project, BriefRole::reference, "Primer", "r", 1);
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Prompt", "p", 2);
        BriefDocument *rubricLate = f.document(project, BriefRole::rubric, "Rubric B", "b", 4);
        BriefDocument *rubricEarly = f.document(project, BriefRole::rubric, "Rubric A", "a", 3);
        BriefDocument *odd = f.document(project, BriefRole::rubric, "Odd", "o", 5);
        // A raw role the program doesn't know is treated as a rubric. The document sorts among the
        // rubrics by its day, 5, and gets their caption.
        odd->roleRaw.set(QStringLiteral("syllabus"));

        // An id that matches no document still opens the documents tab, but the selection falls
        // back to the first document in sorted order. Without an id the sheet opens on the
        // overview instead.
        BriefSheetModel unknown(*project, std::nullopt, QUuid::createUuid(), f.services());
        QCOMPARE(unknown.sortedDocuments(), QList<BriefDocument *>({prompt, rubricEarly, rubricLate, odd, reference}));
        QCOMPARE(unknown.selectedDocument(), prompt);
        QCOMPARE(unknown.tab(), BriefSheetModel::Tab::documents);
        QCOMPARE(briefWording::roleCaption(odd->roleRaw()), QStringLiteral("RUBRIC"));

        BriefSheetModel none(*project, std::nullopt, std::nullopt, f.services());
        QCOMPARE(none.selectedDocument(), prompt);
        QCOMPARE(none.tab(), BriefSheetModel::Tab::overview);
        QCOMPARE(none.eyebrow(), QStringLiteral("RUBRIC"));

        BriefSheetModel opened(*project, std::nullopt, reference->id(), f.services());
        QCOMPARE(opened.editor()->documentID(), reference->id());
        // Deleting the selected document moves the selection to the first one left, and the editor
        // must follow. An editor still holding the removed document would write to an object that
        // is gone.
        opened.deleteDocument(*reference);
        QCOMPARE(opened.selectedDocument(), prompt);
        QCOMPARE(opened.editor()->documentID(), prompt->id());
    }

    // The field's text and the stored limit are separate values. The steps below depend on each
    // other, because what happens to unusable text depends on whether a limit is stored at that
    // moment.
    void wordLimitField()
    {
        Sheet f;
        Project *project = f.project("Essay");
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        QCOMPARE(model.wordLimitText(), QString());

        // With no limit stored, text without digits changes nothing in the project, so the field
        // keeps what was typed.
        model.setWordLimitText(QStringLiteral("abc"));
        QCOMPARE(project->wordLimit(), std::nullopt);
        QCOMPARE(model.wordLimitText(), QStringLiteral("abc"));

        // A usable entry is stored, rewritten in plain digits ("1,500" becomes "1500") and saved
        // at once, which is why the context has no changes left.
        model.setWordLimitText(QStringLiteral("1,500"));
        QCOMPARE(project->wordLimit(), 1500);
        QCOMPARE(model.wordLimitText(), QStringLiteral("1500"));
        QVERIFY(!f.context().hasChanges());

        // The trailing space still parses to 1500, the stored value, so no save may follow. The
        // spy is created after the earlier save so that it counts only this step.
        QSignalSpy saved(&f.context(), &store::Context::didSave);
        model.setWordLimitText(QStringLiteral("1500 "));
        QCOMPARE(saved.count(), 0);

        // Other scripts' digits give no limit: the stored one is cleared and
        // the field follows it.
        model.setWordLimitText(QStringLiteral("\u0662\u0660\u0660\u0660"));
        QCOMPARE(project->wordLimit(), std::nullopt);
        QCOMPARE(model.wordLimitText(), QString());
        // Stores a limit again so that the next step has one to clear.
        model.setWordLimitText(QStringLiteral("2000"));
        QCOMPARE(project->wordLimit(), 2000);

        // Unlike "abc" above, this entry meets a stored limit of 2000. The limit is cleared, and
        // the field is emptied with it instead of keeping the "x".
        model.setWordLimitText(QStringLiteral("x"));
        QCOMPARE(project->wordLimit(), std::nullopt);
        QCOMPARE(model.wordLimitText(), QString());
    }

    // Follows one document from the request to the stored checklist, and then the suggestion
    // beside the word limit through its three forms: reading, taken from the assignment, and
    // offered because the project differs.
    void extractionRoundTrip()
    {
        Sheet f;
        Project *project = f.project("Essay");
        f.llm.server.enqueue(briefReply(limitReply));
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        model.addDocument(std::make_unique<BriefDocument>(BriefRole::prompt, "Prompt", "Write 3,250 words.",
                                                          std::nullopt, f.clock()));
        BriefDocument *document = model.selectedDocument();
        model.startExtraction(*document);
        // The running status has to be there as soon as startExtraction() returns, before the
        // event loop has had a chance to deliver anything.
        QCOMPARE(model.status(*document), Status::running());
        QVERIFY(model.extractionRunning());
        QCOMPARE(model.wordLimitSuggestion().kind, BriefSheetModel::Suggestion::Kind::reading);

        QVERIFY(settles(f.briefExtraction));
        // Success leaves no status behind. Since a document that was never read has none either,
        // the stored checklist is what proves that the extraction worked.
        QCOMPARE(model.status(*document), std::nullopt);
        QVERIFY(document->extractedChecklist().has_value());
        QCOMPARE(document->extractedChecklist()->requirements.size(), size_t(1));
        // The project had no limit of its own, so the extracted 3250 was stored as the project's
        // limit.
        QCOMPARE(project->wordLimit(), 3250);
        // Polls instead of comparing once, so the field may catch up with the project some turns
        // of the event loop later.
        QTRY_COMPARE(model.wordLimitText(), QStringLiteral("3250"));
        QCOMPARE(model.wordLimitSuggestion().text, QStringLiteral("from the assignment"));

        // Changes the project directly, past the model. The suggestion has to notice that 2000 now
        // differs from the extracted 3250 and offer the latter.
        project->wordLimit.set(2000);
        QCOMPARE(model.wordLimitSuggestion().text, QStringLiteral("Use 3,250 from the assignment"));
        model.useSuggestedWordLimit(3250);
        QCOMPARE(project->wordLimit(), 3250);
        QCOMPARE(model.wordLimitText(), QStringLiteral("3250"));
    }

    // A reply that arrives after its document was deleted must leave no trace: no status, no word
    // limit and no document.
    void deletedWhileReplyPending()
    {
        Sheet f;
        Project *project = f.project("Essay");
        ScriptedReply late = briefReply(limitReply);
        for (ScriptedReply::Piece &piece : late.pieces)
            piece.delayMs = 300;
        f.llm.server.enqueue(late);
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        model.addDocument(std::make_unique<BriefDocument>(BriefRole::prompt, "Prompt", "Write 3,250 words.",
                                                          std::nullopt, f.clock()));
        BriefDocument *document = model.selectedDocument();
        // The id is copied now because the document pointer must not be used once deleteDocument()
        // has run, while the coordinator is still asked about the id afterwards.
        const QUuid id = document->id();
        model.startExtraction(*document);
        // Waits until the server has the request, so the deletion falls between request and reply.
        // Deleting earlier would only test an extraction that had not yet been sent.
        QSignalSpy asked(&f.llm.server, &FakeMessagesServer::requestReceived);
        QVERIFY(asked.wait(5000));
        model.deleteDocument(*document);
        QCOMPARE(f.briefExtraction.status(id), std::nullopt);
        // Waits twice the 300 ms delay given to a reply piece, so that a late result would have
        // had time to arrive before the checks are repeated.
        QTest::qWait(600);
        drainEvents();
        QCOMPARE(f.briefExtraction.status(id), std::nullopt);
        QCOMPARE(project->wordLimit(), std::nullopt);
        QVERIFY(project->briefDocuments().isEmpty());
        // With the last document gone there is nothing to select, and editor() is null. Callers
        // have to allow for that.
        QCOMPARE(model.editor(), nullptr);
    }

    // Imports three chosen files of which two can be read. One failure must neither stop the
    // others nor hide which file it was.
    void addThreeFiles()
    {
        Sheet f;
        Project *project = f.project("Essay");
        QTemporaryDir dir;
        const QString text = dir.filePath("notes.txt");
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Read chapter two and answer in 500 words.");
        file.close();
        // The folder comes from the environment. If the variable is unset, the path starts at
        // "/brief" and the import of this file can't succeed.
        const QString docx = qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + "/brief/essay-rubric.docx";
        // The third path names a file that was never created and whose extension is not among
        // those offered, so it supplies the one expected error.
        f.chooser.answerOpenSeveral({docx, text, dir.filePath("odd.xyz")});
        // One reply for each of the two documents that will be imported and then read.
        f.llm.server.enqueue(briefReply(limitReply));
        f.llm.server.enqueue(briefReply(limitReply));

        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        QSignalSpy failed(&model, &BriefSheetModel::errorMessageChanged);
        model.addFiles();
        QCOMPARE(f.chooser.openSeveralRequests.size(), 1);
        const FileChooser::OpenRequest request = f.chooser.openSeveralRequests.first();
        QCOMPARE(request.prompt, QStringLiteral("Add"));
        QCOMPARE(request.message,
                 QStringLiteral("Choose the assignment, rubric, or a reference (Word, PDF, text, or Markdown)."));
        // The panel starts on every kind at once.
        QCOMPARE(FileChooser::extensions({request.nameFilters.first()}),
                 QStringList({"docx", "pdf", "txt", "text", "md", "markdown"}));
        // The remaining filters, taken together, list the same extensions in the same order as the
        // combined first one. A new kind of file has to be added to both.
        QCOMPARE(FileChooser::extensions(request.nameFilters.mid(1)),
                 QStringList({"docx", "pdf", "txt", "text", "md", "markdown"}));
        QVERIFY(model.isImporting());
        // The import runs on after addFiles() returns. The error signal marks its end here, so
        // this wait depends on one of the files failing.
        QVERIFY(failed.wait(10000));
        QVERIFY(!model.isImporting());
        QCOMPARE(project->briefDocuments().size(), 2);
        // No line break means a single message, since only one file failed.
        QCOMPARE(model.errorMessage().count(u'\n'), 0);
        QVERIFY(model.errorMessage().contains(QStringLiteral("odd.xyz")));
        // The last file that could be imported ends up selected, not the last one chosen.
        QCOMPARE(model.selectedDocument()->sourceFilename(), QStringLiteral("notes.txt"));
        QCOMPARE(model.tab(), BriefSheetModel::Tab::documents);
        for (BriefDocument *document : project->briefDocuments())
            QCOMPARE(model.status(*document), Status::running());
        model.clearErrorMessage();
        QVERIFY(model.errorMessage().isEmpty());
        // Lets both extractions finish before the model and the fixture are destroyed.
        QVERIFY(settles(f.briefExtraction));
    }

    // An empty pasteboard still adds a document, opened for typing, but it is not sent to be read
    // because it has no text. Such a blank document lasts only until the sheet is finished.
    void emptyPasteThenDone()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        model.addPastedText();
        QCOMPARE(project->briefDocuments().size(), 1);
        BriefDocument *pasted = project->briefDocuments().first();
        QCOMPARE(pasted->title(), QStringLiteral("Pasted text"));
        QCOMPARE(pasted->role(), BriefRole::prompt);
        QCOMPARE(model.status(*pasted), std::nullopt);
        QVERIFY(model.editor()->editingText());
        // Pasted text loses its outer spaces, and its CRLF line ends become plain line feeds.
        f.pasteboard = QStringLiteral("  Line one\r\nLine two  ");
        model.addPastedText();
        QCOMPARE(model.selectedDocument()->text(), QStringLiteral("Line one\nLine two"));

        QSignalSpy dismissed(&model, &BriefSheetModel::dismissRequested);
        model.finish();
        QCOMPARE(dismissed.count(), 1);
        // Only the second document is left: the blank one from the first paste has been removed,
        // and the removal is already saved.
        QCOMPARE(project->briefDocuments().size(), 1);
        QCOMPARE(project->briefDocuments().first()->text(), QStringLiteral("Line one\nLine two"));
        QVERIFY(!f.context().hasChanges());
    }

    // Blank means empty or nothing but whitespace, whatever the role. The blank prompt is selected
    // at first, so the selection also has to move to the document that remains.
    void doneRemovesEveryBlankDocument()
    {
        Sheet f;
        Project *project = f.project("Essay");
        f.document(project, BriefRole::prompt, "One", " ", 1);
        f.document(project, BriefRole::rubric, "Two", "\n\n", 2);
        BriefDocument *kept = f.document(project, BriefRole::reference, "Kept", "Text.", 3);
        f.document(project, BriefRole::reference, "Three", "", 4);
        // Saves the blank documents first, so finish() has to remove stored objects and save that
        // removal.
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        model.finish();
        QCOMPARE(project->briefDocuments(), QList<BriefDocument *>({kept}));
        QCOMPARE(model.selectedDocument(), kept);
        QVERIFY(!f.context().hasChanges());
    }

    // The three ways to leave an editor, each of which has to store what was typed.
    void pendingEdits_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("switch") << "switch";
        QTest::newRow("close") << "close";
        QTest::newRow("done") << "done";
    }
    void pendingEdits()
    {
        QFETCH(QString, how);
        Sheet f;
        Project *project = f.project("Essay");
        // This document is still blank in the store, which makes the "done" row sensitive to
        // order: finish() must write the pending text before it removes blank documents, or the
        // typed text would be lost with the document.
        BriefDocument *blank = f.document(project, BriefRole::prompt, "Blank", "", 1);
        BriefDocument *other = f.document(project, BriefRole::rubric, "Other", "o", 2);
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, blank->id(), f.services());
        model.editor()->setText(QStringLiteral("Typed but not saved."));
        model.editor()->setTitle(QStringLiteral(" Typed title "));
        if (how == "switch")
            model.select(other->id());
        else if (how == "close")
            model.close();
        else
            model.finish();
        QCOMPARE(project->briefDocuments().size(), 2);
        QCOMPARE(blank->text(), QStringLiteral("Typed but not saved."));
        QCOMPARE(blank->title(), QStringLiteral("Typed title"));
        QVERIFY(!f.context().hasChanges());
        // The text changed, so the document is read.
        QCOMPARE(model.status(*blank), Status::running());
    }

    // Form feeds separate pages, so this text has three. An invalid page selection must not hold
    // back the other edits: the new text is stored while the pages keep their last valid value,
    // "1-2".
    void pendingEditWithInvalidPages()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *document = f.document(project, BriefRole::reference, "Book", "one\ftwo\fthree", 1);
        document->selectedPages.set(QStringLiteral("1-2"));
        BriefDocument *other = f.document(project, BriefRole::reference, "Other", "o", 2);
        BriefSheetModel model(*project, std::nullopt, document->id(), f.services());
        model.editor()->setSelection(QStringLiteral("5-3"));
        model.editor()->setText(QStringLiteral("one\ftwo\fthree!"));
        QVERIFY(!model.editor()->selectionIsValid());
        model.select(other->id());
        QCOMPARE(document->text(), QStringLiteral("one\ftwo\fthree!"));
        QCOMPARE(document->selectedPages(), QStringLiteral("1-2"));
    }

    // Saving starts a new reading only for some changes. A new title doesn't start one; a new role
    // does, even though the text is the same.
    void titleAndRoleSaves()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *document = f.document(project, BriefRole::rubric, "Rubric", "Criteria here.", 1);
        document->roleRaw.set(QStringLiteral("syllabus"));
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, document->id(), f.services());
        // The stored "syllabus" is shown as a rubric, and that difference alone must not count as
        // an edit. It is replaced by "rubric" only when something else is saved.
        QVERIFY(!model.editor()->hasChanges());
        model.editor()->setTitle(QStringLiteral("Grading rubric"));
        model.saveEditor();
        QCOMPARE(document->title(), QStringLiteral("Grading rubric"));
        QCOMPARE(document->roleRaw(), QStringLiteral("rubric"));
        QCOMPARE(model.status(*document), std::nullopt);

        model.editor()->setRole(BriefRole::reference);
        QVERIFY(model.editor()->hasChanges());
        model.saveEditor();
        QCOMPARE(document->roleRaw(), QStringLiteral("reference"));
        QCOMPARE(model.status(*document), Status::running());
        // No reply is queued for this reading, so it is cancelled rather than waited for.
        f.briefExtraction.cancel(document->id());
    }

    // Only one document's budget is changed for a key. References are passed over, and where
    // prompt and rubric share the key "intro" the prompt's budget is written, although the prompt
    // was added last.
    void matchedHeading()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *reference = f.document(project, BriefRole::reference, "Primer", "r", 1);
        reference->setExtractedChecklist(withBudget("ref"));
        BriefDocument *rubric = f.document(project, BriefRole::rubric, "Rubric", "r", 2);
        rubric->setExtractedChecklist(withBudget("intro"));
        BriefDocument *prompt = f.document(project, BriefRole::prompt, "Prompt", "p", 3);
        prompt->setExtractedChecklist(withBudget("intro"));
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());

        model.setMatchedHeading("ref", QStringLiteral("Opening"));
        QCOMPARE(reference->extractedChecklist()->sectionBudgets[0].matchedHeading, std::nullopt);
        QVERIFY(!f.context().hasChanges());

        // An empty string and no value are different states here: the first is stored as a heading
        // that is set but empty, the second takes the setting away.
        model.setMatchedHeading("intro", QString());
        QCOMPARE(prompt->extractedChecklist()->sectionBudgets[0].matchedHeading, QString());
        QCOMPARE(rubric->extractedChecklist()->sectionBudgets[0].matchedHeading, std::nullopt);
        model.setMatchedHeading("intro", std::nullopt);
        QCOMPARE(prompt->extractedChecklist()->sectionBudgets[0].matchedHeading, std::nullopt);
    }

    // The estimates fit 1.35 tokens per word, rounded: 11,111 words give 14,999.85, hence 15,000.
    // The warning starts above 15,000, not at it.
    void editorDerivedValues()
    {
        Sheet f;
        Project *project = f.project("Essay");
        QString big;
        for (int i = 0; i < 11111; ++i)
            big += QStringLiteral("w ");
        BriefDocument *document = f.document(project, BriefRole::reference, "Book", big, 1);
        BriefSheetModel model(*project, std::nullopt, document->id(), f.services());
        BriefDocumentEditorModel *editor = model.editor();
        QCOMPARE(editor->estimatedTokens(), 15000);
        QVERIFY(!editor->showsTokenWarning());
        // The text ends in a space, so the added "w" is a separate word. 11,112 words give
        // 15,001.2, hence 15,001, which is just enough for the warning.
        editor->setText(big + QStringLiteral("w"));
        QCOMPARE(editor->estimatedTokens(), 15001);
        QVERIFY(editor->showsTokenWarning());
        QVERIFY(!editor->showsPageBlock());
        // The text is as long as before, but in a prompt the warning isn't shown.
        editor->setRole(BriefRole::prompt);
        QVERIFY(!editor->showsTokenWarning());
        editor->setText(QString());
        QCOMPARE(editor->estimatedTokens(), 0);
    }

    // The text has six words on five pages, so all of it comes to 6 × 1.35 = 8.1, or 8 tokens.
    // Pages 3 to 5 hold "c", "d" and "e f", four words, which give 5.4, or 5. Invalid selections
    // are estimated as the whole document.
    void pages_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("tokens");
        QTest::newRow("blank") << "" << true << qint64(8);
        QTest::newRow("spaced range") << " 3-5 " << true << qint64(5);
        QTest::newRow("backwards") << "5-3" << false << qint64(8);
        QTest::newRow("zero") << "0-2" << false << qint64(8);
        QTest::newRow("three parts") << "1-2-3" << false << qint64(8);
        QTest::newRow("letters") << "abc" << false << qint64(8);
        QTest::newRow("past the count") << "7" << false << qint64(8);
    }
    void pages()
    {
        QFETCH(QString, selection);
        QFETCH(bool, valid);
        QFETCH(qint64, tokens);
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *document = f.document(project, BriefRole::reference, "Book", "a\fb\fc\fd\fe f", 1);
        BriefSheetModel model(*project, std::nullopt, document->id(), f.services());
        BriefDocumentEditorModel *editor = model.editor();
        QCOMPARE(editor->pagesPlaceholder(), QStringLiteral("All 5"));
        editor->setSelection(selection);
        QCOMPARE(editor->selectionIsValid(), valid);
        QCOMPARE(editor->estimatedTokens(), tokens);
        model.saveEditor();
        if (valid) {
            const QString trimmed = selection.trimmed();
            // A blank selection is stored as no value, not as an empty string, and a valid one is
            // stored without its outer spaces.
            QCOMPARE(document->selectedPages(), trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
        } else {
            // An invalid selection is not saved. It stays in the editor as a pending change, so
            // the user can correct it.
            QCOMPARE(document->selectedPages(), std::nullopt);
            QVERIFY(editor->hasChanges());
            QCOMPARE(editor->invalidPagesText(),
                     QStringLiteral("Write pages like 13-66,73-79. This document has pages 1\u20135."));
        }
    }

    // A save that fails must be reported and must not lose the value: the project keeps 900 in
    // memory, the context stays changed, and the next successful save clears the message.
    void failedSaveIsSaid()
    {
        Sheet f;
        Project *project = f.project("Essay");
        f.context().save();
        BriefSheetModel model(*project, std::nullopt, std::nullopt, f.services());
        {
            PlainConnection other(f.path());
            // An exclusive SQLite transaction on a second connection locks the database, so the
            // model's save can't write. It has to be rolled back before the next attempt.
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            model.setWordLimitText(QStringLiteral("900"));
            QCOMPARE(project->wordLimit(), 900);
            QVERIFY(!model.saveFailure().isEmpty());
            QVERIFY(f.context().hasChanges());
            other.exec(QStringLiteral("ROLLBACK"));
        }
        model.setWordLimitText(QStringLiteral("950"));
        QVERIFY(model.saveFailure().isEmpty());
        QVERIFY(!f.context().hasChanges());
    }

    // The question names the title in the store, which is empty and so shown as "Untitled", rather
    // than the "New" that is typed but not yet saved.
    void removalTitleNamesStoredTitle()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefDocument *document = f.document(project, BriefRole::prompt, "", "x", 1);
        BriefSheetModel model(*project, std::nullopt, document->id(), f.services());
        model.editor()->setTitle(QStringLiteral("New"));
        QCOMPARE(model.editor()->removalTitle(), QStringLiteral("Remove \u201CUntitled\u201D?"));
    }

    // The paper's text comes from the body handed to the model, or from the newer draft if that
    // body is only whitespace. The drafts are added after the model was created, so they have to
    // be looked up on each call.
    void paperBodyFallsBack()
    {
        Sheet f;
        Project *project = f.project("Essay");
        BriefSheetModel blank(*project, QStringLiteral("  \n"), std::nullopt, f.services());
        QCOMPARE(blank.paperBody(), std::nullopt);
        Draft *older = f.draft(project, std::nullopt, 1, 1);
        older->body.set(QStringLiteral("Older"));
        Draft *newer = f.draft(project, std::nullopt, 2, 5);
        newer->body.set(QStringLiteral("Newer"));
        QCOMPARE(blank.paperBody(), QStringLiteral("Newer"));
        BriefSheetModel live(*project, QStringLiteral(" Live "), std::nullopt, f.services());
        // A body with real text wins over the drafts and is returned with its outer spaces intact.
        QCOMPARE(live.paperBody(), QStringLiteral(" Live "));
    }
};

QTEST_MAIN(TestBriefSheetModel)
#include "tst_brief_sheet_model.moc"
