#include "child_process.h"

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
    if (got.empty() || got[0] != 'R' || !WIFEXITED(status)) {
        return {false, "the child died: status " + std::to_string(status) + " " + got};
    }
    return {true, got.substr(1)};
}

}  // namespace reliability
