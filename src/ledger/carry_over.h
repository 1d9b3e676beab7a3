#pragma once

#include <QString>
#include <vector>

#include "book/book.h"
#include "book/currency.h"
#include "ledger/ledger_error.h"

// Carrying a closed year over into a new book: every balance-sheet account
// opens with its closing balance, the income-statement accounts open at zero,
// and the year's profit goes into equity so that the new book balances at once.
// A company's 当期純利益 goes into 繰越利益剰余金; a sole proprietor's book (it
// has 元入金) sets 元入金 = 元入金 + 所得 + 事業主借 − 事業主貸 and opens
// 事業主貸 and 事業主借 at zero.
struct CarriedFigure {
    QString account;
    Currency closing;  // the old book's balance at the end of its journal
    Currency opening;  // the new book's opening balance
};

struct CarryOverPlan {
    enum class Kind { Company, SoleProprietor };
    Kind kind = Kind::Company;
    Currency profit;        // 当期純利益 (company) or 所得 (sole proprietor)
    QString equityAccount;  // 繰越利益剰余金 or 元入金; empty when the book has none
    // The accounts whose opening balance is not their closing balance: the
    // equity account, 事業主貸 and 事業主借. In account-table order.
    std::vector<CarriedFigure> changed;
    std::vector<Currency> openingBalances;  // per account, in account-table order
    QString fiscalYear;                     // 年度 of the new book
    QString closingPeriod;                  // 決算期 of the new book
};

// Names of the accounts the carry-over books into.
QString RetainedEarningsAccount();    // 繰越利益剰余金
QString OwnerCapitalAccount();        // 元入金
QString OwnerDrawingsAccount();       // 事業主貸
QString OwnerContributionsAccount();  // 事業主借

// The plan for `old`, whose whole journal is the closed year. False, with
// *error set, when a journal row cannot be read or a balance leaves the range.
// A company's book without 繰越利益剰余金 (by name, else the first account of
// 資本／利益剰余金／繰越利益) gets a plan with an empty equityAccount: the
// profit then has nowhere to go.
bool PlanCarryOver(const Book& old, CarryOverPlan* plan, LedgerError* error);

// The new book from the old one: the plan's opening balances, an empty
// journal, the next year's 年度 and 決算期. Accounts and company name stay.
void ApplyCarryOver(const CarryOverPlan& plan, Book* book);

// What the carry-over books, for the user to see before it is done: the
// profit, the equity account before and after, 事業主貸 and 事業主借, the
// new 年度 and 決算期. Lines joined by "\n".
QString CarryOverSummary(const CarryOverPlan& plan, const CompanyInfo& old);

// The text of the next year: every number written before "年" (else, in a
// 年度 text, the last number) raised by one, in the same digits (full-width
// stays full-width) and at least the same width; "2024年度" → "2025年度",
// "令和6年度" → "令和7年度", "2024年3月期" → "2025年3月期". A text without
// such a number is returned as it is.
QString NextFiscalYearText(const QString& fiscalYear);
QString NextClosingPeriodText(const QString& closingPeriod);
