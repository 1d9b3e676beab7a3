#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "book/book.h"

// The journal list's model: row n is entry n of Book.journal, seven columns, the
// last (優先番号) hidden by the view. It reads the book directly and keeps no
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
        ColumnCount
    };

    explicit JournalModel(Book& book, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Puts the row at its place in 優先番号 order (after equal keys); returns
    // its 0-based index.
    qsizetype InsertRow(JournalEntry row);
    // Replaces entry `position` (1-based) by row and returns the row's 0-based
    // index: in place when its 優先番号 is unchanged, so rows with the same
    // key keep their order; else at its place as InsertRow puts it.
    qsizetype ReplaceRow(int position, JournalEntry row);
    // Removes entry `position` (1-based); false when there is no such row.
    bool RemoveRow(int position);
    // Runs a change that may replace the whole book (a load, a new book) and
    // then shows the journal afresh.
    void ResetWith(const std::function<void()>& change);

    // Column widths of the design, in twips.
    static int DesignWidthTwips(int column);

  private:
    Book& book_;
};
