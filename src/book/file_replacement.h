#pragma once

#include <QString>

// Replaces a file without ever leaving it half-written: the new contents go to
// a temporary file in the same folder, are flushed to disk and then renamed
// over the old file; the folder is flushed too. Until commit() succeeds the old
// file is untouched, and an abandoned temporary file is removed. A link is
// followed, so the link stays a link; an existing file keeps its permissions.
class FileReplacement {
  public:
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The file that is replaced (links resolved), and whether it exists now.
    const QString& target() const { return target_; }
    bool existed() const { return existed_; }

    // Refuses a folder, a file that is not writable and a file that is not a
    // regular file, then creates the temporary file. Empty on success, else why.
    QString begin();
    // Descriptor of the temporary file, valid between begin() and commit().
    int fd() const { return fd_; }
    // Writes all bytes to the temporary file. Empty on success, else why.
    QString write(const char* data, qint64 size);
    // Flushes, closes and renames. Empty on success, else why; the temporary
    // file is gone either way.
    QString commit();

  private:
    void abandon();

    QString target_;
    bool existed_ = false;
    QString tempPath_;
    int fd_ = -1;
};

// The text of an errno value.
QString ErrnoText(int err);
