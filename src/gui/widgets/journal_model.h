#pragma once

#include <QAbstractTableModel>
#include <functional>
#include <optional>

#include "book/book.h"
#include "companion/tax_records.h"
#include "journal/voucher_registry.h"

// The journal list's model: row n is entry n of Book.journal, the seven
// columns of the row (優先番号 hidden by the view) and its 伝票番号 after them.
// The rows of a voucher of several rows stand together (one 優先番号, posted
// one after another) and are marked as one: a tint of their own, and their
// voucher named in the 伝票番号 column's tip; the rows of a voucher another
// program changed carry the note that says so. It reads the book directly and keeps no
// copy, so every change to the journal must go through it (or through
// ResetWith) for the list to follow.
class JournalModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        Date,
        DebitAccount,
        DebitAmount,
        CreditAccount,
        CreditAmount,
        Description,
        PriorityKey,
        VoucherNumber,
        TaxCategory,  // the entry's own 税区分, else its accounts' default (shown as such)
        Closing,      // 決算整理: ○ for an entry marked so
        ColumnCount
    };

    explicit JournalModel(Book& book, QObject* parent = nullptr);
    // The vouchers the rows point into; without them the 伝票番号 column is empty.
    void SetVouchers(const VoucherRegistry* vouchers) { vouchers_ = vouchers; }
    // The 税区分 records the 税区分 column reads; without them it is empty.
    void SetTaxRecords(const BookTaxRecords* tax) { tax_ = tax; }
    // The accounts' defaults (or classes) changed: the column reads them anew.
    void RefreshTaxColumn();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Puts the row at its place in 優先番号 order (after equal keys); returns
    // its 0-based index.
    qsizetype InsertRow(JournalEntry row);
    // Puts the rows from 0-based `index` on, which the caller chose so that
    // the journal stays in 優先番号 order (a voucher's rows, one after another).
    void InsertRowsAt(qsizetype index, const std::vector<JournalEntry>& rows);
    // Removes `count` rows from 0-based `first`.
    void RemoveRows(qsizetype first, qsizetype count);
    // Replaces entry `position` (1-based) by row and returns the row's 0-based
    // index: in place when its 優先番号 is unchanged, so rows with the same
    // key keep their order; else at its place as InsertRow puts it.
    qsizetype ReplaceRow(int position, JournalEntry row);
    // Gives the rows from 0-based `first` on their own 税区分 (one mark each).
    void SetTaxCategories(qsizetype first, const std::vector<std::uint8_t>& marks);
    // Removes entry `position` (1-based); false when there is no such row.
    bool RemoveRow(int position);
    // Runs a change that may replace the whole book (a load, a new book) and
    // then shows the journal afresh.
    void ResetWith(const std::function<void()>& change);

    // Column widths of the design, in twips.
    static int DesignWidthTwips(int column);

  private:
    bool SharesVoucher(qsizetype row, qsizetype other) const;

    QVariant TaxData(qsizetype row, int role) const;

    Book& book_;
    const VoucherRegistry* vouchers_ = nullptr;
    const BookTaxRecords* tax_ = nullptr;
    // The accounts' defaults, worked out when the column is first drawn.
    mutable std::optional<AccountTaxDefaults> taxDefaults_;
    mutable TaxRowClassifier taxDefaultOf_;
    mutable std::uint32_t taxDefaultNames_ = 0;  // account names the classifier knows
};
