// The writer's whole road through the application, driven through its
// widgets: from a line on the desk through Concept, Assembly, Composition and
// Critique to a final version exported to Word and backed up, against the
// fake Messages API server, with the outcomes read from the store reopened
// from disk, the backup folder and the exported file.

#include "FakeClaude.h"
#include "RoadFixture.h"
#include "WorkspaceFixture.h"
#include "app/BackupFolder.h"
#include "app/ScrivetStore.h"
#include "assembly/AssemblyView.h"
#include "assembly/core/AssemblyViewModel.h"
#include "composition/CompositionView.h"
#include "composition/core/CompositionViewModel.h"
#include "concept/ConceptComposer.h"
#include "concept/ConceptView.h"
#include "concept/PinnableText.h"
#include "concept/core/ConceptViewModel.h"
#include "core/Text.h"
#include "critique/CritiqueView.h"
#include "critique/core/CritiqueViewModel.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"
#include "store/Context.h"
#include "word/reader/DocxReader.h"
#include "workspace/WorkspaceVoice.h"

#include <QPlainTextEdit>

#include <QDirIterator>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// One answer of the road's model calls: the phrase of the request it goes
// to, its text in the parts it streams in, and how many times it is given.
struct Answer {
    QString phrase;
    // For a streamed answer each part becomes one text delta, so the places where the parts are
    // split decide what the application has parsed so far. For any other answer the parts are
    // joined into one text.
    QStringList parts;
    // The default lets an answer serve every matching call. The mentor's turns in the Concept room
    // set this to 1 instead, so that three answers with the same phrase follow one another.
    int times = FakeMessagesServer::always;
    // Has to match how the application makes the call: with this set the server sends an event
    // stream and the tool prints stream events, otherwise both give the text whole.
    bool streamed = false;
};

// What the application asks along the road, each answered by a phrase of its
// system prompt or last message, whatever the order the calls arrive in.
QList<Answer> roadAnswers()
{
    // Later checks lean on these texts. The extractor's two fragments are the two notes the walk
    // waits for, the reader's two findings are the two counted in the view and again in the store,
    // and the studentApplication type goes with the "Head to Assembly" label. A change here needs
    // the matching change there.
    QList<Answer> answers{
        {QStringLiteral("You are the writer's mentor at the door."),
         {QStringLiteral("<classification>\n<form>essay</form>\n<prompt_anchor>marine biology</prompt_anchor>\n"
                         "<writing_type>studentApplication</writing_type>\n<mode>narrative</mode>\n"
                         "<door_hypothesis>false</door_hypothesis>\n</classification>\n"),
          QStringLiteral("<opener>You said “marine biology.” Where did the sea first ask you a question?</opener>")},
         FakeMessagesServer::always,
         true},
        {QStringLiteral("You are the per-turn quality layer"),
         {QStringLiteral(R"({"routing": {"type": "probe", "beatID": "texture"}, "satisfiedBeats": [],
                             "beatSatisfactionUpdates": {}, "contradictions": [], "confidenceLevel": 0.8,
                             "materialShape": ["scene-driven"]})")}},
        {QStringLiteral("You extract a structured harvest from a completed Discovery conversation."),
         {QStringLiteral(R"({"anchorScene": "The tide pools", "sceneShape": "recurring",
                             "sensoryDetails": ["cold water"], "behavioralDetails": ["counting anemones"],
                             "cognitiveDetails": null, "internalStakes": "wanting to know why",
                             "externalStakes": "the pools emptying", "resonancePoint": "",
                             "objective": "Show why the question of the empty pools became mine",
                             "narrativeSummary": "Summers counting anemones until the numbers fell",
                             "ruledOutDirections": []})")}},
        {QStringLiteral("You are the mentor's extractor."),
         {QStringLiteral("<fragment dimension=\"voice\" surprise=\"0.8\">wrote the numbers in a notebook</fragment>\n"
                         "<fragment dimension=\"tension\">the year the numbers dropped</fragment>")}},
        {QStringLiteral("You are the mentor's scaffolding architect."),
         {QStringLiteral(
             "<block kind=\"prompt\" header=\"Opening\">Start at the tide pools: what did you count, and why?</block>\n"
             "<block kind=\"writeHere\" hint=\"Describe one summer morning at the pools.\"></block>\n"
             "<block kind=\"prompt\" header=\"The turn\">Now the year the numbers fell.</block>\n"
             "<block kind=\"writeHere\" hint=\"What did you want to know?\"></block>")}},
        {QStringLiteral("You are a thoughtful, perspective-taking reader."),
         {QStringLiteral("<readiness>close: nearly there</readiness>\n<central_argument>The pools made the "
                         "question.</central_argument>\n<opening_hook>It opens kneeling.</opening_hook>\n<findings>\n"),
          QStringLiteral("<finding category=\"structural\" paragraph=\"0\" quote=\"counted forty anemones\" "
                         "confidence=\"72\"><summary>The count comes before the why.</summary><reader_impact>"
                         "The reader waits.</reader_impact><recommendation>Say why sooner.</recommendation>"
                         "</finding>\n"),
          QStringLiteral("<finding category=\"tonal\" paragraph=\"1\"><summary>The ending rushes.</summary>"
                         "<reader_impact>It feels abrupt.</reader_impact><recommendation>Slow down."
                         "</recommendation></finding>\n</findings>\n"),
          QStringLiteral("<full_critique>Dear writer, this is close.</full_critique>")},
         FakeMessagesServer::always,
         true},
        {QStringLiteral("You are the reader behind Voice Lab"),
         {QStringLiteral(R"({"notes": ["Plain and close."], "axes": []})")}},
    };
    // The walk compares the mentor's turn in the margin with both parts joined and the reply tags
    // removed, so the split in mid-sentence also checks that the deltas are put together without a
    // gap or a lost space.
    answers.append({QStringLiteral("You are the writer's mentor in advisor mode."),
                    {QStringLiteral("<reply>Say what the counting taught you, "),
                     QStringLiteral("then let the question stand.</reply>")},
                    FakeMessagesServer::always,
                    true});
    // The mentor's three turns, in the order the writer earns them.
    const auto mentor = [&answers](const QString &followUp, const QString &level) {
        // All three turns share this phrase and are given once each, so they are told apart only
        // by the order in which they are added. The two-argument arg() fills both places in a
        // single pass, so a question containing a percent sign and a digit would not be filled in
        // again.
        answers.append({QStringLiteral("You are the mentor in the Concept room"),
                        {QStringLiteral("<follow_up>%1</follow_up>\n<sufficiency level=\"%2\">ok</sufficiency>\n"
                                        "<current_beat>texture</current_beat>\n<elevated>the tide pools</elevated>\n")
                             .arg(followUp, level)},
                        1,
                        true});
    };
    // One turn for each of the three answers the writer types. The level climbs from insufficient
    // through growing to sufficient, and the walk moves on to the next room only after the third.
    mentor(QStringLiteral("What did you count there?"), QStringLiteral("insufficient"));
    mentor(QStringLiteral("What changed the year you noticed?"), QStringLiteral("growing"));
    // The pinning step finds the mentor's last turn by the opening words "Is that the question",
    // so this sentence cannot be reworded alone.
    mentor(QStringLiteral("Is that the question you want to spend years on?"), QStringLiteral("sufficient"));
    return answers;
}

// The answers as the fake server gives them.
void scriptTheServer(FakeMessagesServer &server, const QList<Answer> &answers)
{
    // Registers the answers in list order, which the three mentor turns with their common phrase
    // depend on.
    for (const Answer &answer : answers) {
        // A call that does not stream gets a single message holding all the parts joined.
        if (!answer.streamed) {
            server.answerWhen(answer.phrase, ScriptedReply::message(answer.parts.join(QString())), answer.times);
            continue;
        }
        // A stream is framed by a start event, a closing delta with the stop reason, and a stop
        // event, with one text delta for each part in between. The reader's answer has four parts,
        // so it goes out as 1 + 4 + 2 = 7 events.
        QList<QByteArray> pieces{StreamEvents::messageStart(QStringLiteral("claude-opus-4-7"))};
        for (const QString &part : answer.parts)
            pieces << StreamEvents::textDelta(part);
        pieces << StreamEvents::messageDelta(QStringLiteral("end_turn"), 40) << StreamEvents::messageStop();
        server.answerWhen(answer.phrase, ScriptedReply::eventStream(pieces, 10), answer.times);
    }
}

// The compact form puts no line breaks between the members, and JSON escapes those inside strings,
// so each object takes exactly one line even when its text spans several. The tool's output can
// then be read line by line.
QByteArray jsonLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// The answers as the fake `claude` tool prints them: the text's parts as
// stream events, then the result.
void scriptTheTool(FakeClaude &tool, const QList<Answer> &answers)
{
    // Writes the same answers as scriptTheServer, so both routes walk the road on identical texts
    // and the checks along the way need not know which route is in use.
    for (const Answer &answer : answers) {
        // The server and the tool each have their own constant for an answer without a limit, so
        // the one is translated into the other here. A plain count such as the mentor's 1 passes
        // through unchanged.
        tool.whenInputContains(answer.phrase.toUtf8(),
                               answer.times == FakeMessagesServer::always ? FakeClaude::always : answer.times);
        // A streamed call reads stream events, any other the result alone.
        QByteArray output;
        // For an answer that is not streamed the loop runs over an empty list, which leaves the
        // result line as the only output.
        for (const QString &part : answer.streamed ? answer.parts : QStringList()) {
            output +=
                jsonLine(QJsonObject{{QStringLiteral("type"), QStringLiteral("stream_event")},
                                     {QStringLiteral("event"),
                                      QJsonObject{{QStringLiteral("type"), QStringLiteral("content_block_delta")},
                                                  {QStringLiteral("index"), 0},
                                                  {QStringLiteral("delta"),
                                                   QJsonObject{{QStringLiteral("type"), QStringLiteral("text_delta")},
                                                               {QStringLiteral("text"), part}}}}}});
        }
        // The result repeats the complete text even after a streamed answer. The reader's answer
        // therefore prints five lines, four deltas and one result, while the harvest prints one.
        output += jsonLine(
            QJsonObject{{QStringLiteral("type"), QStringLiteral("result")},
                        {QStringLiteral("subtype"), QStringLiteral("success")},
                        {QStringLiteral("is_error"), false},
                        {QStringLiteral("result"), answer.parts.join(QString())},
                        {QStringLiteral("session_id"), QStringLiteral("road")},
                        {QStringLiteral("usage"),
                         QJsonObject{{QStringLiteral("input_tokens"), 10}, {QStringLiteral("output_tokens"), 40}}}});
        // The output goes to the run named by the phrase above, so the phrase has to be set before
        // it.
        tool.print(output).exitWith(0);
    }
    // Input that holds none of the phrases ends in an error and exit code 1, so a call without a
    // script shows up as a failed run and not as an empty answer.
    tool.otherwise().printError("no script for this run\n").exitWith(1);
}

// Picks an entry of the draft's actions menu, as the writer does from the
// header's "…" button.
bool chooseDraftAction(RoadFixture &road, const QString &title)
{
    // Returns false when the button or the menu does not appear, and also when the entry is absent
    // or disabled, so a caller can wrap the whole choice in one QVERIFY.
    if (!road.click(QStringLiteral("draftActionsMenu")))
        return false;
    auto *menu = road.await<QMenu>(QStringLiteral("draftActions"));
    if (!menu)
        return false;
    // The entry is matched by its visible title and must be enabled. It is then chosen with the
    // Return key, which makes the menu itself trigger the action and close, as it would for a
    // writer at the keyboard.
    for (QAction *action : menu->actions()) {
        if (action->text() == title && action->isEnabled()) {
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            // The window takes the keys back once the menu has closed.
            road.window().activateWindow();
            // The result also depends on the window becoming active again, because the steps that
            // follow set the focus in the editor and type there.
            return QTest::qWaitForWindowActive(&road.window());
        }
    }
    // Nothing matched, so the menu is closed before the failure is reported. An open popup would
    // go on taking the input meant for the window.
    menu->close();
    return false;
}

} // namespace

// Drives the application once along each route and once through the composing margin, then has two
// other programs read the Word file. Qt Test runs the slots in the order they are declared, on one
// object, so the road through the API has to stay ahead of the readers: it leaves the exported
// copy and the final paragraphs in the members they use. The private helpers hold the walk common
// to both routes and the check of the reopened store.
class TestRoad : public QObject {
    Q_OBJECT

    // The road's exported Word file and its final paragraphs, for the
    // outside readers.
    QTemporaryDir m_kept;
    // Filled only once the export has been compared with the stored final text and copied, so the
    // outside readers are measured against paragraphs already known to match the store.
    QStringList m_finalParagraphs;

    // The base name matters beyond this function: LibreOffice names its output after the input, so
    // road.docx is looked for as road.txt.
    QString exportedCopy() const { return m_kept.filePath(QStringLiteral("road.docx")); }

    void requireTheExport()
    {
        if (!QFileInfo::exists(exportedCopy()))
            QSKIP("the road did not reach its export");
    }

    // Whether each final paragraph stands in `text`, as a line of its own.
    void checkParagraphsIn(const QString &text)
    {
        // Lines are trimmed and blank ones dropped, since each program spaces its text output in
        // its own way. The parameter does not get in the way of the text namespace, because a name
        // in front of :: is looked up only among namespaces and types.
        QStringList lines;
        for (const QString &line : text.split(u'\n'))
            if (!text::trimmed(line).isEmpty())
                lines << text::trimmed(line);
        // A paragraph must equal a whole line, so one that was split, or joined to its neighbour,
        // fails. Extra lines and a different order are let through here; the exact comparison is
        // made on the road through the API.
        for (const QString &paragraph : m_finalParagraphs)
            QVERIFY2(lines.contains(paragraph), qPrintable(paragraph + QStringLiteral(" in:\n") + text));
    }

    // What the road left in the store, reopened from its file: the piece with
    // its prompt, interview, harvest, notes, blocks, each version with its
    // trigger, the reading with its findings and the final version, whose
    // text goes to `finalText`.
    void checkTheStore(const QString &path, const QString &backups, QString &finalText)
    {
        // The result owns the context and the context's objects are used through plain pointers
        // below, so it has to live to the end of the function. This is why the final text goes out
        // as a copied string and not as a pointer to the draft.
        ScrivetStore::OpenResult opened = ScrivetStore::open(path, backups);
        // get_if gives null when the result holds something other than a context, which turns a
        // store that failed to open into a failed check.
        auto *context = std::get_if<std::unique_ptr<store::Context>>(&opened);
        QVERIFY2(context, "the store did not open");
        const QList<Project *> pieces = (*context)->fetch<Project>();
        QCOMPARE(pieces.size(), 1);
        const Project &piece = *pieces.first();
        QCOMPARE(piece.seedText(), QStringLiteral("Why I want to study marine biology"));
        QCOMPARE(piece.prompts().size(), 1);
        // The mentor's opening turn and then an answer and a follow-up for each of the three
        // answers: 1 + 3 × 2 = 7.
        QCOMPARE(piece.interviewTurns().size(), 7);
        QCOMPARE(piece.discoveryHarvests().size(), 1);
        // The extractor leaves notes too, so the list being filled proves nothing about the pin.
        // The check looks for the kind that marks a note the writer pinned.
        const QList<WorkingNote *> notes = piece.workingNotes();
        QVERIFY2(std::any_of(notes.cbegin(), notes.cend(),
                             [](const WorkingNote *note) { return note->kind() == WorkingNote::Kind::writerPinned; }),
                 "the pinned note");
        // The sentence typed in Assembly has to remain in its block as well as travel on into the
        // draft.
        const QList<AssemblyBlock *> blocks = piece.assemblyBlocks();
        QVERIFY2(std::any_of(blocks.cbegin(), blocks.cend(),
                             [](const AssemblyBlock *block) {
                                 return block->content().contains(QStringLiteral("counted forty anemones"));
                             }),
                 "the written block");
        QList<MintTrigger> triggers;
        const Draft *final = nullptr;
        // The trigger is optional, so drafts without one are passed over here and do not count as
        // an error. Should several drafts be finalized, the last one visited is kept.
        for (const Draft *draft : piece.drafts()) {
            if (const std::optional<MintTrigger> trigger = draft->mintTrigger())
                triggers << *trigger;
            if (draft->finalizedAt())
                final = draft;
        }
        QVERIFY2(triggers.contains(MintTrigger::saveAsVersion), "the saved version");
        QVERIFY2(triggers.contains(MintTrigger::markedFinal), "the version marked final");
        QVERIFY2(final, "a final version");
        const QList<CritiqueResult *> readings = (*context)->fetch<CritiqueResult>();
        // The road sends the piece to Critique once and the scripted reading holds two findings,
        // so more of either would mean a reading or a finding stored twice.
        QCOMPARE(readings.size(), 1);
        QCOMPARE(readings.first()->findings().size(), 2);
        // The reading must lead back through its draft to the piece fetched above. The comparison
        // is by address, so it relies on the context giving the same object for the same piece.
        QVERIFY(readings.first()->draft() && readings.first()->draft()->project() == &piece);
        // This sentence is typed only after the critique, so finding it shows that the final
        // version was taken from the revised text and not from the saved version that was read.
        QVERIFY2(final->body().contains(QStringLiteral("The pool still asks.")), qPrintable(final->body()));
        finalText = final->body();
    }

    // Decides which half of the picker is clicked and whether the first scaffold build is expected
    // to fail.
    enum class Route { commandLine, api };

    // Steps 1 to 4 of the road, up to the piece marked final: the desk, the
    // interview, the scaffold, the draft with its saved version, the reading
    // and the revision.
    void walkToTheFinalVersion(RoadFixture &road, Route route)
    {
        // QVERIFY returns only from this function when it fails, so each caller has to ask
        // currentTestFailed() before it goes on. It also expects the answers to have been scripted
        // beforehand, as the first call goes out during the interview.
        QVERIFY(road.open());
        // The route is chosen in Settings.
        road.windows->openSettings();
        auto *picker = road.await(QStringLiteral("routePicker"));
        QVERIFY(picker);
        // The picker is one widget with the command line in its left half and the API in its
        // right, so the click aims at the middle of a half. With a width of 200 that is x = 50 or
        // x = 150.
        QTest::mouseClick(
            picker, Qt::LeftButton, {},
            QPoint(route == Route::api ? picker->width() * 3 / 4 : picker->width() / 4, picker->height() / 2));
        // Read back from the preferences at once: a click that missed would otherwise send the
        // whole road over the wrong route and fail much later, far from the cause.
        QCOMPARE(currentLLMTransport(road.app->preferences()),
                 route == Route::api ? LLMTransport::api : LLMTransport::claudeCLI);
        road.windows->settingsWindow().close();
        // A first launch opens on the Voice Lab's welcome; the writer leaves
        // it for later.
        QVERIFY(road.click(QStringLiteral("skipOnboarding")));
        // 1. The desk: the backup's setup sheet gets its folder.
        QVERIFY(road.click(QStringLiteral("chooseFolder")));
        // One click may ask for a folder only once. The sheet then goes away in its own time,
        // which is why the next line waits for it.
        QCOMPARE(road.backupPrompts, 1);
        QTRY_VERIFY(!road.windows->backupSetupSheet());
        auto *field = road.await<QLineEdit>(QStringLiteral("deskField"));
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("Why I want to study marine biology"));
        QTest::keyClick(field, Qt::Key_Return);
        auto *conceptRoom = road.room<ConceptView>();
        QVERIFY(conceptRoom);
        ConceptViewModel *interview = conceptRoom->viewModel();
        QVERIFY(interview);
        // The waits along the road end after ten seconds and print the requests the fake server
        // could not answer, so a changed system prompt shows up as the phrase that no longer
        // matches.
        QVERIFY2(QTest::qWaitFor([&] { return interview->turnState() == ConceptViewModel::TurnState::awaitingWriter; },
                                 10000),
                 qPrintable(road.server.unansweredSummary()));
        // Only the mentor's opener is there at this point, which gives the count that the loop
        // below builds on.
        QCOMPARE(interview->visibleTurns().size(), 1);

        const QStringList answers{
            QStringLiteral("The tide pools behind my grandmother's house."),
            QStringLiteral("I counted anemones every summer and wrote the numbers in a notebook."),
            QStringLiteral("The year the numbers dropped I wanted to know why."),
        };
        for (const QString &answer : answers) {
            // Taken before the answer is typed, since the wait below measures growth from here.
            // The first answer starts from 1 and waits for 3.
            const qsizetype before = interview->visibleTurns().size();
            auto *composer = road.await<ConceptComposer>(QStringLiteral("conceptComposer"));
            QVERIFY(composer && composer->isEnabled());
            composer->setFocus();
            QTest::keyClicks(composer, answer);
            QTest::keyClick(composer, Qt::Key_Return);
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             // Both conditions are needed. The state is already awaitingWriter
                             // before the answer is sent, and the count says nothing of whether
                             // the mentor's turn has finished.
                             return interview->visibleTurns().size() == before + 2 &&
                                 interview->turnState() == ConceptViewModel::TurnState::awaitingWriter;
                         },
                         10000),
                     qPrintable(road.server.unansweredSummary()));
        }
        // Two notes come from the extractor's two fragments. Waiting for the extraction to end
        // also keeps a late note from upsetting the count taken before the pin.
        QVERIFY2(QTest::qWaitFor([&] { return interview->workingNotes().size() >= 2 && !interview->notesExtracting(); },
                                 10000),
                 qPrintable(road.server.unansweredSummary()));
        // Pin a passage of the mentor's last turn to the working notes.
        const QList<PinnableText *> texts = conceptRoom->findChildren<PinnableText *>();
        QVERIFY(!texts.isEmpty());
        PinnableText *mentorText = nullptr;
        for (PinnableText *text : texts)
            if (text->toPlainText().startsWith(QStringLiteral("Is that the question")))
                mentorText = text;
        QVERIFY(mentorText);
        mentorText->setFocus();
        // Selects the whole turn, so that the context menu has a passage to pin.
        QTest::keyClick(mentorText, Qt::Key_A, Qt::ControlModifier);
        // The menu is held by a QPointer because triggering an entry may lead to its deletion. The
        // pointer is then null and the delete below does nothing; otherwise the delete frees the
        // menu.
        QPointer<QMenu> menu = mentorText->makeContextMenu(QPoint(4, 4));
        auto *pin = menu->findChild<QAction *>(QStringLiteral("pinToWorkingNotes"));
        QVERIFY(pin);
        const qsizetype notes = interview->workingNotes().size();
        pin->trigger();
        delete menu;
        QTRY_COMPARE(interview->workingNotes().size(), notes + 1);
        // Move on: this piece is built in Assembly.
        auto *headTo = road.await<QAbstractButton>(QStringLiteral("headToNextRoom"));
        QVERIFY(headTo);
        // Checked before the click, so that a piece led to another room fails here with the label
        // in the message and not later, on a room that never appears.
        QCOMPARE(headTo->text(), QStringLiteral("Head to Assembly"));
        QTest::mouseClick(headTo, Qt::LeftButton);
        auto *assembly = road.room<AssemblyView>();
        QVERIFY(assembly);

        // 2. Assembly: the scaffold arrives; the writer writes in one block
        // and switches the scaffolding off.
        QVERIFY2(QTest::qWaitFor([&] { return assembly->viewModel() && !assembly->viewModel()->isBuilding(); }, 10000),
                 qPrintable(road.server.unansweredSummary()));
        // Only the test for the API scripts a server error ahead of the scaffold's answer. On the
        // command line the first build already succeeds, so the same steps would find no message
        // and no button to try again.
        if (route == Route::api) {
            // The server failed the first build: the room says so in its
            // sentence, and the writer tries again.
            QCOMPARE(assembly->viewModel()->phase().kind, AssemblyViewModel::Phase::Kind::failed);
            auto *sentence = road.await<QLabel>(QStringLiteral("tryAgainMessage"));
            QVERIFY(sentence);
            QVERIFY(!sentence->text().isEmpty());
            // The sentence on screen must be the one the view model holds, so that the view and
            // its state cannot tell the writer different things.
            QCOMPARE(sentence->text(), assembly->viewModel()->phase().message);
            QVERIFY(road.click(QStringLiteral("tryAgain")));
            QVERIFY2(QTest::qWaitFor([&] { return !assembly->viewModel()->isBuilding(); }, 10000),
                     qPrintable(road.server.unansweredSummary()));
        }
        // Both routes meet again here, the one after a second build and the other after its first.
        QCOMPARE(assembly->viewModel()->phase(), AssemblyViewModel::Phase::ready());
        auto *block = road.await<QPlainTextEdit>(QStringLiteral("writeHereEditor"));
        QVERIFY(block);
        block->setFocus();
        QTest::keyClicks(block, QStringLiteral("Every July I knelt at the same pool and counted forty anemones."));
        // Switching the scaffolding off is what leads to Composition here, with no separate button
        // to move on; the room is awaited directly afterwards.
        QVERIFY(road.click(QStringLiteral("scaffoldingToggle")));
        auto *composition = road.room<CompositionView>();
        QVERIFY(composition);

        // 3. Composition: the scaffold's writing is the first draft; the
        // writer adds a paragraph and saves a version.
        QTRY_VERIFY(composition->viewModel() &&
                    composition->viewModel()->editorBuffer().contains(QStringLiteral("counted forty anemones")));
        auto *editor = road.await(QStringLiteral("compositionEditor"));
        QVERIFY(editor);
        editor->setFocus();
        // Goes to the very end of the text and adds two line breaks. The blank line between them
        // is what makes the typed sentence a paragraph of its own.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClicks(editor, QStringLiteral("The year the pool held nine, I started asking why."));
        // The version is saved from the buffer, so the typed text has to arrive there before the
        // menu is opened.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return composition->viewModel() &&
                             composition->viewModel()->editorBuffer().contains(QStringLiteral("held nine"));
                     },
                     10000),
                 qPrintable(road.server.unansweredSummary()));
        editor->setFocus();
        QVERIFY(chooseDraftAction(road, QStringLiteral("Save as version")));
        // The saved version gets its number some time after the menu entry is chosen, hence the
        // wait. checkTheStore later looks for this version by its saveAsVersion trigger.
        QTRY_VERIFY(composition->viewModel()->currentDraftVersion().has_value());
        // Ctrl+/ asks the mentor in the margin; the reply streams in. (A
        // student's piece is offered no revision.)
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QWidget *message = nullptr;
        // The field is looked up anew on each try, because it may not be visible yet when the key
        // is pressed. The focus is part of the condition, as the shortcut has to put the writer
        // straight into the field.
        QTRY_VERIFY((message = road.visible(QStringLiteral("conversationMessageField"))) && message->hasFocus());
        QTest::keyClicks(message, QStringLiteral("Does the second paragraph earn its place?"));
        QTest::keyClick(message, Qt::Key_Return);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto turns = composition->viewModel()->conversationTurns();
                         // The question and the reply make two turns. Comparing the complete text
                         // makes the wait last until the second part has streamed in, as the turn
                         // may be there before its text is whole.
                         return turns.size() == 2 &&
                             turns.last()->text() ==
                             QStringLiteral("Say what the counting taught you, then let the question stand.");
                     },
                     10000),
                 qPrintable(road.server.unansweredSummary()));
        // The view model can be ahead of the margin, so the two turns are also counted as widgets
        // in the window.
        QTRY_COMPARE(road.window().findChildren<QWidget *>(QStringLiteral("compositionTurnView")).size(), 2);

        // 4. Critique: the reading streams in and completes.
        auto *send = road.await<QAbstractButton>(QStringLiteral("sendToCritique"));
        QVERIFY(send);
        // The button may stay disabled for a while after the last change. Its tooltip is added to
        // the failure message in case it explains why.
        QVERIFY2(QTest::qWaitFor([&] { return send->isEnabled(); }, 10000),
                 qPrintable(send->toolTip() + QStringLiteral("\n") + road.server.unansweredSummary()));
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(road.content().screen(), ContentScreen::critique);
        auto *critique = qobject_cast<CritiqueView *>(road.content().currentScreen());
        QVERIFY(critique);
        QTRY_VERIFY(critique->viewModel());
        CritiqueViewModel *reading = critique->viewModel();
        // A spy counts only what is emitted after it is made, so it is set up as soon as the view
        // model exists and before the wait lets further events of the stream through.
        QSignalSpy findings(reading, &CritiqueViewModel::findingAppended);
        // Not being busy could also be true before the reading has begun, and two findings can be
        // there while the text after them is still streaming. Together the conditions mark a
        // completed reading.
        QVERIFY2(QTest::qWaitFor([&] { return findings.size() >= 2 && !reading->isBusy(); }, 15000),
                 qPrintable(road.server.unansweredSummary()));
        QVERIFY(road.await(QStringLiteral("critique-finding-1")));

        // Back to Composition from the reading; the writer revises a
        // paragraph and marks the piece final.
        if (!road.visible(QStringLiteral("critique-start-revising")))
            QVERIFY(road.click(QStringLiteral("critique-keep-revising")));
        else
            QVERIFY(road.click(QStringLiteral("critique-start-revising")));
        // The road has been to Critique and back, so the room and its editor are looked up again
        // and the earlier pointers are not relied on.
        composition = road.room<CompositionView>();
        QVERIFY(composition);
        QTRY_COMPARE(road.content().screen(), ContentScreen::workshop);
        editor = road.await(QStringLiteral("compositionEditor"));
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        // The leading space continues the last paragraph instead of opening a new one, giving "…
        // asking why. The pool still asks." in a single line.
        QTest::keyClicks(editor, QStringLiteral(" The pool still asks."));
        // The final version has to contain this sentence, so the button is pressed only once the
        // buffer has it.
        QTRY_VERIFY(composition->viewModel()->editorBuffer().contains(QStringLiteral("The pool still asks.")));
        QVERIFY(road.click(QStringLiteral("makeItFinal")));
    }

private Q_SLOTS:
    // Runs before every test. In test mode QStandardPaths points to separate locations, which
    // keeps the roads away from the settings and data of the person running them.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theWritersRoadThroughTheApi()
    {
        RoadFixture road;
        // One server error mid-road: the scaffold's first build.
        road.server.answerWhen(
            QStringLiteral("You are the mentor's scaffolding architect."),
            ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Internal error")));
        // Comes after the error on purpose. Both match the scaffold's phrase, so the first build
        // takes the error and the retry takes the blocks; in the reverse order the unlimited
        // answer would come first and the walk would wait in vain for a failed build.
        scriptTheServer(road.server, roadAnswers());
        walkToTheFinalVersion(road, Route::api);
        // A failed check inside the helper has returned only from the helper. Without this
        // question the test would go on and bury the first failure under others.
        if (QTest::currentTestFailed())
            return;

        // 5. The finishing sheet: export to Word.
        QVERIFY(road.await(QStringLiteral("finalMomentSheet")));
        const QString docx = road.folder.filePath(QStringLiteral("Marine biology.docx"));
        // The path is handed to the chooser before the click, because the click is what asks for
        // it.
        road.chooser->answerSave(docx);
        QVERIFY(road.click(QStringLiteral("finalExportToWord")));
        QTRY_VERIFY(QFileInfo::exists(docx));
        // The backup's wait after the last change passes; the writer quits.
        road.waits->advance(std::chrono::seconds(10));
        QAction *quit = road.windows->action(QStringLiteral("quit"));
        // Quitting comes before the store and the backup are read, so that what is checked is what
        // the application left behind on disk and not what it still had in memory.
        QVERIFY(quit && quit->isEnabled());
        quit->trigger();
        QVERIFY(road.app->hasQuit());
        // Asked once for the whole session, this also catches background calls whose missing
        // answer none of the steps above would have noticed.
        QVERIFY2(road.server.unanswered().isEmpty(), qPrintable(road.server.unansweredSummary()));

        QString finalText;
        // The reopened store gets a backup folder of its own, which keeps the check from touching
        // the backup examined next.
        checkTheStore(road.storePath(), road.folder.filePath(QStringLiteral("reopened")), finalText);
        if (QTest::currentTestFailed())
            return;
        // The backup folder holds the piece's Markdown with the final text.
        QStringList backedUp;
        // Searched with its subfolders, since the piece's file need not lie at the top. One
        // Markdown file with the last sentence is enough; when there is none, the texts of all of
        // them are printed.
        QDirIterator files(road.backupFolder(), {QStringLiteral("*.md")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            backedUp << QString::fromUtf8(file.readAll());
        }
        QVERIFY2(std::any_of(backedUp.cbegin(), backedUp.cend(),
                             [](const QString &text) { return text.contains(QStringLiteral("The pool still asks.")); }),
                 qPrintable(backedUp.join(QStringLiteral("\n---\n"))));
        // The exported file reads back with the final paragraphs.
        QFile exported(docx);
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QStringList paragraphs =
            text::splitIntoParagraphs(DocxReader::read(exported.readAll(), QStringLiteral("export")).bodyMarkdown);
        // Both sides go through the same splitting, so only the paragraphs themselves are
        // compared, with their number and order. This is stricter than checkParagraphsIn.
        QCOMPARE(paragraphs, text::splitIntoParagraphs(finalText));
        // Kept for the outside readers' checks.
        QVERIFY(QFile::copy(docx, exportedCopy()));
        // The members outlive the fixture, which ends with this test, so what the later tests need
        // is placed in them and not left in the road's own folder.
        m_finalParagraphs = paragraphs;
    }

    // The same road through the command-line route, on the fake `claude`
    // tool, up to the final version.
    void theWritersRoadThroughTheCommandLine()
    {
        // Declared ahead of the road and therefore destroyed after it, so the tool is still there
        // while the application built on it shuts down.
        auto tool = std::make_unique<FakeClaude>();
        scriptTheTool(*tool, roadAnswers());
        RoadFixture road(std::make_unique<ClaudeCLITransport>(tool->setup()));
        walkToTheFinalVersion(road, Route::commandLine);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY(road.await(QStringLiteral("finalMomentSheet")));
        QAction *quit = road.windows->action(QStringLiteral("quit"));
        quit->trigger();
        QVERIFY(road.app->hasQuit());
        // The fake server runs on this road too. That it received no request shows that the choice
        // made in Settings holds for every call and that nothing slips over to the API.
        QVERIFY(road.server.requests().isEmpty());
        QVERIFY(!tool->runs().isEmpty());
        // Each room's calls went through the tool. (A background run cut
        // short when the writer moved on may have recorded no script.)
        QSet<QByteArray> played;
        for (const FakeClaude::Run &run : tool->runs())
            played.insert(run.phrase);
        // These phrases may be shorter than the scripted ones, so they are compared as beginnings:
        // "You extract a structured harvest" matches the longer phrase of the harvest's script.
        for (const char *phrase : {"You are the writer's mentor at the door.", "You are the mentor in the Concept room",
                                   "You extract a structured harvest", "You are the mentor's scaffolding architect.",
                                   "You are a thoughtful, perspective-taking reader."}) {
            QVERIFY2(std::any_of(played.cbegin(), played.cend(),
                                 [phrase](const QByteArray &each) { return each.startsWith(phrase); }),
                     phrase);
        }
        QString finalText;
        checkTheStore(road.storePath(), road.folder.filePath(QStringLiteral("reopened")), finalText);
        if (QTest::currentTestFailed())
            return;
        // The text typed in Assembly has come through Composition and the revision into the final
        // version, on this route as on the other.
        QVERIFY(finalText.contains(QStringLiteral("counted forty anemones")));
    }

    // Step 3's margin: in Composition the writer asks the mentor (Ctrl+/),
    // reads the streamed reply and applies the revision it proposes.
    void theMentorInTheComposingMargin()
    {
        // Starts directly in Composition and needs none of the earlier rooms. The preferences and
        // the dismissed introduction have to be in place before the window opens, as they stand in
        // for the backup sheet, the route picker and the welcome that the full road clicks
        // through.
        RoadFixture road;
        road.app->preferences().setValue(BackupFolder::decisionKey, QStringLiteral("declined"));
        road.app->preferences().setValue(QString::fromLatin1(llmTransportPreferenceKey), rawValue(LLMTransport::api));
        road.workspace().voice().dismissVoiceLabIntro();
        QVERIFY(road.open());
        QTRY_COMPARE(road.app->launchCount(), 1);
        // A personal essay: a student's piece is never offered a revision.
        road.server.answerWhen(QStringLiteral("You are the writer's drafting collaborator."),
                               ScriptedReply::message(QStringLiteral(
                                   "<paragraph>\nEvery July I counted anemones.\n</paragraph>\n<paragraph>\nThe "
                                   "year the pool held nine, I started asking why, and why, and why.\n</paragraph>")),
                               FakeMessagesServer::always);
        road.server.answerWhen(QStringLiteral("You have just handed the writer a first"),
                               ScriptedReply::message(QStringLiteral("<handoff>I led with the counting.</handoff>")),
                               FakeMessagesServer::always);
        // The draft's answers are scripted above because the room can ask for its first draft as
        // soon as this piece exists.
        road.workspace()
            .startProject(QStringLiteral("Tide pools"), std::nullopt, std::nullopt, Phase::composition)
            .writingTypeRaw.set(rawValue(WritingType::personalEssay));
        auto *composition = road.room<CompositionView>();
        QVERIFY(composition);
        auto *margin = road.await(QStringLiteral("compositionMargin"));
        QVERIFY(margin);
        if (!margin->findChild<QWidget *>(QStringLiteral("conversationMessageField")))
            QSKIP("the composition margin has no discussion tab here (no conversationMessageField)");

        // The first draft lands.
        auto *editor = road.await(QStringLiteral("compositionEditor"));
        QVERIFY(editor);
        // The drafted text arrives in the buffer without any typing. "held nine" is in its second
        // paragraph, so the wait also covers the end of the draft.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return composition->viewModel() &&
                             composition->viewModel()->editorBuffer().contains(QStringLiteral("held nine"));
                     },
                     10000),
                 qPrintable(road.server.unansweredSummary()));
        editor->setFocus();

        // The reply's closing tag arrives only in the second part, together with the revision, so
        // the reply has to be shown before its end is known. The revision names paragraph 2,
        // counted from 1: the one about the pool that held nine.
        road.server.answerWhen(
            QStringLiteral("You are the writer's mentor in advisor mode."),
            ScriptedReply::eventStream(
                {StreamEvents::messageStart(),
                 StreamEvents::textDelta(QStringLiteral("<reply>Cut the repetition; let the question stand.")),
                 StreamEvents::textDelta(QStringLiteral("</reply>\n<revision paragraphs=\"2\">The year the pool "
                                                        "held nine, I started asking why.</revision>")),
                 StreamEvents::messageDelta(QStringLiteral("end_turn"), 40), StreamEvents::messageStop()},
                20));
        // Ctrl+/ asks the mentor: the margin's message field takes the keys.
        QTest::keyClick(editor, Qt::Key_Slash, Qt::ControlModifier);
        QWidget *field = nullptr;
        QTRY_VERIFY((field = road.visible(QStringLiteral("conversationMessageField"))) && field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("Is the second paragraph too insistent?"));
        QVERIFY(road.click(QStringLiteral("conversationSendButton")));
        // The mentor's turn streams in with the revision it proposes.
        QAbstractButton *apply = nullptr;
        // Each try searches the turns again, as they may change while the reply streams in. A
        // button counts only when it is visible, enabled and has a size, because the click goes to
        // its centre.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (QWidget *turn :
                              road.window().findChildren<QWidget *>(QStringLiteral("compositionTurnView")))
                             for (auto *button :
                                  turn->findChildren<QAbstractButton *>(QStringLiteral("applyRevisionButton")))
                                 if (button->isVisible() && button->isEnabled() && !button->size().isEmpty())
                                     apply = button;
                         return apply != nullptr;
                     },
                     10000),
                 qPrintable(road.server.unansweredSummary()));
        QTest::mouseClick(apply, Qt::LeftButton);
        // The whole buffer is compared, which shows that the second paragraph was replaced and not
        // added to, that the first is untouched, and that one blank line still parts them.
        QTRY_COMPARE(
            composition->viewModel()->editorBuffer(),
            QStringLiteral("Every July I counted anemones.\n\nThe year the pool held nine, I started asking why."));
        road.windows->action(QStringLiteral("quit"))->trigger();
        QVERIFY(road.app->hasQuit());
        QVERIFY2(road.server.unanswered().isEmpty(), qPrintable(road.server.unansweredSummary()));
    }

    // The exported file as another program reads it: python-docx.
    void pythonDocxReadsTheExport()
    {
        requireTheExport();
        QProcess probe;
        // The probe only imports the module. It fails alike when Python cannot be started, hangs
        // or lacks the module, so a machine without it skips the test.
        probe.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral("import docx")});
        if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("python3-docx is not installed");
        QProcess python;
        // Prints one paragraph to a line, which is the form checkParagraphsIn compares. The file's
        // path is passed as an argument and not written into the script, so it needs no quoting.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import docx,sys\nd=docx.Document(sys.argv[1])\n"
                                     "print('\\n'.join(p.text for p in d.paragraphs))"),
                      exportedCopy()});
        QVERIFY(python.waitForFinished(60000));
        QCOMPARE(python.exitCode(), 0);
        checkParagraphsIn(QString::fromUtf8(python.readAllStandardOutput()));
    }

    // The exported file as another program reads it: LibreOffice's text
    // conversion.
    void libreOfficeReadsTheExport()
    {
        requireTheExport();
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir out;
        QProcess convert;
        // The conversion runs with a profile inside the temporary folder, so an instance already
        // open on the user's own profile cannot get in its way. The folder's path starts with a
        // slash, which completes the file address.
        convert.start(soffice,
                      {QStringLiteral("-env:UserInstallation=file://") + out.filePath(QStringLiteral("profile")),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
                       QStringLiteral("--outdir"), out.path(), exportedCopy()});
        QVERIFY(convert.waitForFinished(90000));
        QFile text(out.filePath(QStringLiteral("road.txt")));
        // Opening the file also shows that the conversion produced one, as the program's end alone
        // does not.
        QVERIFY(text.open(QIODevice::ReadOnly));
        checkParagraphsIn(QString::fromUtf8(text.readAll()));
    }
};

// Supplies the main function with the application object that widgets need. The moc file is
// included below it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestRoad)
#include "tst_road.moc"
