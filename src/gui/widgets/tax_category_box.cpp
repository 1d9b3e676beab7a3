#include "gui/widgets/tax_category_box.h"

#include <QApplication>
#include <QPalette>

#include "gui/widgets/app_context.h"
#include "ledger/tax_summary.h"

namespace {
const int kUnknownItem = kTaxCategoryCount;  // the item of an unknown code, when there is one
}  // namespace

TaxCategoryBox::TaxCategoryBox(AppContext& context, QWidget* parent)
    : QComboBox(parent), ctx_(context) {
    setEditable(false);
    setMaxVisibleItems(kTaxCategoryCount + 1);
    for (const TaxCategory& c : TaxCategories()) {
        addItem(QString::fromUtf16(c.name));
    }
    connect(this, &QComboBox::activated, this, &TaxCategoryBox::Picked);
    setMark(kNoTaxMark);
}

void TaxCategoryBox::setMark(std::uint8_t mark, const QString& unknownCode) {
    filling_ = true;
    if (count() > kUnknownItem) {
        removeItem(kUnknownItem);
    }
    mark_ = mark;
    if (const std::optional<TaxCategoryId> own = TaxCategoryOfMark(mark)) {
        setCurrentIndex(int(*own));
    } else if (mark == kUnknownTaxMark) {
        addItem(QStringLiteral("コード「%1」（このプログラムの知らない税区分）").arg(unknownCode));
        setCurrentIndex(kUnknownItem);
    } else {
        setCurrentIndex(int(default_));
    }
    filling_ = false;
    ShowAsDefault(mark_ == kNoTaxMark);
}

std::optional<TaxCategoryId> TaxCategoryBox::shownCategory() const {
    if (currentIndex() < 0 || currentIndex() >= kTaxCategoryCount) {
        return std::nullopt;
    }
    return TaxCategoryId(currentIndex());
}

void TaxCategoryBox::followAccounts(const QString& debitAccount, const QString& creditAccount) {
    const AccountTaxDefaults defaults = RecordedAccountTaxDefaults(ctx_.book, ctx_.tax, nullptr);
    default_ = EntryAccountsTaxDefault(ctx_.book, defaults, debitAccount, creditAccount).category;
    if (mark_ == kNoTaxMark) {
        filling_ = true;
        setCurrentIndex(int(default_));
        filling_ = false;
    }
}

void TaxCategoryBox::Picked(int index) {
    if (filling_ || index < 0) {
        return;
    }
    if (index >= kTaxCategoryCount) {
        return;  // the unknown code kept as it is
    }
    if (count() > kUnknownItem) {
        filling_ = true;
        removeItem(kUnknownItem);
        setCurrentIndex(index);
        filling_ = false;
    }
    mark_ = TaxCategoryMark(TaxCategoryId(index));
    ShowAsDefault(false);
}

void TaxCategoryBox::ShowAsDefault(bool isDefault) {
    QFont f = font();
    f.setItalic(isDefault);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, isDefault
                                         ? QColor(0x70, 0x70, 0x70)
                                         : QApplication::palette().color(QPalette::ButtonText));
    p.setColor(QPalette::Text, isDefault ? QColor(0x70, 0x70, 0x70)
                                         : QApplication::palette().color(QPalette::Text));
    setPalette(p);
    setToolTip(
        isDefault ? QStringLiteral("勘定科目の既定の税区分です。選ぶとこの仕訳の税区分になります。")
                  : QStringLiteral("この仕訳の税区分です。"));
}
