#pragma once

#include <QAbstractTableModel>

#include <functional>

#include "journal/statement_match.h"

// The lines of a statement as the import window lists them: whether each is
// to be written (ticked), where it stands in the file, its date, text and
// amount, the counter account and where it came from, the 税区分 and its
// state. The user ticks and unticks, and changes the account and the 税区分;
// the lines themselves (ImportPreview) are what 取込 writes from.
class ImportPreviewModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        Take,
        FileLine,
        Date,
        Text,
        Amount,
        Counter,
        Source,
        TaxCategory,
        State,
        ColumnCount
    };

    explicit ImportPreviewModel(QObject* parent = nullptr);

    // The lines shown afresh.
    void SetPreview(ImportPreview preview);
    // The same statement's lines again (the rules changed): the accounts and
    // 税区分 the user chose, and the ticks of lines whose state stays, are kept.
    void Refresh(ImportPreview preview);
    const ImportPreview& preview() const { return preview_; }
    // The 税区分 a line takes when neither a rule nor the user gave it one:
    // its accounts' default, shown as such (grey, italic) as the entry panel does.
    void SetDefaultTaxCategory(std::function<QString(const ImportLine&)> name);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Take: Qt::CheckStateRole; Counter and TaxCategory: Qt::EditRole with
    // the account's name and the 税区分's name (empty: none).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // A line's counter account as the user chose it: 新規 with an account
    // (ticked when it was 要確認), 要確認 without one (unticked). A line the
    // book already holds stays 登録済み.
    void SetCounter(int row, const QString& account);
    void SetTaxCategory(int row, const QString& category);
    void SetTicked(int row, bool ticked);
    // Ticked: every 新規 line (one the book does not hold yet and that has an
    // account); a 登録済み line is ticked only by hand. Unticked: every line.
    void SetAllTicked(bool ticked);

    // How many lines are ticked, and their amounts' sum (money in positive).
    int tickedCount() const;
    Currency tickedSum() const;

  Q_SIGNALS:
    // Ticks, accounts or 税区分 changed.
    void linesChanged();

  private:
    void RowChanged(int row);

    ImportPreview preview_;
    std::vector<bool> changedByUser_;
    std::function<QString(const ImportLine&)> defaultTaxCategory_;
};
