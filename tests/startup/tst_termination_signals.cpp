#include "startup/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>

using namespace scrivet;
using namespace std::chrono_literals;

namespace {

// Long enough never to pass during a test; short enough to end a hung one.
constexpr auto neverInATest = 60s;

// The watchdog's way out, recorded instead of taken.
struct RecordedExit {
    std::promise<int> signal;
    std::future<int> called = signal.get_future();

    TerminationSignals::Watchdog watchdog(std::chrono::milliseconds answerWait, std::chrono::milliseconds quitWait)
    {
        return {answerWait, quitWait, [this](int number) { signal.set_value(number); }};
    }
    bool happens() { return called.wait_for(neverInATest) == std::future_status::ready; }
};

} // namespace

class TestTerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The main thread is kept busy (it never returns to its event loop) or
    // hangs in its quit: the process still ends, with the signal's number.
    void aBusyMainThreadStillEnds_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("answers");
        QTest::newRow("SIGTERM, never taken") << SIGTERM << false;
        QTest::newRow("SIGINT, never taken") << SIGINT << false;
        QTest::newRow("SIGTERM, taken but the quit hangs") << SIGTERM << true;
    }

    void aBusyMainThreadStillEnds()
    {
        QFETCH(int, signal);
        QFETCH(bool, answers);
        RecordedExit exit;
        TerminationSignals termination(answers ? exit.watchdog(neverInATest, 1ms) : exit.watchdog(1ms, neverInATest));
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        ::raise(signal);
        if (answers)
            QVERIFY(requested.wait(10000));
        QVERIFY(exit.happens());
        QCOMPARE(exit.called.get(), signal);
    }

    // The main thread takes the request and its quit ends: the ordered path
    // alone ends the application.
    void anAnsweredQuitEndsWithoutTheWatchdog()
    {
        RecordedExit exit;
        auto termination = std::make_unique<TerminationSignals>(exit.watchdog(neverInATest, neverInATest));
        QSignalSpy requested(termination.get(), &TerminationSignals::terminationRequested);
        ::raise(SIGTERM);
        QVERIFY(requested.wait(10000));
        termination.reset();
        QCOMPARE(exit.called.wait_for(0s), std::future_status::timeout);
    }
};

QTEST_MAIN(TestTerminationSignals)
#include "tst_termination_signals.moc"
