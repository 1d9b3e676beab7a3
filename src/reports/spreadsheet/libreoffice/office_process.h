#pragma once

#include <sys/types.h>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "reports/spreadsheet/spreadsheet.h"  // OfficeTemporaryFolderPattern

// Removes the folder `path` with all it holds, when it is a real folder of
// this user: a symbolic link (the folder itself or anything in it) is removed
// as a link and never followed, and a folder of another user is left alone.
// False when anything was left.
bool RemoveOwnFolder(const QString& path);

// What tells one installed office from another: its program's path, size and
// date. Whatever was kept from an office is kept under it.
QString OfficeIdentity(const QString& programDir);

// One soffice.bin of our own: a throwaway profile, its own process group, and
// an end that is certain — on stop(), on destruction, when this process gets
// SIGINT, SIGTERM or SIGHUP, and (through the parent-death signal) when this
// process dies any other way.
class OfficeProcess {
  public:
    OfficeProcess(const QString& programDir, const QString& pipeName);
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // Starts the office; false with *error set when it cannot be run.
    bool start(QString* error);
    pid_t pid() const { return pid_; }
    // Exit status when the office has ended by now (and reaps it), else -1.
    // An office that died of a signal reports 128 + the signal.
    int pollExit();
    bool running() const { return pid_ > 0; }
    // Waits up to `grace` for the office to end by itself, then ends its
    // process group with SIGTERM and SIGKILL; always reaps it. Removes the
    // profile when `removeProfile`.
    void stop(std::chrono::milliseconds grace, bool removeProfile = true);
    void kill();  // SIGKILL to the whole group at once; stop() reaps it

    QString profileDir() const { return profileDir_; }

    // A fresh profile makes the office's first start end with code 81 and
    // ask for a restart. Called then, this keeps a copy of the profile it has
    // made (in the user's cache folder, for this office), and later offices
    // start from a copy of that one, without the restart.
    void keepProfileForNextStarts();
    bool startedFromKeptProfile() const { return profileFromKept_; }
    // For an office that ended while starting from the kept profile: the kept
    // one is deleted, and the next start() makes a fresh profile.
    void discardKeptProfile();

  private:
    void forget(pid_t pid);  // once reaped

    QString programDir_;
    QString pipeName_;
    QString profileDir_;
    bool profileFromKept_ = false;
    std::atomic<pid_t> pid_{-1};
};

// Kills the office when one call takes longer than its deadline: UNO calls
// never time out by themselves, and a killed office turns the blocked call
// into an error.
class OfficeWatchdog {
  public:
    explicit OfficeWatchdog(OfficeProcess& process);
    ~OfficeWatchdog();

    void arm(std::chrono::milliseconds limit);
    void disarm();
    bool fired() const;

  private:
    void run();

    OfficeProcess& process_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool fired_ = false;
    bool quit_ = false;
    std::thread thread_;
};
