// Typing in the brief document editor: the Pages field and the plain text of
// a 300-page reference against a 3-page one, each keystroke followed by a
// paint of the editor; building the editor on the long reference; and the
// turns in which the reading text makes its views after opening, with the
// longest of them. The references are real PDFs, typeset at the start of the
// run and read through the application's own PDF import.
#include "brief/core/BriefDocumentEditorModel.h"
#include "brief/engine/BriefFileImporter.h"
#include "brief/views/BriefDocumentEditor.h"
#include "brief/views/BriefReadingText.h"
#include "core/Clock.h"
#include "model/brief/BriefDocument.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>
#include <map>

using namespace scrivet;

namespace {

// A book's pages as HTML: a chapter heading every tenth page, paragraphs of
// varied sentences, each page ending in a page break.
QString bookHtml(int pages)
{
    static const QStringList sentences = {
        QStringLiteral("The committee met in the long room above the harbour office."),
        QStringLiteral("Records from the period show that the tide tables were revised twice."),
        QStringLiteral("Each report was read aloud before it was entered into the ledger."),
        QStringLiteral("Several witnesses described the weather as unusually still for the season."),
        QStringLiteral("The survey of the northern shore took three summers to complete."),
        QStringLiteral("Not every finding was accepted, and some were quietly set aside."),
        QStringLiteral("Later historians disagreed about how much the harbour master knew."),
    };
    QString html;
    int sentence = 0;
    for (int page = 1; page <= pages; ++page) {
        if (page % 10 == 1)
            html += QStringLiteral("<h1>Chapter %1</h1>").arg(page / 10 + 1);
        for (int paragraph = 0; paragraph < 3; ++paragraph) {
            html += QStringLiteral("<p>");
            for (int i = 0; i < 5 + (page + paragraph) % 3; ++i)
                html += sentences.at(sentence++ % sentences.size()) + u' ';
            html += QStringLiteral("</p>");
        }
        html += page < pages ? QStringLiteral("<p style=\"page-break-after: always\">Page %1 ends here.</p>").arg(page)
                             : QStringLiteral("<p>The end.</p>");
    }
    return html;
}

// The imported text of a typeset PDF of `pages` pages, written once per run.
const BriefFileImporter::Imported &imported(int pages)
{
    static QTemporaryDir folder;
    static std::map<int, BriefFileImporter::Imported> made;
    const auto found = made.find(pages);
    if (found != made.end())
        return found->second;
    const QString path = folder.filePath(QStringLiteral("reference-%1.pdf").arg(pages));
    {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(300);
        QTextDocument book;
        book.setHtml(bookHtml(pages));
        book.print(&writer);
    }
    return made.emplace(pages, BriefFileImporter::importFile(path, {})).first->second;
}

std::unique_ptr<BriefDocument> document(int pages)
{
    const ManualClock clock(QDateTime::currentDateTimeUtc());
    const BriefFileImporter::Imported &pdf = imported(pages);
    auto document =
        std::make_unique<BriefDocument>(BriefRole::reference, pdf.title, pdf.text, pdf.sourceFilename, clock);
    document->selectedPages.set(pdf.suggestedSelection);
    return document;
}

// One turn of the event loop and a paint of the editor: what a frame costs.
void turnAndPaint(BriefDocumentEditor &editor)
{
    QCoreApplication::processEvents();
    editor.repaint();
}

// Turns the event loop until the reading text has made all its views, so a
// keystroke's figure is the keystroke's own work (`fillReadingText` times
// the turns before).
void settle(BriefDocumentEditor &editor)
{
    for (auto *reading = editor.findChild<BriefReadingText *>(); reading && !reading->isComplete();)
        turnAndPaint(editor);
    turnAndPaint(editor);
}

void typePages(benchmark::State &state)
{
    auto doc = document(int(state.range(0)));
    BriefDocumentEditorModel model(*doc);
    BriefDocumentEditor editor(model, std::nullopt, {});
    editor.resize(900, 800);
    editor.show();
    settle(editor);
    bool odd = false;
    for (auto _ : state) {
        model.setSelection(odd ? QStringLiteral("1-2") : QStringLiteral("1-3"));
        odd = !odd;
        turnAndPaint(editor);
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
    settle(editor);
    auto *plain = editor.findChild<QPlainTextEdit *>(QStringLiteral("document-text"));
    for (auto _ : state) {
        plain->insertPlainText(QStringLiteral("x"));
        turnAndPaint(editor);
    }
}
BENCHMARK(typeText)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond);

void openEditor(benchmark::State &state)
{
    auto doc = document(int(state.range(0)));
    for (auto _ : state) {
        BriefDocumentEditorModel model(*doc);
        BriefDocumentEditor editor(model, std::nullopt, {});
        editor.resize(900, 800);
        editor.show();
        editor.repaint();
    }
}
BENCHMARK(openEditor)->Arg(3)->Arg(300)->Unit(benchmark::kMillisecond);

// From the editor shown to the reading text complete, one frame per turn; the
// counter is the longest frame, which a keystroke made meanwhile adds to.
void fillReadingText(benchmark::State &state)
{
    auto doc = document(int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        BriefDocumentEditorModel model(*doc);
        BriefDocumentEditor editor(model, std::nullopt, {});
        editor.resize(900, 800);
        editor.show();
        editor.repaint();
        auto *reading = editor.findChild<BriefReadingText *>();
        while (!reading->isComplete()) {
            QElapsedTimer frame;
            frame.start();
            turnAndPaint(editor);
            longest = std::max(longest, double(frame.nsecsElapsed()) / 1e6);
        }
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(fillReadingText)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int pages = int(document(300)->text().count(QChar(u'\f'))) + 1;
    benchmark::AddCustomContext("referencePages", std::to_string(pages));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
