#include "ledger/ledger_error.h"

QString LedgerError::message() const {
    switch (kind) {
        case Kind::None:
            break;
        case Kind::BadDate:
            return u"仕訳帳の"_qs + QString::number(journalRow) + u"行目の日付「"_qs + text +
                   u"」が読み取れません。"_qs;
        case Kind::BadAmount:
            return u"仕訳帳の"_qs + QString::number(journalRow) + u"行目の金額「"_qs + text +
                   u"」が読み取れません。"_qs;
        case Kind::Overflow:
            return u"「"_qs + account + u"」の残高が計算できる範囲を超えました。"_qs;
        case Kind::Refused:
            return text;
    }
    return QString();
}

LedgerError LedgerError::BadDate(int journalRow, const QString& text) {
    LedgerError e;
    e.kind = Kind::BadDate;
    e.journalRow = journalRow;
    e.text = text;
    return e;
}

LedgerError LedgerError::BadAmount(int journalRow, const QString& text) {
    LedgerError e;
    e.kind = Kind::BadAmount;
    e.journalRow = journalRow;
    e.text = text;
    return e;
}

LedgerError LedgerError::Overflow(const QString& account) {
    LedgerError e;
    e.kind = Kind::Overflow;
    e.account = account;
    return e;
}

LedgerError LedgerError::Refused(const QString& message) {
    LedgerError e;
    e.kind = Kind::Refused;
    e.text = message;
    return e;
}
