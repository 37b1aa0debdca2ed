// The mentor's opener streaming into the Concept room: one more piece of 256
// characters shown in a message that already holds 16 KB (the baseline) or
// 1 MB, up to the window's next paint. Showing streamed text should cost
// the window only the new text, so the pair should stay near 1×. The
// message sits in a scrolled transcript, as in the room, kept at its end.
#include "concept/OpenerStreamingMessage.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString prose(qsizetype size)
{
    static const QString sentence =
        QStringLiteral("The harbour was quiet that morning and the boats waited for the tide to turn. ");
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; text.size() < size; ++i)
        text += (i % 9 == 8) ? sentence.trimmed() + QStringLiteral("\n\n") : sentence;
    return text.left(size);
}

void BM_OpenerPieceShown(benchmark::State &state)
{
    const qsizetype held = state.range(0);
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto *message = new OpenerStreamingMessage;
    scroll.setWidget(message);
    scroll.resize(760, 600);
    scroll.show();
    const std::optional<QString> anchor = QStringLiteral("the tide");
    QString text = prose(held);
    message->setContent(text, anchor);
    QCoreApplication::processEvents();
    const QString piece = prose(256);
    for (auto _ : state) {
        text += piece;
        message->setContent(text, anchor);
        QCoreApplication::sendPostedEvents();
        scroll.verticalScrollBar()->setValue(scroll.verticalScrollBar()->maximum());
        scroll.repaint();
    }
}

} // namespace

BENCHMARK(BM_OpenerPieceShown)
    ->ArgName("held")
    ->Arg(16 * 1024)
    ->Arg(1024 * 1024)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
