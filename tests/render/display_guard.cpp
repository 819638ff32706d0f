/*
 * Decides whether the current gtest test can go on in this process, and otherwise runs that one
 * test again in a child under xvfb-run. Parent and child are the same binary, told apart by
 * environment variables. The child answers through its exit status and two small files: one with a
 * skip reason, and one ending in .ran that shows it found a display. The parent waits for the
 * child to end, then turns these traces into the verdict.
 */
#include "render/display_guard.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace polyx::testing {
namespace {

constexpr const char* kXvfbRun = "/usr/bin/xvfb-run";
constexpr const char* kChildMark = "POLYX_RENDER_TEST_CHILD";
constexpr const char* kSkipFile = "POLYX_RENDER_TEST_SKIP_FILE";

std::string SelfPath() {
    std::vector<char> buf(4096);
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

std::string BinaryFolder() {
    const std::string self = SelfPath();
    const std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string("./") : self.substr(0, slash + 1);
}

void ReportSkipToParent(const std::string& reason) {
    if (const char* file = std::getenv(kSkipFile); file && *file) std::ofstream(file) << reason;
}

DisplayVerdict EnsureDisplay() {
    DisplayVerdict verdict;
    const char* display = std::getenv("DISPLAY");
    if (display && *display) {
        // Tell a parent that the display came up, so a failure here is a real failure.
        if (const char* file = std::getenv(kSkipFile); file && *file && std::getenv(kChildMark))
            std::ofstream(std::string(file) + ".ran") << "ran";
        verdict.runHere = true;
        return verdict;
    }
    // A marked child must not start another one: without this stop, an xvfb-run that sets no
    // DISPLAY would lead to an endless chain of processes.
    if (std::getenv(kChildMark)) {
        verdict.skipped = true;
        verdict.message = "xvfb-run gave no DISPLAY";
        ReportSkipToParent(verdict.message);
        return verdict;
    }
    if (access(kXvfbRun, X_OK) != 0) {
        verdict.skipped = true;
        verdict.message = "no DISPLAY and no /usr/bin/xvfb-run (install xvfb and xauth to run the look tests)";
        return verdict;
    }
    // This is null outside a running test, so EnsureDisplay has to be called from a test body.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    const std::string self = SelfPath();
    const std::string skipFile = BinaryFolder() + "render_skip_" + std::to_string(getpid()) + ".txt";
    // Process ids come round again, and a file left by an earlier run would be read as this
    // child's skip.
    std::remove(skipFile.c_str());
    // Parallel test runs each look for a free server number from a different start.
    const std::string serverNum = std::to_string(100 + getpid() % 800);

    std::vector<std::string> args = {"xvfb-run", "-a", "-n", serverNum, "-s", "-screen 0 1280x1024x24", self, filter};
    // The pointers refer into the strings of args, which must not change or grow from here until
    // the spawn.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(kChildMark) + "=1");
    env.push_back(std::string(kSkipFile) + "=" + skipFile);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, kXvfbRun, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        verdict.skipped = true;
        verdict.message = "cannot start xvfb-run";
        return verdict;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status; 128 stands in so that it still counts as a
    // failure.
    verdict.childExit = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::ifstream skipped(skipFile);
    const bool ran = std::ifstream(skipFile + ".ran").good();
    std::remove((skipFile + ".ran").c_str());
    // Neither file means the test never reached a display. A skip reason is looked at before the
    // exit status, because a skipped gtest run also exits with 0.
    if (!ran && !skipped) {
        verdict.skipped = true;
        verdict.message = "xvfb-run could not start a display (exit " + std::to_string(verdict.childExit) + ")";
    } else if (skipped) {
        std::stringstream reason;
        reason << skipped.rdbuf();
        verdict.skipped = true;
        verdict.message = "under xvfb-run: " + reason.str();
        std::remove(skipFile.c_str());
    } else if (verdict.childExit != 0) {
        verdict.message = "the test failed under xvfb-run (its output is above)";
    }
    return verdict;
}

}  // namespace polyx::testing
