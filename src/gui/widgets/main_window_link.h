#pragma once

#include <vector>

#include "journal/voucher.h"

#include <QString>
#include <QStringList>

struct AppContext;
class JournalModel;
class QWidget;

// What the other windows need of the main window, so that they depend on this
// small interface and not on Form1 itself (which includes every window).
class MainWindowLink {
  public:
    virtual AppContext& context() = 0;
    // The journal list's model: every change to the journal goes through it.
    virtual JournalModel& journalModel() = 0;
    // The owner of the modal windows opened from the main window.
    virtual QWidget& OwnerWidget() = 0;

    // Combo1–Combo3 refilled with the names of the accounts that are not
    // placeholders, in table order.
    virtual void RefillAccountBoxes() = 0;
    // Combo1–Combo3 refilled with exactly these names, nothing chosen.
    virtual void SetAccountBoxNames(const QStringList& names) = 0;
    // Combo1–Combo3 emptied (a new book).
    virtual void ClearAccountBoxes() = 0;
    // The basic information shown from book.company.
    virtual void ShowBasicInfo() = 0;
    // The balance inquiry's account and balance emptied.
    virtual void ClearInquiryResult() = 0;
    // The status bar text and AppState FilePath, always set together.
    virtual void SetStatusPath(const QString& path) = 0;
    virtual QString StatusPath() const = 0;
    // The selected journal row, 1-based; 0 when none is selected.
    virtual int SelectedJournalRow() const = 0;
    // Makes journal row `position` (1-based) the selected and current one.
    virtual void SelectJournalRow(int position) = 0;
    // A book was read from a file and is shown: what it holds that needs
    // telling (accounts the statements cannot place) is told.
    virtual void BookOpened() {}
    // Keeps `lines` as a 定型仕訳 of the book under a name asked over
    // `parent`, as the entry panel's 定型仕訳として登録 does.
    virtual void KeepAsTemplate(const std::vector<VoucherLine>&, QWidget*) {}

  protected:
    ~MainWindowLink() = default;
};
