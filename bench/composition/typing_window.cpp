// Typing into a real window, for xdotool (or a person) to type into: the
// Composition room, or a bare QPlainTextEdit with the same draft at the same
// size, the caret midway.
//
//   bench_composition_typing_window room|bare [words] [keys]
//   bench_composition_typing_window seed [words]
//
// "seed" writes the piece into the store the application opens (under
// $HOME), to type into the application itself.
// Prints "ready" once the window shows. After `keys` key presses and a
// quiet second and a half (the debounced commit and the analyses run in it),
// prints the CPU time the process used from its first key on, per key, and
// the median and 95th percentile of a key's wall time from its press until
// the event loop waits for input again (or the next key of the same batch
// of input comes), then quits.
#include "TypingRoom.h"
#include "app/ScrivetStore.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

using namespace scrivet;
using namespace scrivet::bench;

namespace {

const QSize windowSize(1440, 900);

double processCpuMs()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(used.ru_utime) + ms(used.ru_stime);
}

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(fraction * double(values.size()))));
}

// Times each key press until the event loop is idle, and ends the run.
class KeyTimer final : public QObject {
public:
    explicit KeyTimer(int keys) : m_keys(keys)
    {
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(1500);
        connect(&m_quiet, &QTimer::timeout, this, &KeyTimer::finish);
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &KeyTimer::endKey);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A key reaches the focus widget first, then its parents if ignored.
        if (event->type() != QEvent::KeyPress || watched != QApplication::focusWidget())
            return false;
        // Keys that came in one batch: the one before ends where this begins.
        endKey();
        if (m_pressed == 0)
            m_cpuAtFirstKey = processCpuMs();
        ++m_pressed;
        m_timing = true;
        m_key.start();
        if (m_pressed >= m_keys)
            m_quiet.start();
        return false;
    }

private:
    void endKey()
    {
        if (!m_timing)
            return;
        m_times.push_back(double(m_key.nsecsElapsed()) / 1e6);
        m_timing = false;
    }

    void finish()
    {
        const double cpu = processCpuMs() - m_cpuAtFirstKey;
        std::printf("keys=%d cpuPerKeyMs=%.3f keyMedianMs=%.3f keyP95Ms=%.3f\n", m_pressed, cpu / m_pressed,
                    percentile(m_times, 0.5), percentile(m_times, 0.95));
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    int m_keys;
    int m_pressed = 0;
    bool m_timing = false;
    double m_cpuAtFirstKey = 0;
    QElapsedTimer m_key;
    std::vector<double> m_times;
    QTimer m_quiet;
};

int seedStore(int words)
{
    SystemClock clock;
    ScrivetStore::OpenResult opened = ScrivetStore::open();
    auto *context = std::get_if<std::unique_ptr<store::Context>>(&opened);
    if (!context)
        return 1;
    store::Context &records = **context;
    auto *piece = records.insert(std::make_unique<Project>(QStringLiteral("The harbor"), QString(), std::nullopt,
                                                           std::nullopt, Phase::composition, clock));
    piece->writingTypeRaw.set(QStringLiteral("essay"));
    auto *prompt = records.insert(std::make_unique<Prompt>(QStringLiteral("Write about the harbor"), std::nullopt, 0,
                                                           Phase::composition, piece, clock));
    const QStringList paragraphs = typingDraftParagraphs(words);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        auto *record = records.insert(std::make_unique<Paragraph>(paragraphs.at(i), i, clock));
        record->project.set(piece);
        record->promptID.set(prompt->id());
    }
    return records.save() ? 0 : 1;
}

void showReady(QWidget &window)
{
    window.activateWindow();
    window.raise();
    settleEvents();
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const int words = args.size() > 2 ? args.at(2).toInt() : 100000;
    if (args.value(1) == QStringLiteral("seed"))
        return seedStore(words);
    qputenv("SCRIVET_TEST_HOST", "1");
    const bool inRoom = args.value(1) != QStringLiteral("bare");
    const int keys = args.size() > 3 ? args.at(3).toInt() : 1000;

    KeyTimer timer(keys);
    application.installEventFilter(&timer);
    if (inRoom) {
        TypingRoom room(words, windowSize);
        room.placeCaretMidway(*room.editor);
        showReady(*room.view);
        return application.exec();
    }
    const QStringList paragraphs = typingDraftParagraphs(words);
    QPlainTextEdit bare;
    bare.setFont(CompositionEditorView::editorFont());
    bare.setPlainText(paragraphs.join(QStringLiteral("\n\n")));
    bare.resize(windowSize);
    bare.show();
    placeCaretMidway(bare, paragraphs);
    showReady(bare);
    return application.exec();
}
