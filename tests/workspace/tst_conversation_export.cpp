// The conversation export: the document's sections and labels, and the
// copy and save commands with their toasts.

#include "WorkspaceFixture.h"
#include "app/ConversationExport.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace scrivet;

namespace {

// QUuid prints lower case with braces, while the export is expected to show the ID in upper case
// without them.
QString canonical(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Hands the record to the fixture's context and then ties it to the project, which is how the
// export finds it. The pointer returned does not own the record.
template <typename T>
T *owned(test::WorkspaceFixture &f, Project *project, std::unique_ptr<T> record)
{
    T *inserted = f.context().insert(std::move(record));
    inserted->project.set(project);
    return inserted;
}

} // namespace

// The first tests build records in a fixture and compare the Markdown made from them. The later
// ones run the workspace's copy and save commands and look at the clipboard, the toast and the
// written file.
class ConversationExportTest : public QObject {
    Q_OBJECT

private slots:
    // Compares the whole document, not fragments, so it also proves that sections and optional
    // header lines without content are left out. Facts that are always listed show a placeholder
    // instead, such as "(none)" for the form.
    void emptyPieceGivesTheShortestDocument()
    {
        test::WorkspaceFixture f;
        Project *project = f.project(QString());
        // Only white space, which must count as no seed text at all.
        project->seedText.set(QStringLiteral(" \n "));
        // The arguments are the day of March 2026 and the minutes past nine, UTC: at(2, 5) is
        // 2026-03-02T09:05:00Z, as in the Exported line.
        const QDateTime exported = test::WorkspaceFixture::at(2, 5);
        const QString expected = QStringLiteral("# Scrivet conversation export \u2014 Untitled\n\n"
                                                "- **Exported**: 2026-03-02T09:05:00Z\n"
                                                "- **Project ID**: %1\n"
                                                "- **Title**: Untitled\n"
                                                "- **Writing type**: Application\n"
                                                "- **Form (door classifier)**: (none)\n"
                                                "- **Current phase**: Discovery\n"
                                                "- **Created**: 2026-03-01T09:00:00Z\n"
                                                "- **Updated**: 2026-03-01T09:00:00Z\n\n"
                                                "## Seed text\n"
                                                "_(none \u2014 chip-tap project)_\n\n"
                                                "## Prompt anchor (binding constraint)\n"
                                                "_(none captured)_\n")
                                     .arg(canonical(project->id()));
        QCOMPARE(conversationExportMarkdown(*project, exported), expected);
    }

    void headerFactsAndSeed()
    {
        test::WorkspaceFixture f;
        Project *project = f.project(QStringLiteral("Letter"));
        // Blank lines and spaces around the seed must go before it is put in the code fence,
        // leaving just "My seed".
        project->seedText.set(QStringLiteral("\n\n  My seed \n\n"));
        project->promptAnchor.set(QStringLiteral("Line one\nLine two"));
        // Raw values are turned into words for the reader: "other" becomes "something else" and
        // "namedRecipient" becomes "named recipient".
        project->formClassifierRaw.set(QStringLiteral("other"));
        project->lengthClassRaw.set(QStringLiteral("short"));
        project->addresseeShapeRaw.set(QStringLiteral("namedRecipient"));
        // An empty descriptor must add nothing. The expected text below runs straight from the
        // addressee shape to the objective, so a stray line between them would fail the check.
        project->addresseeDescriptor.set(QString());
        project->objective.set(QStringLiteral("Say sorry"));
        const QString doc = conversationExportMarkdown(*project, f.clock().now());
        QVERIFY(doc.contains(QStringLiteral("- **Form (door classifier)**: something else\n"
                                            "- **Length class (silent)**: short\n"
                                            "- **Addressee shape (silent)**: named recipient\n"
                                            "- **Objective (silent working draft)**: Say sorry\n")));
        QVERIFY(doc.contains(QStringLiteral("## Seed text\n```\nMy seed\n```\n\n")));
        // With no turns, notes or drafts, the prompt anchor must be the last section, hence
        // endsWith.
        QVERIFY(doc.endsWith(QStringLiteral("> Line one\nLine two\n")));
    }

    void conversationSections()
    {
        test::WorkspaceFixture f;
        Project *project = f.project(QStringLiteral("Piece"));
        // The writer's turn is inserted first but has order index 2, and the mentor's has 1. The
        // transcript must follow the index, not the order of insertion.
        auto writerTurn = std::make_unique<InterviewTurn>();
        writerTurn->speakerRaw.set(QStringLiteral("writer"));
        writerTurn->text.set(QStringLiteral("My answer"));
        writerTurn->orderIndex.set(2);
        // Set so the test can show it is ignored: the sufficiency signal is printed for the
        // mentor's turn, while the writer's answer is followed directly by the next section.
        writerTurn->sufficiencyRaw.set(QStringLiteral("sufficient"));
        owned(f, project, std::move(writerTurn));
        auto mentorTurn = std::make_unique<InterviewTurn>();
        mentorTurn->speakerRaw.set(QStringLiteral("mentor"));
        mentorTurn->text.set(QStringLiteral("A question?"));
        mentorTurn->orderIndex.set(1);
        mentorTurn->sufficiencyRaw.set(QStringLiteral("growing"));
        owned(f, project, std::move(mentorTurn));

        auto note = std::make_unique<WorkingNote>();
        note->text.set(QStringLiteral("A tension"));
        note->kindRaw.set(QStringLiteral("writerPinned"));
        // The dimension does two jobs: it labels the note, and it marks Tension as covered in the
        // coverage map. Argument has no note and stays open.
        note->dimensionRaw.set(QStringLiteral("tension"));
        note->pinned.set(true);
        owned(f, project, std::move(note));

        auto block = std::make_unique<AssemblyBlock>();
        block->kindRaw.set(QStringLiteral("fragment"));
        // With an empty label the heading keeps the spaces on both sides of it, so two spaces
        // stand between "1." and "(fragment)".
        block->headerLabel.set(QString());
        block->content.set(QStringLiteral("Quoted"));
        owned(f, project, std::move(block));

        const QString doc = conversationExportMarkdown(*project, f.clock().now());
        // One string spans both turns and the next heading, which checks the order of the turns
        // and that nothing comes between them.
        QVERIFY(doc.contains(QStringLiteral("## Discovery transcript\n\n### Scrivet (turn 1)\n\nA question?\n\n"
                                            "_Mentor sufficiency signal: growing_\n\n### Writer (turn 2)\n\nMy "
                                            "answer\n\n## Working notes")));
        QVERIFY(doc.contains(QStringLiteral("- **Tension** (writer-pinned \u00b7 pinned): A tension\n\n"
                                            "### Coverage map\n\n- Argument: open\n- Tension: covered\n")));
        QVERIFY2(doc.contains(QStringLiteral("### 1.  (fragment)\n\nQuoted\n")), qPrintable(doc));
    }

    void critiqueAndFeedback()
    {
        test::WorkspaceFixture f;
        Project *project = f.project(QStringLiteral("Piece"));
        // Drafts are listed newest first and numbered by their place in that list. The one stamped
        // 09:02 is therefore "Draft 1" in the document, although it was made second.
        Draft *older = f.draft(project, std::nullopt, 1, 1);
        Draft *newer = f.draft(project, std::nullopt, 2, 2);
        Draft *trashed = f.draft(project, std::nullopt, 3, 3);
        // The trashed draft is the newest of the three. If it were not left out, it would take the
        // first place and push the others down to 2 and 3.
        trashed->deletedAt.set(f.clock().now());

        // A reading limited to a section, made at 09:30 on the newer draft. The whole-piece
        // reading of 09:20 on the older draft must still be shown, so neither a later time nor a
        // newer draft may displace it.
        auto *sectionReading = f.context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), CritiqueResult::Reading{}, test::WorkspaceFixture::at(1, 30), QString()));
        sectionReading->draft.set(newer);
        sectionReading->sectionScopeJSON.set(QStringLiteral("{}"));
        CritiqueResult::Reading whole;
        auto *reading = f.context().insert(
            std::make_unique<CritiqueResult>(QUuid::createUuid(), whole, test::WorkspaceFixture::at(1, 20), QString()));
        reading->draft.set(older);
        reading->openingHook.set(QStringLiteral("Hooked"));
        reading->numericScore.set(7.0);
        // Stored numbers and the model's prose count paragraphs from 0; the
        // export names them from 1, as the screens do.
        reading->disengagementParagraph.set(3);
        // The marks inside the prose move up by one just as the stored number does: 3 gives
        // "Paragraph 4", and this sentence reads "¶4 repeats ¶2."
        reading->disengagementReason.set(QStringLiteral("\u00B63 repeats \u00B61."));
        CritiqueFinding::Observation observation;
        observation.number = 1;
        auto *finding =
            f.context().insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, f.clock().now()));
        finding->critique.set(reading);
        // Pinned and dismissed are set together to show that the two do not exclude each other: a
        // dismissed finding stays in the export, with both words in its heading.
        finding->isPinned.set(true);
        finding->dismissedAt.set(f.clock().now());
        finding->summary.set(QStringLiteral("Tighten"));

        CritiqueFinding::Observation passage;
        passage.number = 2;
        auto *passageFinding = f.context().insert(
            std::make_unique<CritiqueFinding>(QUuid::createUuid(), passage, test::WorkspaceFixture::at(1, 40)));
        // This finding is tied to the project and has no critique, so it must be exported without
        // a reading to lead to it.
        passageFinding->project.set(project);
        // One character over the limit of 60: the export must keep 60 and add an ellipsis.
        passageFinding->quotedSubstring.set(QString(61, u'q'));
        // Zero is the first paragraph, not a missing anchor, and must come out as "¶ 1". The
        // finding above sets no anchor and reads "(whole draft)" instead.
        passageFinding->paragraphAnchor.set(0);
        passageFinding->summary.set(QStringLiteral("Slow at \u00B60"));

        auto item = std::make_unique<DiscussionQueueItem>();
        item->sourceKindRaw.set(QStringLiteral("passage"));
        // An empty category leaves its brackets in place, so the line starts with "Passage []".
        item->displayCategory.set(QString());
        item->anchorParagraphIndex.set(4);
        item->displaySummary.set(QStringLiteral("Talk"));
        owned(f, project, std::move(item));

        const QString doc = conversationExportMarkdown(*project, f.clock().now());
        QVERIFY(doc.contains(QStringLiteral("## Drafts\n\n### Draft 1 (synthesized, 2026-03-01T09:02:00Z)")));
        QVERIFY(!doc.contains(QStringLiteral("Draft 3 ")));
        // Starts at the creation time, so the hook, the disengagement and the score are all tied
        // to the 09:20 reading. A score of 7 keeps one decimal place.
        QVERIFY(doc.contains(QStringLiteral(
            "- **Created**: 2026-03-01T09:20:00Z\n\n### Opening hook\n\nHooked\n\n"
            "### Reader disengagement\n\nParagraph 4. \u00B64 repeats \u00B62.\n\n### Numeric score\n\n7.0 / 10")));
        QVERIFY(doc.contains(QStringLiteral("#### Finding 1 \u2014 structural \u00b7 (whole draft) \u00b7 pinned, "
                                            "dismissed\n\n**Tighten**")));
        QVERIFY(doc.contains(QStringLiteral("_Passage_: \"") + QString(60, u'q') + QStringLiteral("\u2026\"")));
        QVERIFY(doc.contains(QStringLiteral("- **[structural] \u00b6 1** \u2014 Slow at \u00B61")));
        QVERIFY(doc.endsWith(QStringLiteral("## Discussion queue (pending items)\n\n- **Passage [] \u00b7 \u00b6 5** "
                                            "\u2014 Talk\n")));
    }

    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        // The slash and the colon each become a hyphen, and the space stays: "A/B: c" gives "A-B-
        // c.md". An empty title falls back to a fixed name.
        QTest::newRow("slashes and colons") << QStringLiteral("A/B: c") << QStringLiteral("A-B- c.md");
        QTest::newRow("empty") << QString() << QStringLiteral("Scrivet-export.md");
    }
    void suggestedFileName()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        test::WorkspaceFixture f;
        QCOMPARE(conversationExportFileName(*f.project(title)), name);
    }

    void commandsWithoutAPiece()
    {
        test::WorkspaceFixture f;
        // Puts known text on the clipboard first, so the check below can tell that a refused copy
        // leaves it alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        f.workspace().copyConversationExport();
        QCOMPARE(f.workspace().exportToastMessage(), QStringLiteral("No active project to export."));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        bool panelOpened = false;
        // The callback stands in for the save panel: it gets the suggested name and returns the
        // chosen path, or nothing if the user cancels. Without an active project it must not be
        // called.
        f.workspace().exportConversationToFile([&](const QString &) {
            panelOpened = true;
            return std::optional<QString>();
        });
        QVERIFY(!panelOpened);
    }

    void copyPutsTheDocumentOnTheClipboard()
    {
        test::WorkspaceFixture f;
        Project *project = f.project(QStringLiteral("Piece"));
        f.workspace().setActiveProject(project);
        f.workspace().copyConversationExport();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("# Scrivet conversation export \u2014 Piece\n")));
        QCOMPARE(f.workspace().exportToastMessage(), QStringLiteral("Conversation copied to clipboard."));
        QVERIFY(f.workspace().exportToastVisible());
        // The toast hides after a wait on the fixture's manual clock, so the test moves that clock
        // by two seconds and does not sleep.
        f.waits().advance(std::chrono::seconds(2));
        QVERIFY(!f.workspace().exportToastVisible());
    }

    void saveWritesTheFile()
    {
        test::WorkspaceFixture f;
        QTemporaryDir folder;
        f.workspace().setActiveProject(f.project(QStringLiteral("Notes: 1/2")));
        QString suggested;
        // Accepts the suggested name inside the temporary folder, so the file on disk shows
        // whether the name really works as one.
        f.workspace().exportConversationToFile([&](const QString &name) {
            suggested = name;
            return std::optional(folder.filePath(name));
        });
        QCOMPARE(suggested, QStringLiteral("Notes- 1-2.md"));
        QCOMPARE(f.workspace().exportToastMessage(), QStringLiteral("Exported to Notes- 1-2.md."));
        QFile written(folder.filePath(suggested));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().startsWith("# Scrivet conversation export"));
        // Hidden files are listed too, so a temporary file left behind by the save would make this
        // fail.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{suggested});
    }

    void saveReportsFailureAndCancel()
    {
        test::WorkspaceFixture f;
        f.workspace().setActiveProject(f.project(QStringLiteral("Piece")));
        // Cancelling comes first, while no toast has been shown yet. The message must still be
        // empty afterwards, as giving up is not reported as an error.
        f.workspace().exportConversationToFile([](const QString &) { return std::optional<QString>(); });
        QCOMPARE(f.workspace().exportToastMessage(), QString());
        // The folder does not exist, so the file cannot be opened for writing. Only the start of
        // the message is compared, since the rest is the reason and may vary.
        f.workspace().exportConversationToFile(
            [](const QString &) { return std::optional(QStringLiteral("/nonexistent-folder/x.md")); });
        QVERIFY(f.workspace().exportToastMessage().startsWith(QStringLiteral("Couldn't write export: ")));
    }
};

// The clipboard belongs to QGuiApplication, so this test needs the main function that creates a
// GUI application, not the guiless one.
QTEST_MAIN(ConversationExportTest)
#include "tst_conversation_export.moc"
