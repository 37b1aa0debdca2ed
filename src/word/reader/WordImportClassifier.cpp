/*
 * Gets a draft's opening classified through a streaming request and hands the outcome back as a
 * future. Each request is run by an object that owns the stream and the promise and deletes itself
 * once it is settled or cancelled. Separately, an excerpt of limited length can be cut from a
 * draft's body.
 */
#include "word/reader/WordImportClassifier.h"

#include "core/Text.h"
#include "word/markdown/DocxMarkdown.h"

#include <QFutureWatcher>
#include <QPromise>

namespace scrivet {

namespace {

using Result = std::optional<ImportClassification>;

// One classification: reads the stream until the classification lands, the
// stream ends, or the caller cancels; then drops the stream, which ends the
// request, and deletes itself.
class ClassificationRun final : public QObject {
public:
    explicit ClassificationRun(std::unique_ptr<ImportOpenerStream> stream) : m_stream(std::move(stream))
    {
        m_promise.start();
        connect(m_stream.get(), &ImportOpenerStream::eventsAvailable, this, &ClassificationRun::drain);
        connect(m_stream.get(), &ImportOpenerStream::finished, this, &ClassificationRun::drain);
        // Connected before the future is set, so that an early cancellation is not missed.
        connect(&m_watcher, &QFutureWatcherBase::canceled, this, &ClassificationRun::cancel);
        m_watcher.setFuture(m_promise.future());
        // Whatever arrived before the connections were made.
        QMetaObject::invokeMethod(this, &ClassificationRun::drain, Qt::QueuedConnection);
    }

    QFuture<Result> future() { return m_promise.future(); }

private:
    void drain()
    {
        // An empty stream pointer means the run is over; calls still queued until deletion must do
        // nothing.
        if (!m_stream)
            return;
        for (const ImportOpenerEvent &event : m_stream->takeEvents()) {
            if (event.kind == ImportOpenerEvent::Kind::classificationLanded) {
                settle(event.classification, nullptr);
                return;
            }
        }
        // Checked after the events, so a classification in the last batch wins over an error that
        // ended the stream.
        if (m_stream->isFinished())
            settle(std::nullopt, m_stream->error());
    }

    void cancel()
    {
        if (!m_stream)
            return;
        m_stream.reset();
        m_promise.finish();
        deleteLater();
    }

    // Ends the run with a failure if there is an error, otherwise with a result, which is empty
    // when the stream ended without a classification.
    void settle(const Result &result, std::exception_ptr error)
    {
        m_stream.reset();
        if (error)
            m_promise.setException(error);
        else
            m_promise.addResult(result);
        m_promise.finish();
        deleteLater();
    }

    std::unique_ptr<ImportOpenerStream> m_stream;
    QPromise<Result> m_promise;
    QFutureWatcher<Result> m_watcher;
};

// Splits at blank lines after unifying line ends; pieces that are empty after trimming vanish, so
// extra blank lines add no paragraphs.
QStringList outlineParagraphs(const QString &body)
{
    QString unified = body;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList found;
    for (const QString &piece : unified.split(QStringLiteral("\n\n"))) {
        const QString trimmed = text::trimmed(piece);
        if (!trimmed.isEmpty())
            found.append(trimmed);
    }
    return found;
}

QStringList wordsOf(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return text.split(space, Qt::SkipEmptyParts);
}

} // namespace

WordImportClassifier::WordImportClassifier(ImportOpenerStreaming &opener) : m_opener(opener)
{
}

QString WordImportClassifier::typedText(const QString &opening)
{
    return QStringLiteral("The opening of a finished draft I'm bringing in from Word:\n\n") + opening;
}

QFuture<Result> WordImportClassifier::classifyImport(const QString &opening)
{
    // The run has no parent and is not stored, as it deletes itself when done.
    auto *run = new ClassificationRun(m_opener.streamTypedOpener(typedText(opening)));
    return run->future();
}

QString WordImportClassifier::openingExcerpt(const QString &body, qsizetype wordLimit)
{
    QStringList taken;
    qsizetype total = 0;
    for (const QString &paragraph : outlineParagraphs(body)) {
        if (DocxMarkdown::isNoteDefinition(paragraph))
            continue;
        const QStringList words = wordsOf(paragraph);
        if (total + words.size() <= wordLimit) {
            taken.append(paragraph);
            total += words.size();
            continue;
        }
        // With a limit of 10 and paragraphs of 6 and 7 words, the first is kept whole and the
        // second is cut to 4 words, joined by single spaces. With no budget left nothing is added.
        // Either way the loop stops, so a shorter paragraph further on cannot slip in.
        const qsizetype budget = wordLimit - total;
        if (budget >= 1)
            taken.append(QStringList(words.first(budget)).join(u' ') + QStringLiteral(" \u2026"));
        break;
    }
    return taken.join(QStringLiteral("\n\n"));
}

} // namespace scrivet
