// Going from screen to screen through the rail of the whole application, with
// a store of 500 pieces and a 5,000-word draft open: from the click on a
// rail destination to the window's next paint. Each screen is reached from
// the desk (the desk from the Library), all in one run; the figures are
// printed as ratios to the desk's, and none should pass 100 ms.

#include "StartupFixture.h"
#include "app/BackupFolder.h"
#include "app/MainWindow.h"
#include "design/core/Motion.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/AppWindows.h"
#include "shell/ContentView.h"
#include "startup/AppServices.h"
#include "startup/ScrivetApp.h"
#include "store/Context.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace scrivet;

namespace {

QString prose(int words, int seed)
{
    static const QStringList pool{QStringLiteral("harbor"), QStringLiteral("tide"),  QStringLiteral("the"),
                                  QStringLiteral("pilots"), QStringLiteral("read"),  QStringLiteral("tables"),
                                  QStringLiteral("and"),    QStringLiteral("bell"),  QStringLiteral("morning"),
                                  QStringLiteral("water"),  QStringLiteral("quiet"), QStringLiteral("rope")};
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(pool[(i * 7 + seed) % pool.size()]);
    return out.join(u' ') + u'.';
}

// The application as a writer starts it, over a store of 500 pieces, with a
// piece of 5,000 words in Composition open.
class Application {
public:
    Application()
    {
        setReduceMotion(true);
        ScrivetApp::Setup setup = test::startupSetup(m_data.path(), true);
        setup.preferences->setValue(BackupFolder::decisionKey, QStringLiteral("declined"));
        m_clock = static_cast<ManualClock *>(setup.clock.get());
        // The system clock tells UTC; a local time would make every date
        // comparison ask the time zone, which the writer's app never does.
        m_clock->set(m_clock->now().toUTC());
        m_app = std::make_unique<ScrivetApp>(std::move(setup));
        WorkspaceStore &workspace = m_app->services()->workspace();
        workspace.voice().dismissVoiceLabIntro();
        store::Context &context = m_app->services()->sharedModelContext();
        for (int i = 0; i < 499; ++i) {
            m_clock->set(m_clock->now().addSecs(-600));
            auto *piece =
                context.insert(std::make_unique<Project>(QStringLiteral("Piece %1").arg(i + 1), QString(), std::nullopt,
                                                         std::nullopt, Phase::composition, *m_clock));
            auto *prompt = context.insert(std::make_unique<Prompt>(
                QStringLiteral("Write about the harbor"), std::nullopt, 0, Phase::composition, piece, *m_clock));
            for (int p = 0; p < 3; ++p) {
                auto *paragraph = context.insert(std::make_unique<Paragraph>(prose(60, i + p), p, *m_clock));
                paragraph->project.set(piece);
                paragraph->promptID.set(prompt->id());
            }
        }
        m_clock->set(QDateTime(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc()));
        auto *open =
            context.insert(std::make_unique<Project>(QStringLiteral("Tides and the harbor town"), QString(),
                                                     std::nullopt, std::nullopt, Phase::composition, *m_clock));
        open->writingTypeRaw.set(QStringLiteral("personalEssay"));
        auto *prompt = context.insert(std::make_unique<Prompt>(QStringLiteral("Write about the harbor"), std::nullopt,
                                                               0, Phase::composition, open, *m_clock));
        QStringList body;
        for (int p = 0; p < 50; ++p) {
            body << prose(100, p);
            auto *paragraph = context.insert(std::make_unique<Paragraph>(body.last(), p, *m_clock));
            paragraph->project.set(open);
            paragraph->promptID.set(prompt->id());
        }
        auto *draft = context.insert(
            std::make_unique<Draft>(DraftKind::fullDraft, body.join(QStringLiteral("\n\n")), 1, *m_clock));
        draft->project.set(open);
        draft->promptID.set(prompt->id());
        context.save();
        workspace.setActiveProject(open);
        workspace.setActivePrompt(prompt);
        workspace.setLocation(WorkspaceLocation::workshop);

        m_windows = std::make_unique<AppWindows>(*m_app);
        m_windows->showMainWindow();
        window().resize(1440, 900);
        settle();
    }

    MainWindow &window() const { return m_windows->mainWindow(); }

    // Runs what the move posted and paints the window once.
    void settle() const
    {
        QCoreApplication::processEvents();
        window().repaint();
    }

    // Also lets go of the screens left behind.
    void flush() const
    {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    void press(const char *destination) const
    {
        window().findChild<QAbstractButton *>(QLatin1String(destination))->click();
    }

private:
    QTemporaryDir m_data;
    ManualClock *m_clock = nullptr;
    std::unique_ptr<ScrivetApp> m_app;
    std::unique_ptr<AppWindows> m_windows;
};

// Made on first use; gone before the QApplication.
std::unique_ptr<Application> instance;

Application &application()
{
    if (!instance)
        instance = std::make_unique<Application>();
    return *instance;
}

// Mean milliseconds per screen, for the ratios printed after the run.
std::map<std::string, double> &means()
{
    static std::map<std::string, double> figures;
    return figures;
}

void moveTo(benchmark::State &state, const char *from, const char *to, const char *name, const char *screen)
{
    Application &app = application();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.press(from);
        app.flush();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        app.press(to);
        app.settle();
        total += double(timer.nsecsElapsed()) / 1e6;
    }
    // The figure counts only when the screen was reached.
    auto *shown = app.window().findChild<QWidget *>(QLatin1String(screen));
    if (!shown || !shown->isVisible()) {
        state.SkipWithError("the screen was not reached");
        return;
    }
    means()[name] = total / double(state.iterations());
}

void BM_RailToDesk(benchmark::State &state)
{
    moveTo(state, "railLibrary", "railNewDraft", "desk", "emptyDesk");
}
void BM_RailToLibrary500Pieces(benchmark::State &state)
{
    moveTo(state, "railNewDraft", "railLibrary", "library", "libraryAtrium");
}
void BM_RailToVoiceLab(benchmark::State &state)
{
    moveTo(state, "railNewDraft", "railVoiceLab", "voiceLab", "voiceLab");
}
void BM_RailToComposition5000Words(benchmark::State &state)
{
    moveTo(state, "railNewDraft", "railCurrentDraft", "composition", "compositionView");
}

} // namespace

BENCHMARK(BM_RailToDesk)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RailToLibrary500Pieces)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RailToVoiceLab)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_RailToComposition5000Words)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SCRIVET_TEST_HOST", "1");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instance.reset();
    // Side by side, as ratios to the desk's.
    const auto desk = means().find("desk");
    if (desk != means().end() && desk->second > 0) {
        for (const auto &[name, ms] : means())
            std::printf("%-12s %8.2f ms  %6.2f x desk%s\n", name.c_str(), ms, ms / desk->second,
                        ms > 100 ? "  (over 100 ms)" : "");
        std::fflush(stdout);
    }
    return 0;
}
