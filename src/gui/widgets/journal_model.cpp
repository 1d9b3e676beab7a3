#include "gui/widgets/journal_model.h"

#include <QColor>
#include <QFont>
#include <limits>

#include "companion/voucher_records.h"

JournalModel::JournalModel(Book& book, QObject* parent) : QAbstractTableModel(parent), book_(book) {
    connect(this, &QAbstractItemModel::modelAboutToBeReset, this, [this] { RefreshTaxColumn(); });
}

void JournalModel::RefreshTaxColumn() {
    taxDefaults_.reset();
    taxDefaultOf_ = nullptr;
    taxDefaultNames_ = 0;
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, TaxCategory), index(rowCount() - 1, TaxCategory));
    }
}

QVariant JournalModel::TaxData(qsizetype row, int role) const {
    if (tax_ == nullptr) {
        return {};
    }
    const std::uint8_t mark = book_.journal.taxCategory(row);
    if (mark != kNoTaxMark) {
        if (role != Qt::DisplayRole) {
            return {};
        }
        if (const std::optional<TaxCategoryId> own = TaxCategoryOfMark(mark)) {
            return TaxCategoryName(*own);
        }
        const auto it = tax_->entries.find(book_.journal.serial(row));
        return it != tax_->entries.end() ? it->second.category : QStringLiteral("？");
    }
    switch (role) {
        case Qt::DisplayRole: {
            // New account names since the classifier was made: it is made again.
            if (!taxDefaults_ || taxDefaultNames_ != book_.journal.accountNameCount()) {
                if (!taxDefaults_) {
                    taxDefaults_ = RecordedAccountTaxDefaults(book_, *tax_, nullptr);
                }
                taxDefaultOf_ = AccountDefaultClassifier(book_, *taxDefaults_);
                taxDefaultNames_ = book_.journal.accountNameCount();
            }
            return TaxCategoryName(taxDefaultOf_(row).category);
        }
        case Qt::ForegroundRole:
            return QColor(0x70, 0x70, 0x70);
        case Qt::FontRole: {
            QFont f;
            f.setItalic(true);
            return f;
        }
        case Qt::ToolTipRole:
            return QStringLiteral("勘定科目の既定の税区分");
        default:
            return {};
    }
}

int JournalModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // A view counts rows in int; a journal beyond that is not shown past it.
    return int(std::min<size_t>(book_.journal.size(), size_t(std::numeric_limits<int>::max())));
}

int JournalModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {
Qt::Alignment ColumnAlignment(int column) {
    switch (column) {
        case JournalModel::DebitAccount:
        case JournalModel::CreditAccount:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case JournalModel::DebitAmount:
        case JournalModel::CreditAmount:
            return Qt::AlignRight | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

bool JournalModel::SharesVoucher(qsizetype row, qsizetype other) const {
    return other >= 0 && size_t(other) < book_.journal.size() &&
           book_.journal.voucher(other) == book_.journal.voucher(row);
}

QVariant JournalModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= book_.journal.size()) {
        return {};
    }
    const qsizetype row = index.row();
    if (index.column() == TaxCategory && role != Qt::BackgroundRole) {
        return TaxData(row, role);
    }
    if (index.column() == Closing && role != Qt::BackgroundRole) {
        if (!book_.journal.closing(row)) {
            return {};
        }
        switch (role) {
            case Qt::DisplayRole:
                return QStringLiteral("○");
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
            case Qt::ToolTipRole:
                return QStringLiteral("決算整理仕訳");
            default:
                return {};
        }
    }
    if (index.column() == VoucherNumber || role == Qt::BackgroundRole) {
        const int id = book_.journal.voucher(row);
        const int number = vouchers_ != nullptr ? vouchers_->numberOf(id) : 0;
        if (number == 0) {
            return {};
        }
        const bool unmatched = vouchers_->isUnmatched(id);
        const bool several = SharesVoucher(row, row - 1) || SharesVoucher(row, row + 1);
        switch (role) {
            case Qt::DisplayRole:
                return index.column() == VoucherNumber ? QVariant(QString::number(number))
                                                       : QVariant();
            case Qt::BackgroundRole:
                if (unmatched) {
                    return QColor(0xff, 0xf4, 0xd6);
                }
                return several ? QVariant(QColor(0xe8, 0xf1, 0xfb)) : QVariant();
            case Qt::ToolTipRole:
                if (unmatched) {
                    return UnmatchedVoucherNote();
                }
                return several ? QStringLiteral("振替伝票 %1").arg(number) : QVariant();
            case Qt::TextAlignmentRole:
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return {};
        }
    }
    if (role == Qt::DisplayRole) {
        return book_.journal.text(index.row(), index.column());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(ColumnAlignment(index.column()));
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(ColumnAlignment(section));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    static const char16_t* const headers[] = {u"日付",     u"借方",    u"借方金額", u"貸方",
                                              u"貸方金額", u"適用",    u"優先番号", u"伝票番号",
                                              u"税区分",   u"決算整理"};
    if (section < 0 || section >= ColumnCount) {
        return {};
    }
    return QString::fromUtf16(headers[section]);
}

int JournalModel::DesignWidthTwips(int column) {
    static const int widths[] = {1400, 1300, 1200, 1300, 1200, 3000, 0, 900, 1800, 900};
    return column >= 0 && column < ColumnCount ? widths[column] : 0;
}

qsizetype JournalModel::InsertRow(JournalEntry row) {
    const qsizetype at = book_.insertionIndex(row.priorityKey);
    beginInsertRows(QModelIndex(), int(at), int(at));
    book_.journal.insert(book_.journal.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

void JournalModel::InsertRowsAt(qsizetype index, const std::vector<JournalEntry>& rows) {
    if (rows.empty()) {
        return;
    }
    beginInsertRows(QModelIndex(), int(index), int(index + qsizetype(rows.size()) - 1));
    book_.journal.insert(index, rows);
    endInsertRows();
}

void JournalModel::RemoveRows(qsizetype first, qsizetype count) {
    if (count <= 0) {
        return;
    }
    beginRemoveRows(QModelIndex(), int(first), int(first + count - 1));
    book_.journal.erase(first, count);
    endRemoveRows();
}

qsizetype JournalModel::ReplaceRow(int position, JournalEntry row) {
    const qsizetype at = position - 1;
    if (book_.journal.priorityKey(at) == row.priorityKey) {
        book_.journal.set(at, row);
        Q_EMIT dataChanged(index(int(at), 0), index(int(at), ColumnCount - 1));
        return at;
    }
    RemoveRow(position);
    return InsertRow(std::move(row));
}

void JournalModel::SetTaxCategories(qsizetype first, const std::vector<std::uint8_t>& marks) {
    qsizetype last = first - 1;
    for (size_t i = 0; i < marks.size() && size_t(first) + i < book_.journal.size(); ++i) {
        last = first + qsizetype(i);
        book_.journal.setTaxCategory(last, marks[i]);
    }
    if (last >= first) {
        Q_EMIT dataChanged(index(int(first), TaxCategory), index(int(last), TaxCategory));
    }
}

bool JournalModel::RemoveRow(int position) {
    if (position < 1 || size_t(position) > book_.journal.size()) {
        return false;
    }
    beginRemoveRows(QModelIndex(), position - 1, position - 1);
    book_.journal.erase(book_.journal.begin() + (position - 1));
    endRemoveRows();
    return true;
}

void JournalModel::ResetWith(const std::function<void()>& change) {
    beginResetModel();
    change();
    endResetModel();
}
