// Typing in the brief document editor: the Pages field and the plain text of
// a 300-page reference against a 3-page one, each keystroke followed by a
// paint of the editor; and building the editor on the long reference.
#include "brief/core/BriefDocumentEditorModel.h"
#include "brief/views/BriefDocumentEditor.h"
#include "core/Clock.h"
#include "model/brief/BriefDocument.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString reference(int pages)
{
    QString text;
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            text += QChar(u'\f');
        text += QStringLiteral("# Chapter %1\n\n").arg(page);
        for (int paragraph = 0; paragraph < 4; ++paragraph) {
            for (int word = 0; word < 90; ++word)
                text += QStringLiteral("common ");
            text += QStringLiteral("\n\n");
        }
    }
    return text;
}

std::unique_ptr<BriefDocument> document(int pages)
{
    const ManualClock clock(QDateTime::currentDateTimeUtc());
    return std::make_unique<BriefDocument>(BriefRole::reference, QStringLiteral("Book"), reference(pages), std::nullopt,
                                           clock);
}

void typePages(benchmark::State &state)
{
    auto doc = document(int(state.range(0)));
    BriefDocumentEditorModel model(*doc);
    BriefDocumentEditor editor(model, std::nullopt, {});
    editor.resize(900, 800);
    editor.show();
    QCoreApplication::processEvents();
    bool odd = false;
    for (auto _ : state) {
        model.setSelection(odd ? QStringLiteral("1-2") : QStringLiteral("1-3"));
        odd = !odd;
        QCoreApplication::processEvents();
        editor.repaint();
    }
}
BENCHMARK(typePages)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond);

void typeText(benchmark::State &state)
{
    auto doc = document(int(state.range(0)));
    BriefDocumentEditorModel model(*doc);
    model.setEditingText(true);
    BriefDocumentEditor editor(model, std::nullopt, {});
    editor.resize(900, 800);
    editor.show();
    QCoreApplication::processEvents();
    auto *plain = editor.findChild<QPlainTextEdit *>(QStringLiteral("document-text"));
    for (auto _ : state) {
        plain->insertPlainText(QStringLiteral("x"));
        QCoreApplication::processEvents();
        editor.repaint();
    }
}
BENCHMARK(typeText)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond);

void openEditor(benchmark::State &state)
{
    auto doc = document(300);
    for (auto _ : state) {
        BriefDocumentEditorModel model(*doc);
        BriefDocumentEditor editor(model, std::nullopt, {});
        editor.resize(900, 800);
        editor.show();
        editor.repaint();
    }
}
BENCHMARK(openEditor)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
