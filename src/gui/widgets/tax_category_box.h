#pragma once

#include <QComboBox>
#include <QString>
#include <cstdint>

#include "accounts/tax_categories.h"

struct AppContext;

// A 税区分 box of an entry: every category, showing the entry's own or, while
// it has none, the default its accounts give (in grey italics, its tip saying
// so) and following the accounts as they are chosen. Picking a category makes
// it the entry's own.
class TaxCategoryBox : public QComboBox {
    Q_OBJECT
  public:
    TaxCategoryBox(AppContext& context, QWidget* parent);

    // The entry's own category as a row carries it (kNoTaxMark: none, the
    // accounts' default shown; kUnknownTaxMark: a stored `unknownCode` this
    // program does not know, shown as it is and kept unless changed).
    void setMark(std::uint8_t mark, const QString& unknownCode = QString());
    std::uint8_t mark() const { return mark_; }
    bool isOwn() const { return mark_ != kNoTaxMark; }
    // The category shown now, own or default; nullopt for an unknown code.
    std::optional<TaxCategoryId> shownCategory() const;

    // The accounts of the entry as they stand: the default follows them.
    void followAccounts(const QString& debitAccount, const QString& creditAccount);

  private:
    void ShowAsDefault(bool isDefault);
    void Picked(int index);

    AppContext& ctx_;
    std::uint8_t mark_ = kNoTaxMark;
    TaxCategoryId default_ = TaxCategoryId::OutOfScope;
    bool filling_ = false;
};
