#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

// What a report run asks for. Two records live for the whole run
// (currentRequest and lastRequest); both start zeroed.
struct ReportRequest {
    enum Kind : std::uint8_t {
        Ledger = 0,           // general ledger of `target`
        IncomeStatement = 1,  // 損益計算書
        BalanceSheet = 2,     // 貸借対照表
        Journal = 3,          // 仕訳帳
        AllLedgers = 4,       // 全勘定科目
        TrialBalance = 5,     // 合計残高試算表
        MonthlyTrend = 6,     // 月次推移表
    };
    enum OutputMode : std::uint8_t {
        SpreadsheetPrint = 0,  // Excel印刷
        SpreadsheetSave = 1,   // Excel保存
        Display = 2,           // 表示
        Print = 3,             // 印刷(Bata版)
    };
    enum PeriodKind : std::uint8_t {
        UpToDate = 0,  // 期首から任意の日まで
        Range = 1,     // 任意の期間
        All = 2,       // すべて
    };

    std::uint8_t kind = 0;
    std::uint8_t outputMode = 0;
    QString target;
    std::uint8_t periodKind = 0;
    QDate startDate;
    QDate endDate;
    std::uint8_t carryForward = 0;
    std::uint8_t printIdle = 0;

    // lastRequest takes everything but the two option fields after every run
    // whose kind is not AllLedgers.
    void rememberAsLast(ReportRequest* last) const;
};
