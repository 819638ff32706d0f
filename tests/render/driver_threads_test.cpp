// The software GL driver gets a few raster threads, not one per core, unless the user says.

#include "platform/window/window.h"
#include "render/display_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace polyx {
namespace {

TEST(DriverThreads, AFewUnlessTheUserSetsThem) {
    struct Case { const char* current; unsigned cores; std::optional<int> expected; };
    // With nothing set, the expected count is the smaller of the core count and 4. Any value
    // already set, even an empty one, means hands off.
    const Case cases[] = {
        {nullptr, 15, 4}, {nullptr, 64, 4}, {nullptr, 4, 4}, {nullptr, 2, 2}, {nullptr, 1, 1},
        {nullptr, 0, std::nullopt},  // unknown: the driver counts for itself
        {"12", 15, std::nullopt}, {"0", 15, std::nullopt}, {"", 15, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DriverThreadsToSet(c.current, c.cores), c.expected)
            << (c.current ? c.current : "(unset)") << " with " << c.cores << " cores";
}

int ThreadsNamed(const std::string& prefix) {
    int n = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            // A thread can end between the listing and the opening of its file; the read then
            // fails and it is not counted.
            if (std::getline(comm, name) && name.rfind(prefix, 0) == 0) ++n;
        }
        closedir(tasks);
    }
    return n;
}

TEST(DriverThreads, AWindowStartsNoMoreThanFourRasterThreads) {
    const testing::DisplayVerdict verdict = testing::EnsureDisplay();
    if (verdict.skipped) GTEST_SKIP() << verdict.message;
    // The child has already run the whole test, so the parent only takes over its result.
    if (!verdict.runHere) {
        EXPECT_EQ(verdict.childExit, 0) << verdict.message;
        return;
    }
    ::unsetenv("LP_NUM_THREADS");
    WindowOptions options;
    options.hidden = true;
    options.vsync = false;
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(options);
    } catch (const std::exception& e) {
        // The skipped child exits with 0, so without this note the parent would report a pass.
        testing::ReportSkipToParent(e.what());
        GTEST_SKIP() << e.what();
    }
    const char* set = std::getenv("LP_NUM_THREADS");
    ASSERT_NE(set, nullptr);
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Creating the window must have set the variable, as it was cleared just before: "2" on two
    // cores, "4" on sixteen.
    EXPECT_EQ(std::string(set), std::to_string(std::min(cores, 4)));
    if (window->GlDescription().find("llvmpipe") == std::string::npos) GTEST_SKIP() << "not the software driver";
    const int raster = ThreadsNamed("llvmpipe-");
    // Guards the upper limit below, which a count of zero would also meet if the thread names no
    // longer matched the prefix.
    EXPECT_GE(raster, 1);
    EXPECT_LE(raster, std::min(cores, 4)) << "raster threads running";
}

}  // namespace
}  // namespace polyx
