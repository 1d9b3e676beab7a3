#include "gui/widgets/wait_progress.h"

#include <QProgressDialog>

WaitProgress::WaitProgress(QWidget* owner, QString title, QString label, qint64 showAfterMs)
    : owner_(owner), title_(std::move(title)), label_(std::move(label)), showAfterMs_(showAfterMs) {
    clock_.start();
}

WaitProgress::~WaitProgress() = default;

std::function<void(qint64, qint64)> WaitProgress::callback() {
    return [this](qint64 done, qint64 total) { report(done, total); };
}

void WaitProgress::report(qint64 done, qint64 total) {
    if (!dialog_) {
        if (clock_.elapsed() < showAfterMs_) {
            return;
        }
        dialog_ = std::make_unique<QProgressDialog>(owner_);
        dialog_->setWindowTitle(title_);
        dialog_->setLabelText(label_);
        dialog_->setCancelButton(nullptr);
        // Nothing else may be clicked while the book is being written.
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setMinimumDuration(0);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
    }
    // Large counts in thousands: the bar's range is an int.
    const int scale = total > 1'000'000'000 ? 1000 : 1;
    dialog_->setMaximum(int(qMax<qint64>(total, 1) / scale));
    // A modal dialog's setValue lets the window repaint.
    dialog_->setValue(int(qMin(done, total) / scale));
}
