// A job run beside the caller (the sounds read while a window opens): it runs once, on a thread of
// its own, Wait and the destructor return only after it has run, and what it threw reaches Wait.

#include "platform/host/host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

namespace polyx {
namespace {

TEST(Background, RunsOnceBesideTheCallerAndIsWaitedFor) {
    std::atomic<int> runs{0};
    std::thread::id where;
    {
        host::Background job([&] {
            where = std::this_thread::get_id();
            ++runs;
        });
        job.Wait();
        EXPECT_EQ(runs.load(), 1);
        EXPECT_NE(where, std::this_thread::get_id());
        job.Wait();  // a second wait has nothing more to wait for
    }
    EXPECT_EQ(runs.load(), 1);

    // Left without a Wait, the destructor waits.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    bool done = false;
    {
        host::Background job([&] {
            released.wait();
            done = true;
        });
        release.set_value();
    }
    EXPECT_TRUE(done);
}

TEST(Background, WaitThrowsWhatTheJobThrew) {
    host::Background job([] { throw std::runtime_error("no sounds folder"); });
    try {
        job.Wait();
        ADD_FAILURE() << "Wait returned";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no sounds folder");
    }
    EXPECT_NO_THROW(job.Wait()) << "thrown once";
    // A job that throws and is never waited for is dropped quietly.
    { host::Background dropped([] { throw std::runtime_error("unseen"); }); }
}

}  // namespace
}  // namespace polyx
