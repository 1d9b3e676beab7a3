#pragma once

#include <QString>

// Copies every byte of the file open as `from`, read from offset 0, to the
// file open as `to`, written from its current offset. The kernel copies
// without a round trip through this process (and shares the blocks where the
// file system can); a plain copy where it cannot. Nothing is flushed. Empty
// on success, else why (the words of ErrnoText).
QString CopyFileData(int from, int to);
