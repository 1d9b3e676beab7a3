#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs a piece of a test in a forked child, for what must not touch the test
// process itself: resource limits, a private mount, a dropped user id, a kill.
namespace reliability {

struct ChildResult {
    bool finished = false;  // the body returned (not killed, not crashed)
    std::string report;     // what the body returned: "" = passed, "SKIP: ..." or a failure
};

// The body returns "" when its checks held, "SKIP: why" when the machine cannot
// run it, or a description of the failure. The child ends with _exit, so no
// destructor or exit handler of the test process runs twice.
ChildResult RunInChild(const std::function<std::string()>& body);

// Runs a program with its standard output and error going to files, and with
// files limited to `fileSizeLimit` bytes (RLIMIT_FSIZE, SIGXFSZ left at its
// default: a program that does not ignore it is killed by a write past the
// limit, one that does sees the write fail as on a full disk); -1 = no limit. Returns the exit
// status, or -1 when it did not exit normally.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath,
               const std::string& stderrPath, long long fileSizeLimit = -1);

inline bool IsSkip(const std::string& report) {
    return report.rfind("SKIP:", 0) == 0;
}

}  // namespace reliability
