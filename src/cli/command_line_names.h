#pragma once

#include <QStringList>

// The program's arguments as texts. An argument whose bytes are no text in the
// system's encoding (a Latin-1 or Shift-JIS file name unpacked from an archive
// on a UTF-8 system) cannot pass through a QString and back; when it names a
// file, that file is opened here and the argument becomes "/proc/self/fd/N",
// a name that reaches the same file for as long as the program runs.
QStringList CommandLineArguments(int argc, char** argv);
