// Calls onto the UI thread: blocking and posted, in order, from any thread.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/test_driver.h"
#include "platform/ui/ui_thread.h"

namespace uit = ui::test;

namespace {

// The test body runs on the UI thread, and from there a blocking call runs its function before
// returning, with no event processing needed.
TEST(UiThread, BlockingCallOnTheUiThreadRunsAtOnce) {
    ASSERT_TRUE(ui::IsUiThread());
    bool ran = false;
    ui::CallOnUiThread([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// A posted function stays queued until the loop processes events.
TEST(UiThread, PostedCallsWaitForTheLoop) {
    bool ran = false;
    ui::PostToUiThread([&] { ran = true; });
    EXPECT_FALSE(ran);
    uit::ProcessEvents();
    EXPECT_TRUE(ran);
}

TEST(UiThread, CallsFromAWorkerRunOnTheUiThreadInOrder) {
    std::vector<int> order;  // touched on the UI thread only
    std::atomic<bool> workerDone{false};
    std::atomic<bool> allOnUiThread{true};
    std::thread worker([&] {
        EXPECT_FALSE(ui::IsUiThread());
        // Steps 0, 3, 6 … 48 (17 of the 50) are blocking and the rest posted; the final 0 to 49
        // order shows both kinds run in call order.
        for (int i = 0; i < 50; ++i) {
            const bool blocking = i % 3 == 0;
            auto step = [&, i] {
                if (!ui::IsUiThread()) allOnUiThread = false;
                order.push_back(i);
            };
            if (blocking) {
                ui::CallOnUiThread(step);
                // The caller waits: its step is in before it goes on.
                bool seen = false;
                // This second blocking call runs after step i and every step posted before it, so
                // i must be last.
                ui::CallOnUiThread([&] { seen = !order.empty() && order.back() == i; });
                EXPECT_TRUE(seen);
            } else {
                ui::PostToUiThread(step);
            }
        }
        workerDone = true;
    });
    // The worker's blocking calls return only once the UI thread runs them, so this wait has to
    // keep processing events.
    EXPECT_TRUE(uit::WaitUntil([&] { return workerDone.load(); }, 10000));
    worker.join();
    // Step 49 is posted after the last blocking step 48, so it may still be queued after join.
    uit::ProcessEvents();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[size_t(i)], i);
    EXPECT_TRUE(allOnUiThread);
}

}  // namespace
