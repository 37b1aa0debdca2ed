// The working notes of the Concept view model: order, coverage, filter,
// pinning, the manual note and the mentor's extraction.

#include "ConceptFixture.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

// The tests reach the notes in two ways: they put them into the piece and load the model, or they
// use the model's own actions and read back the list, the coverage and the filter. Actions such as
// pinning, saving and extracting have to refresh the model themselves, since no load follows them
// here. The mentor's extraction is answered by the fixture's notes double, when the test says so.
class TestNotes : public QObject {
    Q_OBJECT

private slots:
    // A new fixture for each test, so the counts of notes and started calls begin at zero.
    void init() { f = std::make_unique<ConceptFixture>(); }
    void cleanup() { f.reset(); }

    void notesAreOrderedPinnedThenSurpriseThenNewest()
    {
        Project *piece = f->activePiece();
        // The two plain notes share the score 0.5 and differ only in their time, so their order
        // shows the last rule, newest first.
        f->clock().set(ConceptFixture::at(1, 1));
        f->note(piece, QStringLiteral("old plain"), std::nullopt, false, 0.5);
        f->clock().set(ConceptFixture::at(1, 2));
        f->note(piece, QStringLiteral("new plain"), std::nullopt, false, 0.5);
        // Pinned but without a score: it ranks below the pinned 0.2, so a missing score counts for
        // less than a low one, yet it still stands above the unpinned 0.9.
        f->note(piece, QStringLiteral("pinned none"), std::nullopt, true);
        f->note(piece, QStringLiteral("pinned 0.2"), std::nullopt, true, 0.2);
        f->note(piece, QStringLiteral("plain 0.9"), CoverageDimension::voice, false, 0.9);
        auto model = f->makeViewModel();
        model->loadFromProject(*piece);
        QStringList texts;
        for (const WorkingNote *note : model->workingNotes())
            texts.append(note->text());
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("pinned 0.2"), QStringLiteral("pinned none"), QStringLiteral("plain 0.9"),
                              QStringLiteral("new plain"), QStringLiteral("old plain")}));
        // Just one of the five notes has a dimension; the others add nothing to the coverage.
        QCOMPARE(model->coverageMap().covered, (std::set{CoverageDimension::voice}));

        // Unpinning sends a note below every pinned one.
        model->togglePinned(*model->workingNotes().front());
        QCOMPARE(model->workingNotes().front()->text(), QStringLiteral("pinned none"));
        // The unpinned note keeps its score of 0.2 and now competes with the plain ones, where 0.9
        // comes first.
        QCOMPARE(model->workingNotes().at(1)->text(), QStringLiteral("plain 0.9"));
    }

    void pinningAndTheManualNote()
    {
        Project *piece = f->activePiece();
        auto model = f->makeViewModel();
        model->loadFromProject(*piece);
        // A passage of nothing but white space is dropped without a note.
        model->pinPassage(QStringLiteral(" \n "), std::nullopt, std::nullopt);
        QVERIFY(model->workingNotes().isEmpty());
        const QUuid source = QUuid::createUuid();
        // The white space at both ends is cut before storing, and the id of the turn the passage
        // came from is kept with the note.
        model->pinPassage(QStringLiteral("  the rope burn\n"), source, std::nullopt);
        QCOMPARE(model->workingNotes().size(), 1);
        const WorkingNote *pinned = model->workingNotes().front();
        QCOMPARE(pinned->text(), QStringLiteral("the rope burn"));
        QCOMPARE(pinned->kindRaw(), QStringLiteral("writerPinned"));
        QVERIFY(pinned->pinned());
        QCOMPARE(pinned->sourceTurnID(), source);

        model->setShowManualNoteEditor(true);
        // Nothing has been typed yet, so no note is stored and the editor stays open. The count of
        // 2 further down confirms it: the pinned passage and the one real manual note.
        model->saveManualNote();
        QVERIFY(model->showManualNoteEditor());
        model->setManualNoteDraft(QStringLiteral(" He never said sorry "));
        model->setManualNoteDimension(CoverageDimension::tension);
        // A save that succeeds closes the editor and clears both the text and the dimension, so
        // the next note starts blank.
        model->saveManualNote();
        QVERIFY(!model->showManualNoteEditor());
        QCOMPARE(model->manualNoteDraft(), QString());
        QCOMPARE(model->manualNoteDimension(), std::nullopt);
        QCOMPARE(model->workingNotes().size(), 2);
        QCOMPARE(model->coverageMap().covered, (std::set{CoverageDimension::tension}));

        model->toggleFilter(CoverageDimension::tension);
        QCOMPARE(model->filteredNotes().size(), 1);
        // A second dimension replaces the first instead of joining it: no note is about voice, so
        // the list is empty although the tension note exists. Toggling voice again removes the
        // filter and brings back both notes, not the tension filter.
        model->toggleFilter(CoverageDimension::voice);
        QVERIFY(model->filteredNotes().isEmpty());
        model->toggleFilter(CoverageDimension::voice);
        QCOMPARE(model->filteredNotes().size(), 2);
    }

    void extractionStoresTheMentorsNotes()
    {
        Project *piece = f->activePiece();
        f->note(piece, QStringLiteral("covered"), CoverageDimension::argument);
        InterviewTurn *question = f->turn(piece, InterviewSpeaker::mentor, QStringLiteral("Q"), 0, f->activePromptID());
        // The fragments sit on the mentor's turn, and the request has to collect them from there.
        question->setElevatedFragmentsRaw(QStringList{QStringLiteral("the boat")});
        f->turn(piece, InterviewSpeaker::writer, QStringLiteral("A"), 1, f->activePromptID());
        auto model = f->makeViewModel();
        model->loadFromProject(*piece);

        model->extractFromConversation();
        // The second call must be ignored while the first is running, so just one request is
        // started.
        model->extractFromConversation();
        QCOMPARE(f->notes->call.started(), 1);
        QVERIFY(model->notesExtracting());
        const WorkingNotesExtracting::Request &request = f->notes->requests.front();
        QCOMPARE(request.turns.size(), std::size_t(2));
        QCOMPARE(request.elevatedFragments, QStringList{QStringLiteral("the boat")});
        // The note on argument takes that dimension off the list, which leaves five open ones for
        // the mentor to look for, tension first.
        QCOMPARE(request.openDimensions.front(), CoverageDimension::tension);
        QCOMPARE(request.openDimensions.size(), std::size_t(5));

        // A failure ends the extraction and shows the error in the writer's wording. It also frees
        // the model for another try, which the next extraction relies on.
        f->notes->call.fail(LLMError::rateLimited(QStringLiteral("slow down")));
        QTRY_VERIFY(!model->notesExtracting());
        QCOMPARE(model->notesError(), userMessageForLLMError(LLMError::rateLimited(QStringLiteral("slow down"))));

        model->extractFromConversation();
        // The second note has neither dimension, source nor score, and is stored all the same.
        // With the note made at the start that gives 3, and success clears the earlier error.
        f->notes->call.succeed({{QStringLiteral("The rope"), CoverageDimension::voice, question->id(), 0.8},
                                {QStringLiteral("No dimension"), std::nullopt, std::nullopt, std::nullopt}});
        QTRY_VERIFY(!model->notesExtracting());
        QCOMPARE(model->notesError(), std::nullopt);
        QCOMPARE(model->workingNotes().size(), 3);
        QCOMPARE(model->workingNotes().front()->text(), QStringLiteral("The rope"));
        QCOMPARE(model->workingNotes().front()->kindRaw(), QStringLiteral("mentorExtracted"));
        QCOMPARE(model->workingNotes().front()->sourceTurnID(), question->id());
        QCOMPARE(model->coverageMap().covered, (std::set{CoverageDimension::argument, CoverageDimension::voice}));
        // The writer's extraction leaves the automatic one its chance.
        QVERIFY(!model->didGateExtract());
    }

    void anExtractionWithoutTurnsDoesNothing()
    {
        f->activePiece();
        auto model = f->makeViewModel();
        // With no turns to send, the call returns without a request. The running flag must stay
        // off too, as no answer would ever come to clear it.
        model->extractFromConversation();
        QCOMPARE(f->notes->call.started(), 0);
        QVERIFY(!model->notesExtracting());
    }

private:
    std::unique_ptr<ConceptFixture> f;
};

QTEST_GUILESS_MAIN(TestNotes)
#include "tst_notes.moc"
