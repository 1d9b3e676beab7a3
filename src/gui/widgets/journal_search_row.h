#pragma once

#include <QSortFilterProxyModel>
#include <QWidget>

#include "companion/tax_records.h"
#include "journal/voucher_registry.h"
#include "ledger/journal_search.h"

struct Book;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The journal list as the search leaves it: a filter over the journal model,
// reading the book's rows in place (no copy of the journal). Rows keep the
// journal's order; mapToSource gives the journal row behind a shown one.
class JournalFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    JournalFilterModel(const Book& book, QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* source) override;
    void setSearch(const JournalSearch& search);
    const JournalSearch& search() const { return matcher_.search(); }
    // The vouchers whose 伝票番号 the search row finds; none: it finds none.
    void setVouchers(const VoucherRegistry* vouchers) { vouchers_ = vouchers; }
    const VoucherRegistry* vouchers() const { return vouchers_; }
    // The 税区分 records a 税区分 search classes rows by.
    void setTaxRecords(const BookTaxRecords* tax) { tax_ = tax; }

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    const Book& book_;
    const VoucherRegistry* vouchers_ = nullptr;
    const BookTaxRecords* tax_ = nullptr;
    mutable JournalSearchMatcher matcher_;
};

// 仕訳検索: the row above the journal list. Each change of a box filters the
// list at once; Esc in a box or the clear button empties them all. Shows how
// many rows are left: "N件 / 全M件", and after it what needs saying: a range
// given the wrong way round, a box that does not read, a row just added that
// the search hides.
class JournalSearchRow : public QWidget {
    Q_OBJECT
  public:
    // `filter` has its source model already.
    JournalSearchRow(JournalFilterModel& filter, QWidget* parent = nullptr);

    // The account names offered by the account box, in table order.
    void setAccounts(const QStringList& names);
    void clearSearch();
    void updateCount();

    QLineEdit* SearchText = nullptr;
    QComboBox* SearchAccount = nullptr;
    QLineEdit *SearchAmountFrom = nullptr, *SearchAmountTo = nullptr;
    QLineEdit *SearchDateFrom = nullptr, *SearchDateTo = nullptr;
    QLineEdit* SearchVoucher = nullptr;  // 伝票番号
    QComboBox* SearchTax = nullptr;      // 税区分: the first item (empty) searches every one
    QPushButton* SearchClear = nullptr;
    QLabel* SearchCount = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void apply();

    JournalFilterModel& filter_;
    bool clearing_ = false;
    int countRoom_ = 0;       // the count of a million-row book, always kept free
    bool hiddenNew_ = false;  // a row added or changed since the search is not shown
};
