// The replaceable clock: fixed in tests, the system clock otherwise.

#include "common/Clock.h"

#include "QtPrinters.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using vendas::Clock;

namespace {

// Checks that a time fixed in Clock is returned unchanged, is seen from other threads and gives
// way to the system clock on reset. The fixed time is state shared by the whole process, so the
// fixture resets it after each test, even a failed one; without that, a fixed time would leak into
// later tests.
class ClockFixo : public ::testing::Test {
protected:
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST_F(ClockFixo, FixedTimeIsReturnedUntilReset)
{
    // A leap day two seconds before midnight: today() must give the date of the fixed instant, not
    // that of the machine.
    const QDateTime instante(QDate(2024, 2, 29), QTime(23, 59, 58));
    Clock::setFixed(instante);
    EXPECT_TRUE(Clock::isFixed());
    EXPECT_EQ(Clock::now(), instante);
    EXPECT_EQ(Clock::today(), QDate(2024, 2, 29));
    // It does not advance on its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Clock::now(), instante);

    Clock::reset();
    EXPECT_FALSE(Clock::isFixed());
    const QDateTime antes = QDateTime::currentDateTime();
    const QDateTime agora = Clock::now();
    // antes is taken before now(), so the difference cannot be negative if the system clock is in
    // use; five seconds leave room for a slow machine.
    EXPECT_LE(antes.msecsTo(agora), 5000);
    EXPECT_GE(antes.msecsTo(agora), 0);
}

TEST_F(ClockFixo, InvalidTimeMeansSystemClock)
{
    // A valid time goes in first so that the invalid one has something to clear.
    Clock::setFixed(QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
    Clock::setFixed(QDateTime());
    EXPECT_FALSE(Clock::isFixed());
    EXPECT_EQ(Clock::today(), QDate::currentDate());
}

TEST_F(ClockFixo, WorkerThreadsSeeTheFixedTime)
{
    const QDateTime instante(QDate(2023, 12, 31), QTime(12, 0));
    Clock::setFixed(instante);
    QDateTime vistoNaThread;
    std::thread worker([&] { vistoNaThread = Clock::now(); });
    // The join comes before the read of vistoNaThread, so the two threads do not touch it at once.
    worker.join();
    EXPECT_EQ(vistoNaThread, instante);
}

TEST_F(ClockFixo, ConcurrentSetAndReadIsSafe)
{
    // Readers on several threads while the time is changed: every read is one of the set values.
    const QDateTime a(QDate(2024, 1, 1), QTime(8, 0));
    const QDateTime b(QDate(2024, 6, 1), QTime(18, 0));
    Clock::setFixed(a);
    std::atomic<bool> errado { false };
    std::vector<std::thread> leitores;
    for (int t = 0; t < 4; ++t) {
        leitores.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                const QDateTime v = Clock::now();
                // A value that mixed parts of both instants would equal neither and set the flag.
                if (v != a && v != b)
                    errado = true;
            }
        });
    }
    for (int i = 0; i < 2000; ++i)
        Clock::setFixed(i % 2 ? a : b);
    for (auto& l : leitores)
        l.join();
    EXPECT_FALSE(errado);
}
