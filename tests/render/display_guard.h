#pragma once
// Look tests need an X display with GL. Without one, the test runs itself again under xvfb-run
// and takes over the child's verdict; when no display can be had at all it is skipped.

#include <string>

namespace polyx::testing {

struct DisplayVerdict {
    bool runHere = false;  ///< a display is available: go on in this process
    bool skipped = false;  ///< no display can be had (reason in message)
    int childExit = 0;     ///< exit status of the xvfb-run child when it ran (0 = passed)
    std::string message;   ///< why it was skipped or failed
};

/// Decides where the current gtest test runs (see DisplayVerdict).
DisplayVerdict EnsureDisplay();

/// In a child started by EnsureDisplay, records why the child skips, so the parent skips too.
void ReportSkipToParent(const std::string& reason);

/// Folder of the running test binary (the build folder), with a trailing '/'.
std::string BinaryFolder();

}  // namespace polyx::testing
