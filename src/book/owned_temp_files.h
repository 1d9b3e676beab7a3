#pragma once

#include <QString>

// Temporary files written beside a file before it is replaced are named
// ".torivo-NAME.PID.RANDOM.tmp": NAME is the file they replace and PID the
// process writing them. A crash leaves them behind; the next open or save of
// the same file removes those whose writer no longer runs, and leaves alone
// the ones another running process is still writing.

// A fresh temporary name beside `target` for this process.
QString OwnedTempFilePath(const QString& target, quint32 random);

// Removes the temporaries of `target` left by processes that no longer run,
// and those of earlier versions (".NAME.XXXXXXXX.tmp") untouched for an hour.
// Returns how many were removed.
int RemoveStaleTempFiles(const QString& target);

// Whether a process with this id runs now (under any user).
bool ProcessRuns(qint64 pid);
