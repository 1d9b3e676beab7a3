#pragma once

#include <QString>

// A save keeps the old book as an uncompressed backup and returns; the
// compression (and the trim of the oldest backups) runs here, on a thread of
// its own, one job at a time. The program waits for it before the next save
// or restore and before it ends; a job cut off by a crash leaves readable
// uncompressed backups, which the next job of that book compresses.

// Starts compressing the pending backups of the book at `bookPath` in
// `folder` (see CompressPendingBackups) and then keeps at most `keep` of its
// backups. Waits for the job before it first.
void CompressBackupsLater(const QString& folder, const QString& bookPath, int keep);

// Waits until the job under way, if any, has ended.
void WaitForBackgroundBackups();
