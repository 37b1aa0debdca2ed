// Typing in the Composition room on screen (the view model, the editor pane,
// the header and the margin together) beside a bare QPlainTextEdit holding
// the same text at the same size, with drafts of 1,000 and 100,000 words.
//
// Measured per draft length, each run in the room and in the bare editor:
// - a keystroke (the key, then every event it causes, painting included),
//   as the median and the 95th percentile of one run's keys, the bytes the
//   heap handed out per key and the blocks as large as the draft's text
//   (copies of it) per 100 keys; in the room also with a commit after every
//   tenth key, as the commit deadline makes them while the writer types on
//   (a commit that kept the text would make the next key copy the draft);
// - typing through an input method at the draft's end (Chinese, Japanese or
//   Korean): a preedit update's median time, the bytes the heap handed out
//   per update and the copies of the draft per 100 updates, which should be
//   those of a key;
// - applying a mentor's revision of one paragraph (the room only);
// - a word typed into one paragraph and committed to the records (the room
//   only), and a new paragraph typed at the top and committed.
// The room's keystroke should stay within a small multiple of the bare
// editor's, and the 100,000-word figures near the 1,000-word ones.
#include "HeapTracker.h"
#include "PreeditEvent.h"
#include "TypingRoom.h"
#include "composition/core/CompositionViewModel.h"
#include "design/core/Motion.h"
#include "model/conversation/CompositionTurn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <map>

using namespace scrivet;
using namespace scrivet::bench;

namespace {

const QSize windowSize(1440, 900);
constexpr int keysPerRun = 120;
// Preedit updates in one run, four to a character.
constexpr int preeditUpdatesPerRun = 120;
// Keys between commits while typing goes on (a commit every 250 ms, a key
// every 20 to 30 ms).
constexpr int keysPerCommit = 10;

double percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

// One piece in the Composition room on screen, and the bare editor beside it.
struct Room : TypingRoom {
    QPlainTextEdit bare;
    int revisions = 0;

    explicit Room(int wordCount) : TypingRoom(wordCount, windowSize)
    {
        bare.setFont(CompositionEditorView::editorFont());
        bare.setPlainText(draftText());
        bare.resize(editor->size());
        bare.show();
        settleEvents();
    }
};

// Made on first use for each length, gone before the application.
std::map<int, std::unique_ptr<Room>> rooms;

Room &room(int wordCount)
{
    auto &slot = rooms[wordCount];
    if (!slot)
        slot = std::make_unique<Room>(wordCount);
    return *slot;
}

// What the heap handed out while typing: bytes, and blocks the size of the
// draft (copies of it).
struct HeapCount {
    long long bytes = 0;
    long long draftCopies = 0;
};

// Runs `step` and handles every event it causes, counted into `count`;
// returns the time that took in ms.
template <typename Step>
double counted(Step step, HeapCount &count)
{
    QElapsedTimer timer;
    timer.start();
    const long long before = allocatedBytes.load();
    const long long largeBefore = largeBlocks.load();
    tracking = true;
    step();
    settleEvents();
    tracking = false;
    count.bytes += allocatedBytes.load() - before;
    count.draftCopies += largeBlocks.load() - largeBefore;
    return double(timer.nsecsElapsed()) / 1e6;
}

void typeKeys(benchmark::State &state, bool inRoom, bool commits = false)
{
    Room &r = room(int(state.range(0)));
    QWidget &target = inRoom ? static_cast<QWidget &>(*r.editor) : r.bare;
    if (inRoom)
        r.placeCaretMidway(*r.editor);
    else
        r.placeCaretMidway(r.bare);
    std::vector<double> keys;
    HeapCount heap;
    largeBlockBytes = size_t(r.draftText().size()) * sizeof(QChar);
    for (auto _ : state) {
        keys.clear();
        for (int i = 0; i < keysPerRun; ++i) {
            const char key = i % 6 == 5 ? ' ' : char('a' + i % 26);
            if (commits && i % keysPerCommit == 0) {
                r.model().commitEditorBuffer();
                settleEvents();
            }
            keys.push_back(counted([&] { QTest::keyClick(&target, key); }, heap));
        }
        state.PauseTiming();
        // The typed letters go again, unmeasured, so every run types into
        // the same text.
        for (int i = 0; i < keysPerRun; ++i)
            QTest::keyClick(&target, Qt::Key_Backspace);
        if (inRoom)
            r.model().commitEditorBuffer();
        settleEvents();
        state.ResumeTiming();
    }
    state.counters["keyMedianMs"] = percentile(keys, 0.5);
    state.counters["keyP95Ms"] = percentile(keys, 0.95);
    state.counters["keyKB"] = double(heap.bytes) / 1024 / double(keysPerRun * state.iterations());
    state.counters["draftCopiesPer100Keys"] =
        100.0 * double(heap.draftCopies) / double(keysPerRun * state.iterations());
}

void BM_RoomKeystroke(benchmark::State &state)
{
    typeKeys(state, true);
}
void BM_RoomKeystrokeCommitting(benchmark::State &state)
{
    typeKeys(state, true, true);
}
void BM_BareKeystroke(benchmark::State &state)
{
    typeKeys(state, false);
}

// Typing through an input method at the end of the draft: each character
// spelled out in preedit updates, then committed as its own text.
void typeThroughInputMethod(benchmark::State &state, bool inRoom)
{
    Room &r = room(int(state.range(0)));
    QWidget &target = inRoom ? static_cast<QWidget &>(*r.editor) : r.bare;
    if (inRoom)
        r.editor->moveCursor(QTextCursor::End);
    else
        r.bare.moveCursor(QTextCursor::End);
    target.setFocus();
    settleEvents();
    const QStringList spelling{QStringLiteral("n"), QStringLiteral("ni"), QStringLiteral("ni h"),
                               QStringLiteral("ni hao")};
    const QString committed = QStringLiteral("你好");
    const qsizetype characters = preeditUpdatesPerRun / spelling.size();
    std::vector<double> updates;
    HeapCount heap;
    largeBlockBytes = size_t(r.draftText().size()) * sizeof(QChar);
    for (auto _ : state) {
        updates.clear();
        for (qsizetype i = 0; i < characters; ++i) {
            for (const QString &preedit : spelling) {
                QInputMethodEvent update = test::preeditEvent(preedit);
                updates.push_back(counted([&] { QCoreApplication::sendEvent(&target, &update); }, heap));
            }
            QInputMethodEvent commit;
            commit.setCommitString(committed);
            QCoreApplication::sendEvent(&target, &commit);
            settleEvents();
        }
        state.PauseTiming();
        for (qsizetype i = 0; i < characters * committed.size(); ++i)
            QTest::keyClick(&target, Qt::Key_Backspace);
        if (inRoom)
            r.model().commitEditorBuffer();
        settleEvents();
        state.ResumeTiming();
    }
    const double count = double(updates.size()) * double(state.iterations());
    state.counters["updateMedianMs"] = percentile(updates, 0.5);
    state.counters["updateKB"] = double(heap.bytes) / 1024 / count;
    state.counters["draftCopiesPer100Updates"] = 100.0 * double(heap.draftCopies) / count;
}

void BM_RoomInputMethod(benchmark::State &state)
{
    typeThroughInputMethod(state, true);
}
void BM_BareInputMethod(benchmark::State &state)
{
    typeThroughInputMethod(state, false);
}

// The mentor's revision of the middle paragraph, applied from its turn.
void BM_RoomApplyRevision(benchmark::State &state)
{
    Room &r = room(int(state.range(0)));
    const QString original = r.paragraphs.at(r.paragraphs.size() / 2);
    const QString revised = QString(original).replace(QStringLiteral("Paragraph"), QStringLiteral("Section"));
    for (auto _ : state) {
        state.PauseTiming();
        const bool forward = r.revisions++ % 2 == 0;
        auto *turn = r.context().insert(
            std::make_unique<CompositionTurn>(QStringLiteral("mentor"), QStringLiteral("Try this."), 1000 + r.revisions,
                                              r.workspace().activePrompt()->id(), std::nullopt, false, r.clock()));
        turn->project.set(r.piece);
        turn->quotedExcerpt.set(forward ? original : revised);
        turn->proposedRevision.set(forward ? revised : original);
        r.context().save();
        settleEvents();
        state.ResumeTiming();
        r.model().applyRevision(*turn);
        settleEvents();
        state.PauseTiming();
        if (!turn->revisionApplied())
            state.SkipWithError("the revision was not applied");
        state.ResumeTiming();
    }
}

// A new paragraph typed at the top, then committed.
void commitNewParagraph(benchmark::State &state, bool inRoom)
{
    Room &r = room(int(state.range(0)));
    QTextDocument *document = inRoom ? r.editor->document() : r.bare.document();
    const QString opening = QStringLiteral("A new opening line for the piece.\n\n");
    for (auto _ : state) {
        QTextCursor cursor(document);
        cursor.insertText(opening);
        if (inRoom)
            r.model().commitEditorBuffer();
        settleEvents();
        state.PauseTiming();
        cursor.setPosition(0);
        cursor.setPosition(int(opening.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        if (inRoom)
            r.model().commitEditorBuffer();
        settleEvents();
        state.ResumeTiming();
    }
}

// A word typed into the middle paragraph, then committed.
void BM_RoomCommitParagraphEdit(benchmark::State &state)
{
    Room &r = room(int(state.range(0)));
    const QString word = QStringLiteral("bright ");
    for (auto _ : state) {
        state.PauseTiming();
        r.placeCaretMidway(*r.editor);
        QTextCursor cursor = r.editor->textCursor();
        state.ResumeTiming();
        cursor.insertText(word);
        r.model().commitEditorBuffer();
        settleEvents();
        state.PauseTiming();
        cursor.setPosition(cursor.position() - int(word.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        r.model().commitEditorBuffer();
        settleEvents();
        state.ResumeTiming();
    }
}

void BM_RoomCommitNewParagraph(benchmark::State &state)
{
    commitNewParagraph(state, true);
}
void BM_BareNewParagraph(benchmark::State &state)
{
    commitNewParagraph(state, false);
}

void lengths(benchmark::internal::Benchmark *bench)
{
    bench->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_RoomKeystroke)->Apply(lengths)->Iterations(1);
BENCHMARK(BM_RoomKeystrokeCommitting)->Apply(lengths)->Iterations(1);
BENCHMARK(BM_BareKeystroke)->Apply(lengths)->Iterations(1);
BENCHMARK(BM_RoomInputMethod)->Apply(lengths)->Iterations(1);
BENCHMARK(BM_BareInputMethod)->Apply(lengths)->Iterations(1);
BENCHMARK(BM_RoomApplyRevision)->Apply(lengths)->Iterations(10);
BENCHMARK(BM_RoomCommitParagraphEdit)->Apply(lengths)->Iterations(10);
BENCHMARK(BM_RoomCommitNewParagraph)->Apply(lengths)->Iterations(10);
BENCHMARK(BM_BareNewParagraph)->Apply(lengths)->Iterations(10);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    setReduceMotion(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rooms.clear();
    return 0;
}
