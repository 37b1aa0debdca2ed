// A critique reading streamed into the Critique room on screen, the reader's
// experience open: a 16 KB reading (the baseline) and one whose closing
// letter runs to 5 MB, or whose reader's response (a section shown live as it
// is written) does, handed over 4 KB a frame in 64-character deltas. The
// longest frame while it streams and while it lands (the stop, the reading
// stored, the finished view built and painted, its long texts measured aside
// and their heights handed back) are what the writer feels as the window not
// answering. The landing lasts until the finished view is painted with every
// long text's pages in; the long texts' heights are known later, once they
// are measured. Then the room opened again on the stored reading, from its
// construction to its first paint.
#include "LongestFrame.h"
#include "ScreenFixture.h"
#include "core/WorkPool.h"
#include "critique/CompletedCritiqueView.h"
#include "critique/CritiqueView.h"
#include "critique/ReaderExperienceViews_p.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/engine/CritiqueSectionMemory.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "design/LongText.h"
#include "design/SelectableText_p.h"
#include "design/core/Motion.h"
#include "llm/LLMStream.h"
#include "llm/PartialStream.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace scrivet;
using namespace scrivet::test;

namespace {

const QSize roomSize(1440, 900);

const QString draftBody = QStringLiteral(
    "The ledgers came to us in a box that smelled of the harbour.\n\n"
    "My grandmother kept them for forty years, one line a day, in a hand that never changed.\n\n"
    "Reading them now I see what she chose to leave out, and why the silences weigh more than the entries.");

// Paragraphs of a few sentences with a heading and some emphasis now and
// then, to about `size` characters.
QString longProse(qsizetype size)
{
    static const QString sentence = QStringLiteral("The essay's instinct for the telling entry is its *strength*. ");
    QString text;
    text.reserve(size + 4 * sentence.size());
    for (int paragraph = 0; text.size() < size; ++paragraph) {
        if (paragraph % 12 == 0)
            text += QStringLiteral("## What the ledgers hold\n\n");
        for (int i = 0; i < 8; ++i)
            text += sentence;
        text += QStringLiteral("\n\n");
    }
    return text;
}

// The section that makes up a reading's length.
enum class LongPart { letter, response };

// A reading of about `size` characters, the long part making up the length.
QString reading(qsizetype size, LongPart longPart)
{
    QString head = QStringLiteral(
        "<readiness>not_yet: the argument arrives late.</readiness>\n<numeric_score>ungated</numeric_score>\n"
        "<central_argument>Ledgers shaped memory, and the essay says so late.</central_argument>\n"
        "<opening_hook>The box that smelled of the harbour is a strong entry.</opening_hook>\n"
        "<disengagement>paragraph 2: the forty years pass in one line</disengagement>\n"
        "<recipient_simulation>A reader leans in at the smell and waits for the claim.</recipient_simulation>\n"
        "<findings>\n<finding number=\"1\" category=\"structural\" paragraph=\"2\" quote=\"silences weigh more\" "
        "confidence=\"70\"><summary>The claim arrives last.</summary><reader_impact>The reader holds the "
        "evidence without knowing what it is for.</reader_impact><recommendation>Move the claim up."
        "</recommendation></finding>\n</findings>\n<full_critique>\n");
    const QString end = QStringLiteral("\n</full_critique>");
    if (longPart == LongPart::letter)
        return head + longProse(size - head.size() - 40) + end;
    const QString response = QStringLiteral("A reader leans in at the smell and waits for the claim.");
    return head.replace(response, longProse(size - head.size() - 40)) + QStringLiteral("Short and kind.") + end;
}

struct Room : ScreenFixture {
    std::unique_ptr<ScreenContext> screen;
    std::unique_ptr<CritiqueView> view;
    std::optional<LLMStreamFeed> feed;

    Room()
    {
        setReduceMotion(true);
        CritiqueSectionMemory::shared()->lastSection.clear();
        Project *piece = project(QStringLiteral("The Ledgers"));
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        piece->seedText.set(draftBody);
        Prompt *pr = prompt(piece, QStringLiteral("Prompt"));
        int order = 0;
        for (const QString &text : draftBody.split(QStringLiteral("\n\n"))) {
            Paragraph *para = paragraph(piece, text);
            para->promptID.set(pr->id());
            para->orderIndex.set(order++);
        }
        context().save();
        workspace().setActiveProject(piece);
        workspace().setActivePrompt(pr);
        screen = std::make_unique<ScreenContext>(screenContext());
    }

    void open()
    {
        view = std::make_unique<CritiqueView>(*screen);
        view->resize(roomSize);
        view->show();
        view->appeared();
    }
};

// Whether the finished view shows every long text's pages: none is still cut
// into pages aside.
bool longTextsIn(const QWidget &view)
{
    const auto texts = view.findChildren<LongText *>();
    return std::none_of(texts.begin(), texts.end(), [](const LongText *text) { return text->text().isEmpty(); });
}

// Whether a long text in the room is still measured at its width, or waits
// for its measure to start.
bool measuringAside(const QWidget &room)
{
    const auto texts = room.findChildren<LongText *>();
    return std::any_of(texts.begin(), texts.end(),
                       [](const LongText *text) { return text->isMeasuring(text->width()); });
}

struct Run {
    LongestFrame streaming;
    LongestFrame landing;
    double landingMs = 0;
    double measuredMs = 0;
    double openToPaintMs = 0;
    double openToPaintCpuMs = 0;
    // From the first delta to the finished reading shown: the closing
    // letters built, and the texts laid out to answer a height.
    int lettersBuilt = 0;
    int textLayouts = 0;
};

Run readOnce(qsizetype size, LongPart longPart)
{
    Room room;
    room.open();
    QCoreApplication::processEvents();
    CritiqueViewModel &vm = *room.view->viewModel();
    vm.setReadingStreamer([&room](const CritiqueService::Request &) {
        auto [stream, input] = LLMStream::create();
        room.feed.emplace(std::move(input));
        return PartialStream<CritiquePartial>::parse(std::move(stream), CritiqueStreamParser());
    });
    vm.startReading(true, std::nullopt);
    vm.showSection(CritiqueSection::readerExperience);
    QCoreApplication::processEvents();
    const QString text = reading(size, longPart);
    Run run;
    const int lettersBefore = detail::closingLettersBuilt();
    const int layoutsBefore = detail::selectableTextLayouts();
    FrameClock frame;
    constexpr qsizetype delta = 64;
    constexpr qsizetype perFrame = 4096;
    for (qsizetype at = 0; at < text.size(); at += perFrame) {
        frame.start();
        for (qsizetype from = at; from < std::min(text.size(), at + perFrame); from += delta)
            room.feed->yield(AnthropicStreamEvent::textDelta(text.mid(from, delta)));
        QCoreApplication::processEvents();
        room.view->repaint();
        run.streaming.took(frame);
    }
    QElapsedTimer landing;
    landing.start();
    room.feed->yield(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 9000));
    room.feed->yield(AnthropicStreamEvent::messageStop());
    room.feed->finish();
    // Landed once a frame painted the finished reading with its long texts'
    // pages in; settled once nothing is measured aside (a measure waiting to
    // start included), and one frame more for what a measure hands back.
    const auto landed = [&] {
        auto *finished = qobject_cast<CompletedCritiqueView *>(room.view->content());
        return !vm.isBusy() && finished && longTextsIn(*finished);
    };
    const auto settled = [&] {
        return run.landingMs > 0 && !measuringAside(*room.view) && workPool()->activeThreadCount() == 0;
    };
    for (int after = 0; after < 2 && landing.elapsed() < 600000; after += settled() ? 1 : 0) {
        frame.start();
        QCoreApplication::processEvents();
        room.view->repaint();
        run.landing.took(frame);
        if (run.landingMs == 0 && landed())
            run.landingMs = double(landing.nsecsElapsed()) / 1e6;
    }
    run.measuredMs = double(landing.nsecsElapsed()) / 1e6;
    run.lettersBuilt = detail::closingLettersBuilt() - lettersBefore;
    run.textLayouts = detail::selectableTextLayouts() - layoutsBefore;

    room.view.reset();
    QCoreApplication::processEvents();
    frame.start();
    room.open();
    room.view->repaint();
    run.openToPaintMs = frame.wallMs();
    run.openToPaintCpuMs = frame.cpuMs();
    room.view.reset();
    workPool()->waitForDone();
    return run;
}

void report(benchmark::State &state, const Run &run)
{
    run.streaming.report(state, "longestStreamFrameMs", "longestStreamFrameCpuMs");
    run.landing.report(state, "longestLandingFrameMs", "longestLandingFrameCpuMs");
    state.counters["landingMs"] = run.landingMs;
    state.counters["measuredMs"] = run.measuredMs;
    state.counters["openToPaintMs"] = run.openToPaintMs;
    state.counters["openToPaintCpuMs"] = run.openToPaintCpuMs;
    state.counters["lettersBuilt"] = run.lettersBuilt;
    state.counters["textLayouts"] = run.textLayouts;
    reportCores(state);
}

void BM_ReadingIntoTheRoom(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = readOnce(state.range(0), LongPart::letter);
        state.SetIterationTime(run.landingMs / 1e3);
    }
    report(state, run);
}

void BM_LongResponseIntoTheRoom(benchmark::State &state)
{
    Run run;
    for (auto _ : state) {
        run = readOnce(state.range(0), LongPart::response);
        state.SetIterationTime(run.landingMs / 1e3);
    }
    report(state, run);
}

} // namespace

// The reading's length in characters.
BENCHMARK(BM_ReadingIntoTheRoom)
    ->Arg(16 * 1024)
    ->Arg(5 * 1024 * 1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeatedForTheWorst)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongResponseIntoTheRoom)
    ->Arg(16 * 1024)
    ->Arg(256 * 1024)
    ->Arg(5 * 1024 * 1024)
    ->UseManualTime()
    ->Iterations(1)
    ->Apply(repeatedForTheWorst)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
