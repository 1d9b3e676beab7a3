#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "ledger/period_balances.h"

// Accounts a statement leaves out because the class stored with them is not
// in the class table (収益／流動資産 from an older or damaged book), though they
// have figures in the period: "前受（収益／流動資産）", in account-table order.
// The income statement lists accounts of 収益, 費用, 法人税等 (and the stored
// 税金) by their second level; the balance sheet those of 資産, 負債 and 資本 by
// their whole class row.
QStringList LeftOutOfIncomeStatement(const PeriodBalanceTable& balances);
QStringList LeftOutOfBalanceSheet(const PeriodBalanceTable& balances);

// The caption's note naming them ("" when there are none), and the message for
// the user.
QString LeftOutCaptionNote(const QStringList& accounts);
QString LeftOutMessage(const QStringList& accounts);

// How a statement tells the user what it left out: stderr in torivo-report.
using LeftOutNotice = std::function<void(const QString& message)>;
