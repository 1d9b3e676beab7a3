#include "book/background_backups.h"

#include <QCoreApplication>

#include <mutex>
#include <thread>

#include "book/book_backups.h"

namespace {
// One job at a time. It is waited for when the application object goes,
// while everything the job uses still exists; the worker itself is never
// destroyed, so a program without one simply ends the job with itself (what
// is left uncompressed is compressed at the next save).
class BackupWorker {
  public:
    void start(const QString& folder, const QString& bookPath, int keep) {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (job_.joinable()) {
            job_.join();
        }
        if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr && app != told_) {
            told_ = app;
            qAddPostRoutine(&WaitForBackgroundBackups);
        }
        job_ = std::thread([folder, bookPath, keep] {
            (void)CompressPendingBackups(folder, bookPath);
            TrimBackups(folder, bookPath, keep);
        });
    }

    void wait() {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (job_.joinable()) {
            job_.join();
        }
    }

  private:
    std::mutex mutex_;
    std::thread job_;
    QCoreApplication* told_ = nullptr;
};

BackupWorker& Worker() {
    static BackupWorker* worker = new BackupWorker;
    return *worker;
}
}  // namespace

void CompressBackupsLater(const QString& folder, const QString& bookPath, int keep) {
    Worker().start(folder, bookPath, keep);
}

void WaitForBackgroundBackups() {
    Worker().wait();
}
