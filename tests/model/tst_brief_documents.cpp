/*
 * Checks how a brief document is made from pasted text, how its role and page selection are read,
 * and how the checklists of one project's documents are merged or replaced. The tests that need
 * storage put documents in through addDocument, change them by their fields or setters and fetch
 * them again with reload, so that later checks look at the stored record and not at the object
 * just written. Creation order matters for merging, which is why the store's clock is moved on
 * after each document.
 */
#include "RecordStoreFixture.h"
#include "model/brief/BriefDocument.h"

#include <QDir>

using namespace scrivet;
using namespace scrivet::test;
using namespace Qt::StringLiterals;

namespace {

// The single requirement is the same whatever the limit, so two checklists made here differ in
// wordLimit alone and a merged result shows which one gave the limit.
BriefChecklist checklistWithLimit(qint64 limit)
{
    BriefChecklist c;
    c.wordLimit = limit;
    c.requirements = {{u"r1"_s, u"g"_s, u"Answer the question set."_s, false}};
    return c;
}

// The document is inserted first and then linked to the project, as the constructor takes no
// project. An empty checklist argument leaves the document without one.
BriefDocument *addDocument(RecordStore &store, Project *project, BriefRole role,
                           std::optional<BriefChecklist> checklist)
{
    auto *document =
        store.context().insert(std::make_unique<BriefDocument>(role, u"Doc"_s, u"text"_s, u"doc.pdf"_s, store.clock()));
    document->project.set(project);
    document->setExtractedChecklist(checklist);
    // Gives the next document a later time, so the age order of a project's documents is never a
    // tie.
    store.clock().advance(1000);
    return document;
}

} // namespace

class TestBriefDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pastedDocument()
    {
        ManualClock clock(QDateTime::currentDateTimeUtc());
        // Blanks and line breaks at both ends are trimmed; the words between them stay as they
        // are.
        const auto document = BriefDocument::pasted(u"\n  Write 500 words.  \n"_s, clock);
        QCOMPARE(document->role(), BriefRole::prompt);
        QCOMPARE(document->title(), u"Pasted text"_s);
        QCOMPARE(document->text(), u"Write 500 words."_s);
        QVERIFY(!document->sourceFilename() && !document->selectedPages() && !document->extractedChecklist());
    }

    void roleFallsBackToRubric_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<BriefRole>("role");
        QTest::newRow("reference") << u"reference"_s << BriefRole::reference;
        // Matching is by exact letter case, so a capitalised name counts as unknown and falls back
        // to rubric, as the empty string does.
        QTest::newRow("capitalised") << u"Reference"_s << BriefRole::rubric;
        QTest::newRow("empty") << QString() << BriefRole::rubric;
    }

    void roleFallsBackToRubric()
    {
        QFETCH(QString, raw);
        QFETCH(BriefRole, role);
        // No store is needed: the fields of a free-standing document can be set and read, and a
        // new one already holds the fallback role.
        BriefDocument document;
        QCOMPARE(document.roleRaw(), u"rubric"_s);
        document.roleRaw.set(raw);
        QCOMPARE(document.role(), role);
    }

    void checklistAndSelectionReadBack()
    {
        RecordStore store;
        Project *project = store.newProject();
        auto *document = addDocument(store, project, BriefRole::rubric, checklistWithLimit(3000));
        // The form feed separates pages, so three of them make four pages.
        document->text.set(u"one\ftwo\fthree\ffour"_s);
        document->selectedPages.set(u"4, 2"_s);
        document = store.reload<BriefDocument>(document->id());
        QCOMPARE(document->extractedChecklist(), std::optional(checklistWithLimit(3000)));
        QCOMPARE(document->pageCount(), 4);
        QVERIFY(document->hasPageBreaks());
        // The selection "4, 2" comes back in page order: page two, then page four, joined again by
        // a form feed.
        QCOMPARE(document->selectedText(), u"two\ffour"_s);
        // Page 5 is past the last of the four pages. A selection that names no existing page gives
        // the whole text, not an empty one.
        document->selectedPages.set(u"5"_s);
        QCOMPARE(document->selectedText(), document->text());
        document->setExtractedChecklist(std::nullopt);
        QVERIFY(!document->extractedChecklistJSON());
    }

    void mergedChecklistOfAProject()
    {
        RecordStore store;
        Project *project = store.newProject();
        QVERIFY(!BriefDocument::mergedChecklist(*project));
        // A document without a checklist adds nothing, so the project still has no merged
        // checklist.
        addDocument(store, project, BriefRole::prompt, std::nullopt);
        QVERIFY(!BriefDocument::mergedChecklist(*project));

        // Read as a rubric, then given the reference role: it sorts last and
        // gives only its limit, scope and glossary.
        auto *early = addDocument(store, project, BriefRole::rubric, checklistWithLimit(1000));
        addDocument(store, project, BriefRole::rubric, checklistWithLimit(2000));
        auto *broken = addDocument(store, project, BriefRole::prompt, std::nullopt);
        // This text does not decode as a checklist. The merge passes over such a document, and the
        // result still comes from the two rubrics.
        broken->extractedChecklistJSON.set(u"{\"sectionBudgets\":[]}"_s);
        // Of two rubrics the earlier one gives the limit: 1000 wins over 2000.
        QCOMPARE(BriefDocument::mergedChecklist(*project)->wordLimit, std::optional<qint64>(1000));
        early->setRole(BriefRole::reference);

        project = store.reload<Project>(project->id());
        const auto merged = BriefDocument::mergedChecklist(*project);
        QVERIFY(merged);
        // With the first document now a reference, the remaining rubric comes before it and its
        // 2000 replaces the 1000.
        QCOMPARE(merged->wordLimit, std::optional<qint64>(2000));
        QCOMPARE(merged->requirements.size(), size_t(1));
    }

    void reReadingKeepsTheWritersHeadingMatches()
    {
        RecordStore store;
        Project *project = store.newProject();
        BriefChecklist first;
        first.sectionBudgets = {{u"1"_s, u"Intro"_s, std::nullopt, 300, false, std::nullopt, u"Introduction"_s},
                                {u"2"_s, u"Body"_s, std::nullopt, 900, false, std::nullopt, std::nullopt}};
        auto *document = addDocument(store, project, BriefRole::rubric, first);
        BriefChecklist fresh = first;
        // Stands for a second reading of the same brief: it knows nothing of the heading matched
        // earlier, but brings a new maxWords for that section.
        fresh.sectionBudgets.at(0).matchedHeading.reset();
        fresh.sectionBudgets.at(0).maxWords = 350;
        document->replaceExtractedChecklist(fresh);
        document = store.reload<BriefDocument>(document->id());
        const auto stored = document->extractedChecklist();
        // The old match is carried over into the new checklist, while maxWords is taken from the
        // new one. The second section had no match before and gets none.
        QCOMPARE(stored->sectionBudgets.at(0).matchedHeading, std::optional(u"Introduction"_s));
        QCOMPARE(stored->sectionBudgets.at(0).maxWords, std::optional<qint64>(350));
        QVERIFY(!stored->sectionBudgets.at(1).matchedHeading);

        // An undecodable checklist is kept aside before it is replaced.
        document->extractedChecklistJSON.set(u"{broken"_s);
        document->replaceExtractedChecklist(fresh);
        // Nothing could be read from the broken text, so there is no match to carry over and the
        // new checklist is stored exactly as given.
        QCOMPARE(document->extractedChecklist(), std::optional(fresh));
        // The folder lies next to the store file.
        const QDir kept(QFileInfo(store.path()).dir().filePath(u"Undecodable"_s));
        QVERIFY(!kept.entryList(QDir::Files).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBriefDocuments)
#include "tst_brief_documents.moc"
