#pragma once

// A bank statement and its profile for the import benchmarks: the shapes a
// bank writes, over a generated book.
#include <QDate>
#include <QStringList>

#include "book/amount_text.h"
#include "book/book.h"
#include "book/date_text.h"
#include "journal/statement_profile.h"

// A year's statement of 普通預金 as a bank writes it: Shift_JIS-like shape in
// UTF-8, two amount columns, a running balance; a third of the lines carry
// texts of the book's own entries of the account (learnt), the rest payees
// of the profile's rules.
inline QByteArray Statement(const Book& book, int lines) {
    QStringList texts;
    const Journal& j = book.journal;
    for (qsizetype i = 0; i < qsizetype(j.size()) && texts.size() < 500; ++i) {
        if (j.debitAccount(i) == u"普通預金" || j.creditAccount(i) == u"普通預金") {
            if (!j.description(i).isEmpty()) {
                texts.push_back(j.description(i));
            }
        }
    }
    if (texts.isEmpty()) {
        texts.push_back(u"ﾌﾘｺﾐ"_qs);
    }
    QString out = u"普通預金 入出金明細\n日付,摘要,お支払金額,お預り金額,差引残高\n"_qs;
    Currency balance = *Currency::FromUnits(10000000);
    const QDate first(2024, 4, 1);
    for (int n = 0; n < lines; ++n) {
        const QDate date = first.addDays(n * 365 / lines);
        QString text;
        switch (n % 3) {
            case 0:
                text = texts[n % texts.size()];
                break;
            case 1:
                text = u"ﾃﾞﾝｷﾀﾞｲ %1"_qs.arg(n % 12 + 1);
                break;
            default:
                text = u"ﾌﾘｺﾐ ﾄﾘﾋｷｻｷ%1"_qs.arg(n);
        }
        const Currency amount = *Currency::FromUnits(1000 + (n * 7919) % 90000);
        const bool in = n % 4 == 0;
        balance = in ? balance + amount : balance - amount;
        const QString figure = u"\""_qs + FormatAmount(amount) + u"\""_qs;
        out += FormatDate(date) + u",\""_qs + text + u"\","_qs + (in ? QString() : figure) +
               u","_qs + (in ? figure : QString()) + u",\""_qs + FormatAmount(balance) + u"\"\n"_qs;
    }
    out += u"合計,,,,\n"_qs;
    return out.toUtf8();
}

inline StatementProfile Profile() {
    StatementProfile p;
    p.name = u"普通預金"_qs;
    p.account = u"普通預金"_qs;
    StatementRule power;
    power.pattern = u"でんきだい"_qs;
    power.counterAccount = u"水道光熱費"_qs;
    p.rules.push_back(power);
    StatementRule sales;
    sales.match = RuleMatch::StartsWith;
    sales.pattern = u"ﾌﾘｺﾐ ﾄﾘﾋｷｻｷ"_qs;
    sales.counterAccount = u"売上高"_qs;
    p.rules.push_back(sales);
    StatementRule fee;
    fee.match = RuleMatch::Regex;
    fee.pattern = u"^ﾃｽｳﾘｮｳ\\s*\\d*$"_qs;
    fee.counterAccount = u"支払手数料"_qs;
    p.rules.push_back(fee);
    return p;
}
