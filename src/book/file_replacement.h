#pragma once

#include <QString>

// Replaces a file without ever leaving it half-written: the new contents go to
// a temporary file in the same folder, are flushed to disk and then renamed
// over the old file; the folder is flushed too. Until commit() succeeds the old
// file is untouched, and an abandoned temporary file is removed. A link is
// followed, so the link stays a link. The new file gets the old one's
// permission bits, owner and group.
//
// A rename cannot keep everything: a file of another owner or group that this
// process may not give away, a file with several hard links or an access list,
// a writable file in a folder that is not writable. When the caller allows it, such a file is
// written in place instead (inPlace()): the caller keeps a copy of the old
// contents first, and the new contents are written over the old from the start,
// neither emptying nor shortening the file.
class FileReplacement {
  public:
    enum class Route { RenameOnly, InPlaceWhenNeeded };
    explicit FileReplacement(const QString& path, Route route = Route::RenameOnly);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file that is replaced (links resolved), and whether it exists now.
    const QString& target() const { return target_; }
    bool existed() const { return existed_; }

    // Refuses a folder, a file that is not writable and a file that is not a
    // regular file, removes temporaries that crashed writers left behind, then
    // creates the temporary file (or, in place, opens the file itself).
    // Empty on success, else why.
    QString begin();
    // Names of the file in `folder` (the backup folder) are the program's
    // own, not names the user gave it: they do not make it be written in place.
    void setOwnLinkFolder(const QString& folder) { ownLinkFolder_ = folder; }
    // The renaming commit swaps the new file and the old one in one step, so
    // the old file is left whole under the temporary name instead of being
    // dropped (where the file system cannot swap, it is dropped as usual).
    void keepOldFile(bool keep) { keepOld_ = keep; }
    // After such a commit: the old file's temporary name beside the target,
    // else empty. The caller takes it over; otherwise it goes with this object.
    QString takeOldFile();

    // Whether begin() chose to write over the file itself.
    bool inPlace() const { return inPlace_; }
    // Why the rename route was not taken (for the log of a failed save).
    const QString& inPlaceReason() const { return inPlaceReason_; }
    // Descriptor that reads the old contents (the file itself), valid after a
    // successful begin() until commit() when the file existed; else -1.
    int oldFd() const { return oldFd_; }
    // Writes all bytes, one after the other from the start of the new file.
    // Empty on success, else why.
    QString write(const char* data, qint64 size);
    // Flushes, closes and renames (in place: flushes and closes). Empty on
    // success, else why; the temporary file is gone either way.
    QString commit();

    // After a failed in-place write: puts the old contents back from `copy`
    // and cuts the file to `oldSize`. Empty on success, else why.
    QString restoreInPlace(const QString& copy, qint64 oldSize);

  private:
    void abandon();
    QString openInPlace(const QString& why);

    Route route_;
    QString ownLinkFolder_;
    QString target_;
    bool existed_ = false;
    bool inPlace_ = false;
    QString inPlaceReason_;
    QString tempPath_;
    bool keepOld_ = false;
    QString oldFile_;
    int fd_ = -1;
    int oldFd_ = -1;
    qint64 written_ = 0;
};

// The text of an errno value, in Japanese where a user can act on it.
QString ErrnoText(int err);

// Writes all `size` bytes to `fd`, again after an interruption; empty on
// success, else why.
QString WriteAllTo(int fd, const char* data, qint64 size);

// Flushes a folder (or the folder holding `path`) to disk, so that a file just
// created, renamed or removed there stays so after a crash.
void SyncFolder(const QString& folder);
void SyncFolderOf(const QString& path);
