/*
 * Runs work in a forked child and waits for it, so that a crash, a dropped privilege or a lowered
 * file limit stays in the child and the test process goes on. One function runs a callable and
 * brings its text back through a pipe; the other replaces the child with a program whose output
 * goes to two files.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace reliability {

ChildResult RunInChild(const std::function<std::string()>& body) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {false, "pipe failed"};
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return {false, "fork failed"};
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string report = body();
        report.insert(0, 1, 'R');  // marks a body that returned
        const char* p = report.data();
        size_t left = report.size();
        while (left > 0) {
            const ssize_t w = ::write(fds[1], p, left);
            if (w <= 0) {
                break;
            }
            p += w;
            left -= size_t(w);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    // Reads to the end before waiting: a report larger than the pipe's buffer would block the
    // child while the parent waited for it. The end arrives only because the parent has closed its
    // own write end.
    for (;;) {
        const ssize_t r = ::read(fds[0], buf, sizeof buf);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            break;
        }
        got.append(buf, size_t(r));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A body that calls exit(0) has a normal status but sends no "R", so it counts as died. An
    // empty report arrives as "R" and is returned as finished with "".
    if (got.empty() || got[0] != 'R' || !WIFEXITED(status)) {
        return {false, "the child died: status " + std::to_string(status) + " " + got};
    }
    return {true, got.substr(1)};
}

// Returns -1 if the fork fails or a signal ends the program, and 127 if an output file cannot be
// opened or the program cannot be started.
int RunProgram(const std::vector<std::string>& argv, const std::string& stdoutPath,
               const std::string& stderrPath, long long fileSizeLimit) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        const int out = ::open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) {
            ::_exit(127);
        }
        if (fileSizeLimit >= 0) {
            // The default action, as a shell gives it: the program must ignore
            // the signal itself, or a write past the limit kills it.
            ::signal(SIGXFSZ, SIG_DFL);
            const rlimit rl{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace reliability
