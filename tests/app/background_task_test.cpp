// Work on a pool handed back to the UI thread: dropped for a receiver that
// is gone, failures as their descriptions.
#include <QtTest>
#include <memory>
#include <stdexcept>

#include "app_test_support.h"
#include "errors/domain_error.h"
#include "shell/background_task.h"

using namespace vibeloom;
using namespace vibeloom::app;

// Checks that runInBackground hands a worker's result to its receiver through the event loop,
// unless that receiver has been destroyed, and that attempt turns exceptions into error texts.
class BackgroundTaskTest : public QObject {
    Q_OBJECT

  private slots:
    void handBackIsDroppedForAReceiverThatIsGone() {
        QThreadPool pool;
        apptest::Latch latch;
        int delivered = 0;
        auto gone = std::make_unique<QObject>();
        QObject kept;
        runInBackground(
            pool, gone.get(),
            [&latch] {
                latch.wait();
                return 1;
            },
            [&delivered](const Outcome<int>&) { delivered += 1; });
        runInBackground(
            pool, &kept, [] { return 2; },
            [&delivered](const Outcome<int>& outcome) {
                // Only the kept receiver's 10 * 2 should arrive; a delivery for the gone one would
                // make it 21.
                delivered += 10 * outcome.value.value_or(0);
            });
        // The latch keeps the first job from finishing before its receiver is gone.
        gone.reset();
        latch.release();
        pool.waitForDone();
        // waitForDone covers the workers alone; the hand-back still needs the event loop.
        QTRY_COMPARE(delivered, 20);
        // Leaves time for an unwanted delivery to show.
        QTest::qWait(20);
        QCOMPARE(delivered, 20);
    }

    void failuresBecomeTheirDescriptions() {
        // The lambda only throws, so it needs its return type spelled out.
        const auto domain = attempt([]() -> int {
            throw DomainError(ErrorCode::reactionStatsOpen, ErrorKind::notFound,
                              "unable to open database file");
        });
        QVERIFY(!domain.value);
        QCOMPARE(domain.error, QString("unable to open database file"));
        const auto plain =
            attempt([]() -> int { throw std::invalid_argument("limit out of range"); });
        QCOMPARE(plain.error, QString("limit out of range"));
        const auto fine = attempt([] { return 7; });
        QCOMPARE(fine.value.value_or(0), 7);
        QVERIFY(fine.error.isNull());
    }
};

QTEST_MAIN(BackgroundTaskTest)
#include "background_task_test.moc"
