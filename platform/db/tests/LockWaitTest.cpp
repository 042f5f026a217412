// Waiting for another program's lock: a read whose statements each wait
// their turn behind another program's writes is told with the engine's busy
// error once its waits add up to a bounded time, however many statements it
// has; the next read has the whole time again, however long the one before
// waited.
#include "platform/db/src/WaitBudget.h"
#include "platform/db/tests/ExpectDbError.h"
#include "platform/db/tests/ItemsTest.h"
#include "testing/OtherDatabaseProgram.h"

#include <sqlite3.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace platform::db::testing {
namespace {

using beacon::testing::OtherDatabaseProgram;

using namespace std::chrono_literals;
using detail::WaitBudget;

// Waits run on a clock of the test's own: each wait sleeps what the budget
// says until the lock is free (after `locked`) or the budget gives up.
TEST(WaitBudget, WaitsAddUpUntilTimeWithoutWaitingPaysThemBack)
{
    struct Wait {
        WaitBudget::Clock::duration idleBefore; // time without waiting since the last wait
        WaitBudget::Clock::duration locked;     // how long the lock stays held
        bool getsIn;
        bool newAction = false; // the wait's statement begins an action
    };
    const struct Case {
        const char* name;
        std::vector<Wait> waits;
    } cases[] = {
        {"a short wait", {{0s, 50ms, true}}},
        {"a wait just within the limit", {{0s, 3900ms, true}}},
        {"a wait past the limit", {{0s, 10s, false}}},
        {"waits in turn adding up past the limit",
         {{0s, 1500ms, true}, {1ms, 1500ms, true}, {1ms, 1500ms, false}, {1ms, 50ms, false}}},
        {"waits in turn, each a little, adding up",
         {{0s, 700ms, true}, {10ms, 700ms, true}, {10ms, 700ms, true}, {10ms, 700ms, true}, {10ms, 700ms, true},
          {10ms, 700ms, false}}},
        {"waits paid back by as long without waiting", {{0s, 3s, true}, {3s, 3500ms, true}, {4s, 3500ms, true}}},
        {"a wait given up, then one after as long without waiting", {{0s, 10s, false}, {4s, 3s, true}}},
        {"a wait given up, then one at once", {{0s, 10s, false}, {1ms, 50ms, false}}},
        {"actions in turn, each waiting nearly the limit",
         {{0s, 3500ms, true, true}, {1ms, 3500ms, true, true}, {1ms, 3500ms, true, true}}},
        {"an action after one that gave up", {{0s, 10s, false, true}, {1ms, 3s, true, true}}},
        {"an action's later waits adding up past the limit",
         {{0s, 2500ms, true, true}, {1ms, 1s, true}, {1ms, 1s, false}, {1ms, 3s, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaitBudget budget(4s);
        WaitBudget::Clock::time_point now{};
        for (std::size_t i = 0; i < c.waits.size(); ++i) {
            const Wait& wait = c.waits[i];
            now += wait.idleBefore;
            if (wait.newAction) budget.begin();
            const WaitBudget::Clock::time_point free = now + wait.locked;
            bool gotIn = false;
            for (int attempt = 0;; ++attempt) {
                const WaitBudget::Clock::duration sleep = budget.next(attempt, now);
                if (sleep <= WaitBudget::Clock::duration::zero()) break;
                EXPECT_LE(sleep, 100ms);
                now += sleep;
                if ((gotIn = now >= free)) break;
            }
            EXPECT_EQ(gotIn, wait.getsIn) << "wait " << i;
        }
    }
}

// Another program takes its write lock before each statement and lets go
// of it a while later; each statement waits alone less than the limit. As
// one read (an action scope) the statements together wait more, and the read
// is told with the busy error, which the connection keeps; as reads of their
// own, each has the whole limit, whatever the one before waited.
struct LockedStatements {
    const char* name;
    bool oneRead;
    std::vector<std::chrono::milliseconds> locked; // how long the lock is held before each statement
    int told;                                      // the statement told with the busy error, or -1
};

void PrintTo(const LockedStatements& c, std::ostream* os) { *os << c.name; }

class LockWait : public ItemsTest, public ::testing::WithParamInterface<LockedStatements> {};

TEST_P(LockWait, StatementsWaitForAnotherProgramWithinTheirAction)
{
    const LockedStatements& c = GetParam();
    OtherDatabaseProgram other(path);
    std::optional<ActionScope> read;
    if (c.oneRead) read.emplace(server);
    int told = -1;
    for (std::size_t statement = 0; statement < c.locked.size() && told < 0; ++statement) {
        ASSERT_EQ(other("sql BEGIN EXCLUSIVE"), "ok");
        std::thread release([&] {
            std::this_thread::sleep_for(c.locked[statement]);
            EXPECT_EQ(other("sql ROLLBACK"), "ok");
        });
        server->clearErrors();
        try {
            open(server, LockType::ReadOnly, "SELECT count(*) FROM ITEMS", CommandType::Text);
        } catch (const DbError& e) {
            told = static_cast<int>(statement);
            EXPECT_EQ(e.nativeError() & 0xff, SQLITE_BUSY) << e.what();
            EXPECT_FALSE(server->errors().empty());
        }
        release.join();
    }
    EXPECT_EQ(told, c.told);
}

const LockedStatements kLockedStatements[] = {
    {"OneReadOfStatementsThatEachWait", true, {2500ms, 2500ms, 2500ms}, 1},
    {"ReadsInTurnAfterALongWait", false, {2500ms, 2500ms}, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, LockWait, ::testing::ValuesIn(kLockedStatements),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::db::testing
