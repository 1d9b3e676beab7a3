#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "book/book.h"
#include "journal/voucher.h"
#include "ledger/tax_report_inputs.h"
#include "ledger/tax_return.h"
#include "ledger/tax_settlement.h"

// The year-end consumption-tax entry, offered as a 振替伝票 for the user to
// confirm: the return of the fiscal year of the book's last entry worked out
// by the book's method, and booked as the book's 経理方式 wants it.
struct TaxSettlementOffer {
    bool ok = false;
    QString refusal;   // when !ok: the reason, for the user
    QDate start, end;  // the fiscal year
    TaxReturnFigures figures;
    // Dated the year's last day; a line pairs a debit and a credit where it
    // can, every line with the same 適用. No lines: there is nothing to book.
    Voucher voucher;
    // The accounts the voucher names that the book does not have.
    QStringList missingAccounts;
    // Rows of the year's last day with the voucher's 適用: the entry may have
    // been booked already (booking it again would count the tax twice).
    int alreadyBooked = 0;
};

TaxSettlementOffer OfferTaxSettlement(const Book& book, const TaxReportInputs& inputs,
                                      TaxAccounting accounting);

// The 適用 of the voucher's lines.
QString TaxSettlementDescription();
