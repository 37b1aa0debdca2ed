/*
 * Checks what mappedFuture does with each way a source future can end: with a value, with a
 * failure, without a value, or with its context object gone. The tests map a source, wait with
 * awaitFuture where an ordinary end is expected, and read a failure through futureError, which
 * gives an empty optional when there is none. Cancellation is followed in both directions, from
 * source to result and back.
 */
#include "Awaiting.h"
#include "llm/MappedFuture.h"

#include <QPromise>
#include <QTest>

using namespace scrivet;

class TestMappedFuture : public QObject {
    Q_OBJECT

private slots:
    void mapsAValueOnTheContextsThread()
    {
        QObject context;
        QPromise<int> source;
        source.start();
        QFuture<QString> mapped = mappedFuture(source.future(), &context, [&context](int value) {
            Q_ASSERT(QThread::currentThread() == context.thread());
            return QString::number(value * 2);
        });
        // The source is still pending when it is mapped, so the transform has to run later, once
        // this value arrives: 21 doubled is written as "42".
        source.addResult(21);
        source.finish();
        QVERIFY(awaitFuture(mapped));
        QCOMPARE(mapped.result(), QStringLiteral("42"));
    }

    void failuresPassThroughAndThrowsFail()
    {
        QObject context;
        QFuture<int> failed =
            QtFuture::makeExceptionalFuture<int>(std::make_exception_ptr(LLMError::overloaded(QStringLiteral("busy"))));
        QFuture<int> passed = mappedFuture(failed, &context, [](int value) { return value; });
        QVERIFY(awaitFuture(passed));
        // The source's error comes out as an equal LLMError, not wrapped in another one, and the
        // transform has no value to work on.
        QCOMPARE(futureError(passed), LLMError::overloaded(QStringLiteral("busy")));

        QFuture<int> thrown = mappedFuture(QtFuture::makeReadyFuture(1), &context,
                                           [](int) -> int { throw LLMError::decodingFailed(QStringLiteral("bad")); });
        QVERIFY(awaitFuture(thrown));
        QCOMPARE(futureError(thrown), LLMError::decodingFailed(QStringLiteral("bad")));
    }

    void voidResultsAndVoidSources()
    {
        QObject context;
        QFuture<void> dropped = mappedFuture(QtFuture::makeReadyFuture(5), &context, [](int) {});
        QVERIFY(awaitFuture(dropped));
        QCOMPARE(futureError(dropped), std::nullopt);
        // A cancelled future can also report no error, as the test with the destroyed context
        // shows, so the check above does not prove a normal end by itself.
        QVERIFY(!dropped.isCanceled());

        QFuture<int> fromVoid = mappedFuture(QtFuture::makeReadyFuture(), &context, [] { return 7; });
        QVERIFY(awaitFuture(fromVoid));
        QCOMPARE(fromVoid.result(), 7);
    }

    void aSourceEndingWithoutAValueGivesCancelled()
    {
        QObject context;
        QPromise<int> source;
        source.start();
        QFuture<int> mapped = mappedFuture(source.future(), &context, [](int value) { return value; });
        // Cancelling and then finishing leaves the source with no result, and the mapped future
        // must report that as an LLMError instead of ending empty.
        source.future().cancel();
        source.finish();
        QVERIFY(awaitFuture(mapped));
        QCOMPARE(futureError(mapped), LLMError::cancelled());
    }

    void cancellingTheResultCancelsTheSource()
    {
        QObject context;
        QPromise<void> source;
        source.start();
        QFuture<void> mapped = mappedFuture(source.future(), &context, [] {});
        mapped.cancel();
        // The macro keeps the event loop turning while it waits, so the cancellation may reach the
        // source some turns after the call.
        QTRY_VERIFY(source.isCanceled());
        source.finish();
    }

    // The transform never runs on a dead context; the call is stopped and
    // the result ends cancelled.
    void aContextDestroyedFirstCancelsBoth()
    {
        auto context = std::make_unique<QObject>();
        QPromise<int> source;
        source.start();
        bool ran = false;
        QFuture<int> mapped = mappedFuture(source.future(), context.get(), [&ran](int value) {
            ran = true;
            return value;
        });
        context.reset();
        // No event loop runs between the reset and these checks, so both futures must already be
        // settled when the context's destructor returns.
        QVERIFY(source.isCanceled());
        QVERIFY(mapped.isFinished());
        QVERIFY(mapped.isCanceled());
        QCOMPARE(futureError(mapped), std::nullopt);
        source.addResult(1);
        source.finish();
        // A late value has just been sent, and this gives a call still in the queue its chance to
        // run before the flag is read.
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(TestMappedFuture)
#include "tst_mapped_future.moc"
