#pragma once

#include <QString>

// One writer per book: while a book is open, its program holds an advisory
// lock on the book file. The lock goes with the process, so a crashed program
// leaves no stale lock behind; another program asks before it opens the book
// too.
class BookLock {
  public:
    BookLock() = default;
    ~BookLock();
    BookLock(const BookLock&) = delete;
    BookLock& operator=(const BookLock&) = delete;

    // Takes the lock of the file at `path`, giving up the one held before.
    // False when another open file description (another program) holds it;
    // the old lock is given up either way.
    bool hold(const QString& path);
    void release();
    // Whether this object holds the lock of the file at `path` now.
    bool holds(const QString& path) const;

  private:
    int fd_ = -1;
};

// Whether another program holds the lock of the file at `path` (`own` is not
// counted).
bool BookLockedElsewhere(const QString& path, const BookLock& own);
