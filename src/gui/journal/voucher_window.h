#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "journal/voucher.h"

struct AppContext;
class MainWindowLink;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TaxCategoryBox;
class UpDown;

// The 振替伝票 window: one date and a grid of lines (借方科目, 借方金額,
// 貸方科目, 貸方金額, 適用), the running totals and their difference always in
// sight. 登録 posts the voucher as one (PostVoucher); opened on a voucher of
// the book, it corrects or deletes that voucher as a unit. Every cell follows
// the entry panel's rules (account suggestions, half-width number fields, the
// book file's byte limits), and the keyboard alone fills it: Enter goes to the
// next cell, from the last cell of a line to the next line (a new one at the
// end), and a line's empty 適用 takes the line above's when it is reached.
class VoucherWindow : public QDialog {
    Q_OBJECT
  public:
    // `voucher`: the id of the voucher to correct; 0 for a new one.
    VoucherWindow(MainWindowLink& main, int voucher, QWidget* parent = nullptr);

    // The grid filled with `voucher` (date and lines), as typed; for copies
    // and templates as much as for a correction.
    void SetVoucher(const Voucher& voucher);
    // What the date and the grid hold now (lines left wholly empty at the end
    // are not counted).
    Voucher EnteredVoucher() const;
    // Each line's own 税区分 (TaxCategoryMark; kNoTaxMark: its account's), for
    // as many lines as there are; the rest keep none.
    void SetLineTaxMarks(const std::vector<std::uint8_t>& marks);
    std::vector<std::uint8_t> EnteredTaxMarks() const;

    int voucherId() const { return voucher_; }
    int lineCount() const { return int(lines_.size()); }

    void OnRegister();  // 登録
    void OnKeepAsTemplate();  // 定型仕訳として登録: the lines as they stand, amounts may be empty
    void OnDelete();          // 削除 (a voucher of the book only)

    struct LineCells {
        QComboBox* debitAccount = nullptr;
        QLineEdit* debitAmount = nullptr;
        QComboBox* creditAccount = nullptr;
        QLineEdit* creditAmount = nullptr;
        QLineEdit* description = nullptr;
        TaxCategoryBox* taxCategory = nullptr;  // follows the line's account
    };
    const LineCells& line(int i) const { return lines_[size_t(i)]; }

    QLineEdit* Text1 = nullptr;  // date
    UpDown* UpDown1 = nullptr;
    QLabel* NumberLabel = nullptr;    // 伝票番号
    QCheckBox* Check1 = nullptr;      // 決算整理: every row of the voucher is marked
    QLabel* DebitTotal = nullptr;     // 借方合計
    QLabel* CreditTotal = nullptr;    // 貸方合計
    QLabel* Difference = nullptr;     // 差額
    QPushButton* Command1 = nullptr;  // 登録
    QPushButton* Command2 = nullptr;  // 削除
    QPushButton* Command3 = nullptr;  // 行追加
    QPushButton* Command4 = nullptr;  // 閉じる
    QPushButton* Command5 = nullptr;  // 定型仕訳として登録

    // 閉じる, Esc and the close box: lines typed and not registered are not
    // dropped without asking (Esc pressed for the input method must not lose them).
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AddLine();
    void EnsureLines(int count);
    void ClearLines();
    void UpdateTotals();
    // The cell after `cell` in Enter order: its line's next, else the next
    // line's first (a line is added after the last).
    void FocusNextCell(QWidget* cell);
    void EnteringDescription(int line);
    QWidget* Cell(int line, int column) const;

    MainWindowLink& main_;
    AppContext& ctx_;
    int voucher_;
    QStringList accountNames_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    std::vector<LineCells> lines_;
    Voucher shown_;  // what the window was given or left with after 登録
    std::vector<std::uint8_t> shownMarks_;
};

// 振替伝票 from the menu, the toolbar or the shortcut: a new voucher.
void OpenNewVoucher(MainWindowLink& main);
// The voucher of journal row `position` (1-based) when it is one entered as
// such and its rows are still what its lines post; false (nothing opened)
// otherwise, so that the row is corrected on its own.
bool OpenVoucherOfRow(MainWindowLink& main, int position);
