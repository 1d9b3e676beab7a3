#pragma once

#include <QDialog>

#include <vector>

#include "book/book_backups.h"

class QPushButton;
class QTreeWidget;

// The backups the program kept, newest first, each with the time it was made,
// the book it was made of and its size, so the user picks the right one
// (the file names alone tell neither clearly). 復元 restores the chosen one.
class BackupRestoreWindow : public QDialog {
    Q_OBJECT
  public:
    BackupRestoreWindow(std::vector<BookBackup> backups, QWidget* parent = nullptr);

    // The chosen backup once accepted; nullptr otherwise.
    const BookBackup* chosen() const;

    QTreeWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;  // 復元
    QPushButton* Command2 = nullptr;  // キャンセル

  private:
    std::vector<BookBackup> backups_;
};
