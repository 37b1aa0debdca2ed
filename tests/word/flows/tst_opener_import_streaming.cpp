/*
 * Checks that an import's classification runs over whatever opener stream an OpenerGenerating
 * hands out. The fake opener records each input and keeps the feeding end of the stream it
 * returns, so a test can play the model: yield text, fail, or see whether the request is still
 * wanted. A request has to be started before feeds is touched, because the list stays empty until
 * streamOpener has run.
 */
#include "discovery/OpenerGenerating.h"
#include "discovery/OpenerService.h"
#include "llm/LLMStream.h"
#include "word/flows/OpenerImportStreaming.h"
#include "word/reader/WordImportClassifier.h"

#include <QFutureWatcher>
#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;

namespace {

// The door's opener over a stream the test feeds.
class FedOpener final : public OpenerGenerating {
public:
    std::unique_ptr<PartialStream<OpenerPartial>> streamOpener(const OpenerInput &input) override
    {
        inputs << input;
        auto [source, feed] = LLMStream::create();
        // Inputs and feeds grow together, one entry a call, so the same index in both belongs to
        // the same request.
        feeds.push_back(std::move(feed));
        return OpenerService::parseOpenerStream(std::move(source));
    }

    QList<OpenerInput> inputs;
    std::vector<LLMStreamFeed> feeds;
};

const QString classification = QStringLiteral("<classification>\n<form>essay</form>\n"
                                              "<writing_type>academicPaper</writing_type>\n<mode>analytical</mode>\n"
                                              "<modifiers>artistic</modifiers>\n</classification>\n");

} // namespace

class TestOpenerImportStreaming : public QObject {
    Q_OBJECT

private slots:
    void classifiesThroughTheDoorsOpener()
    {
        FedOpener opener;
        OpenerImportStreaming streaming(opener);
        WordImportClassifier classifier(streaming);
        QFuture<std::optional<ImportClassification>> future =
            classifier.classifyImport(QStringLiteral("Rivers keep what we forget."));
        QCOMPARE(opener.inputs.size(), 1);
        // get_if gives null when the input holds another alternative, so the check has to come
        // before text is read.
        const auto *typed = std::get_if<OpenerInput::Typed>(&opener.inputs.constFirst().value);
        QVERIFY(typed);
        QCOMPARE(typed->text, WordImportClassifier::typedText(QStringLiteral("Rivers keep what we forget.")));

        // The stream is not ended here: the finished classification block alone has to complete
        // the future.
        opener.feeds.front().yield(AnthropicStreamEvent::textDelta(classification));
        QFutureWatcher<std::optional<ImportClassification>> watcher;
        // The spy is in place before setFuture, so a future that is already done cannot report
        // finished unseen.
        QSignalSpy done(&watcher, &QFutureWatcherBase::finished);
        watcher.setFuture(future);
        QVERIFY(done.wait(2000));
        const std::optional<ImportClassification> result = future.result();
        QVERIFY(result);
        QCOMPARE(result->writingType, std::optional(WritingType::academicPaper));
        QCOMPARE(result->mode, std::optional(Mode::analytical));
        QCOMPARE(result->modifiers, std::set<Modifier>{Modifier::artistic});
    }

    void aFailedStreamFailsTheClassification()
    {
        FedOpener opener;
        OpenerImportStreaming streaming(opener);
        std::unique_ptr<ImportOpenerStream> stream = streaming.streamTypedOpener(QStringLiteral("x"));
        QSignalSpy finished(stream.get(), &ImportOpenerStream::finished);
        opener.feeds.front().fail(LLMError::unauthorized(QStringLiteral("no key")));
        // wait counts only signals that arrive while it runs, so the failure has to come through
        // the event loop and not from inside fail().
        QVERIFY(finished.wait(2000));
        QVERIFY(stream->isFinished());
        QVERIFY(stream->error());
        QVERIFY(stream->takeEvents().empty());
    }

    void droppingTheStreamEndsTheRequest()
    {
        FedOpener opener;
        OpenerImportStreaming streaming(opener);
        std::unique_ptr<ImportOpenerStream> stream = streaming.streamTypedOpener(QStringLiteral("x"));
        // Shows the feed was live first, so that the inactive state below can only come from
        // dropping the stream.
        QVERIFY(opener.feeds.front().isActive());
        stream.reset();
        QVERIFY(!opener.feeds.front().isActive());
    }
};

QTEST_GUILESS_MAIN(TestOpenerImportStreaming)
#include "tst_opener_import_streaming.moc"
