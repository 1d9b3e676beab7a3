#include "gui/journal/import_preview_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "accounts/tax_categories.h"
#include "book/amount_text.h"
#include "book/date_text.h"

ImportPreviewModel::ImportPreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void ImportPreviewModel::SetPreview(ImportPreview preview) {
    beginResetModel();
    preview_ = std::move(preview);
    changedByUser_.assign(preview_.lines.size(), false);
    endResetModel();
    Q_EMIT linesChanged();
}

void ImportPreviewModel::Refresh(ImportPreview preview) {
    if (preview.lines.size() != preview_.lines.size()) {
        SetPreview(std::move(preview));
        return;
    }
    std::vector<bool> changed = changedByUser_;
    for (size_t i = 0; i < preview.lines.size(); ++i) {
        ImportLine& fresh = preview.lines[i];
        const ImportLine& was = preview_.lines[i];
        if (changed[i]) {
            fresh.counterAccount = was.counterAccount;
            fresh.taxCategory = was.taxCategory;
            fresh.description = was.description;
            fresh.source = was.source;
            fresh.state = was.state;
            fresh.ticked = was.ticked;
        } else if (fresh.state == was.state) {
            fresh.ticked = was.ticked;
        }
    }
    SetPreview(std::move(preview));
    changedByUser_ = std::move(changed);
}

void ImportPreviewModel::SetDefaultTaxCategory(std::function<QString(const ImportLine&)> name) {
    beginResetModel();
    defaultTaxCategory_ = std::move(name);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(preview_.lines.size());
}

int ImportPreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ImportPreviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= preview_.lines.size()) {
        return {};
    }
    const ImportLine& item = preview_.lines[size_t(index.row())];
    if (role == Qt::CheckStateRole && index.column() == Take) {
        return item.ticked ? Qt::Checked : Qt::Unchecked;
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Amount || index.column() == FileLine)) {
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role == Qt::ToolTipRole) {
        if (!item.refusal.isEmpty()) {
            return item.refusal;
        }
        if (index.column() == Counter && item.fee) {
            return QStringLiteral("手数料 %1（%2）を分けて振替伝票にします")
                .arg(FormatAmount(*item.fee), item.feeAccount);
        }
        if (index.column() == Text && item.description != item.line.text) {
            return QStringLiteral("仕訳の適用: ") + item.description;
        }
        return {};
    }
    if (role == Qt::ForegroundRole && index.column() == State &&
        item.state == ImportState::NeedsReview) {
        return QBrush(QColor(0xb0, 0x00, 0x00));
    }
    const bool taxByDefault = index.column() == TaxCategory && item.taxCategory.isEmpty() &&
                              defaultTaxCategory_ && !item.counterAccount.isEmpty();
    if (taxByDefault && role == Qt::ForegroundRole) {
        return QBrush(QColor(0x80, 0x80, 0x80));
    }
    if (taxByDefault && role == Qt::FontRole) {
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    switch (index.column()) {
        case FileLine:
            return QString::number(item.line.line);
        case Date:
            return FormatDate(item.line.date);
        case Text:
            return item.line.text;
        case Amount:
            return FormatAmount(item.line.amount);
        case Counter:
            return item.counterAccount;
        case Source:
            if (role == Qt::DisplayRole && changedByUser_[size_t(index.row())]) {
                return QStringLiteral("変更");
            }
            return ProposalSourceName(item.source);
        case TaxCategory:
            if (taxByDefault) {
                return defaultTaxCategory_(item);
            }
            return TaxCategoryShownName(item.taxCategory);
        case State:
            return ImportStateName(item.state);
        default:
            return {};
    }
}

QVariant ImportPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    static const char16_t* const kNames[ColumnCount] = {
        u"取込", u"行", u"日付", u"適用", u"金額", u"相手科目", u"提案", u"税区分", u"状態"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf16(kNames[section]) : QString();
}

Qt::ItemFlags ImportPreviewModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || size_t(index.row()) >= preview_.lines.size()) {
        return f;
    }
    // A line that can never be written (an amount of 0) offers nothing to change.
    if (!preview_.lines[size_t(index.row())].refusal.isEmpty()) {
        return f;
    }
    if (index.column() == Take) {
        f |= Qt::ItemIsUserCheckable;
    } else if (index.column() == Counter || index.column() == TaxCategory) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ImportPreviewModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || size_t(index.row()) >= preview_.lines.size() ||
        !(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable))) {
        return false;
    }
    if (index.column() == Take && role == Qt::CheckStateRole) {
        SetTicked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    if (role != Qt::EditRole) {
        return false;
    }
    if (index.column() == Counter) {
        SetCounter(index.row(), value.toString().trimmed());
        return true;
    }
    if (index.column() == TaxCategory) {
        SetTaxCategory(index.row(), value.toString().trimmed());
        return true;
    }
    return false;
}

void ImportPreviewModel::SetCounter(int row, const QString& account) {
    ImportLine& item = preview_.lines[size_t(row)];
    if (item.counterAccount == account) {
        return;
    }
    item.counterAccount = account;
    changedByUser_[size_t(row)] = true;
    if (item.state != ImportState::Registered) {
        const ImportState was = item.state;
        item.state = account.isEmpty() ? ImportState::NeedsReview : ImportState::New;
        if (item.state != was) {
            item.ticked = item.state == ImportState::New;
        }
    }
    RowChanged(row);
}

void ImportPreviewModel::SetTaxCategory(int row, const QString& category) {
    ImportLine& item = preview_.lines[size_t(row)];
    // The list shows names; a rule's code stays as written while it names the same.
    if (TaxCategoryShownName(item.taxCategory) == category) {
        return;
    }
    item.taxCategory = category;
    changedByUser_[size_t(row)] = true;
    RowChanged(row);
}

void ImportPreviewModel::SetTicked(int row, bool ticked) {
    ImportLine& item = preview_.lines[size_t(row)];
    if (!item.refusal.isEmpty() || item.ticked == ticked) {
        return;
    }
    item.ticked = ticked;
    RowChanged(row);
}

void ImportPreviewModel::SetAllTicked(bool ticked) {
    bool changed = false;
    for (ImportLine& item : preview_.lines) {
        const bool writable = item.refusal.isEmpty() && item.state == ImportState::New &&
                              !item.counterAccount.isEmpty();
        if (item.ticked != ticked && (writable || !ticked)) {
            item.ticked = ticked;
            changed = true;
        }
    }
    if (changed) {
        Q_EMIT dataChanged(index(0, Take), index(rowCount() - 1, Take), {Qt::CheckStateRole});
        Q_EMIT linesChanged();
    }
}

int ImportPreviewModel::tickedCount() const {
    int n = 0;
    for (const ImportLine& item : preview_.lines) {
        n += item.ticked && !item.counterAccount.isEmpty() && item.refusal.isEmpty() ? 1 : 0;
    }
    return n;
}

Currency ImportPreviewModel::tickedSum() const {
    Currency sum;
    for (const ImportLine& item : preview_.lines) {
        if (item.ticked && !item.counterAccount.isEmpty() && item.refusal.isEmpty()) {
            sum = sum + item.line.amount;
        }
    }
    return sum;
}

void ImportPreviewModel::RowChanged(int row) {
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT linesChanged();
}
