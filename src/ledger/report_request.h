#pragma once

#include <QDate>
#include <QString>
#include <cstdint>

// The reports the program makes. The values are the kinds' numbers of old and
// stay so; every table keyed by a kind switches over it without a default, so
// the compiler names a kind that one of them forgot.
enum class ReportKind : std::uint8_t {
    Ledger = 0,           // general ledger of `target`
    IncomeStatement = 1,  // 損益計算書
    BalanceSheet = 2,     // 貸借対照表
    Journal = 3,          // 仕訳帳
    AllLedgers = 4,       // 全勘定科目
    TrialBalance = 5,     // 合計残高試算表
    MonthlyTrend = 6,     // 月次推移表
    TaxSummary = 7,       // 消費税集計表
    TaxByAccount = 8,     // 税区分別
    TaxReturn = 9,        // 消費税申告書の計算
};

enum class OutputMode : std::uint8_t {
    SpreadsheetPrint = 0,  // Excel印刷
    SpreadsheetSave = 1,   // Excel保存
    Display = 2,           // 表示
    Print = 3,             // 印刷(Bata版)
};

enum class PeriodKind : std::uint8_t {
    UpToDate = 0,  // 期首から任意の日まで
    Range = 1,     // 任意の期間
    All = 2,       // すべて
};

// What is added to a statement after it was computed (report_comparison.h):
// last year beside this year, the trend's 前年同月 rows, 構成比.
struct ReportExtras {
    bool previousYear = false;  // 前期, 増減 and 増減率 beside the year's figure
    bool sameMonth = false;     // the trend: a 前年同月 row under every row
    bool composition = false;   // 構成比 (and 前期構成比 when comparing)

    bool any() const { return previousYear || sameMonth || composition; }
};

// What a report run asks for. Two records live for the whole run
// (currentRequest and lastRequest); both start zeroed.
struct ReportRequest {
    // The values read as ReportRequest::Journal, ReportRequest::Display, ...
    using Kind = ReportKind;
    using enum ReportKind;
    using enum OutputMode;
    using enum PeriodKind;

    ReportKind kind = ReportKind::Ledger;
    OutputMode outputMode = OutputMode::SpreadsheetPrint;
    QString target;
    PeriodKind periodKind = PeriodKind::UpToDate;
    QDate startDate;
    QDate endDate;
    std::uint8_t carryForward = 0;
    std::uint8_t printIdle = 0;
    ReportExtras extras;
    // The trial balance and the statements without the entries marked 決算整理.
    std::uint8_t withoutClosing = 0;

    // lastRequest takes everything but the two option fields after every run
    // whose kind is not AllLedgers.
    void rememberAsLast(ReportRequest* last) const;
};
