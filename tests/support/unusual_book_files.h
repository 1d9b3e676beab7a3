#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "book/book_file.h"
#include "book/cp932.h"

// Book files as other programs may write them, byte by byte, for the reader's
// tests and the command line's: texts in either of their code-page spellings,
// and headers that claim more than the file holds.
namespace unusual_book_files {

inline QByteArray Cp932(const QString& text) {
    return *cp932::Encode(text);
}

// One record from raw field bytes, each blank-filled; fields not given hold
// zero bytes (as spare fields may).
inline QByteArray Record(std::initializer_list<std::pair<book_file::Field, QByteArray>> fields) {
    QByteArray r(book_file::kRecordSize, '\0');
    for (const auto& [f, bytes] : fields) {
        r.replace(f.offset, f.width, bytes.leftJustified(f.width, ' ', true));
    }
    return r;
}

// The header, the account records from record 11, the journal from record 1001.
inline QByteArray RawBookFile(const QByteArray& header, const std::vector<QByteArray>& accounts,
                              const std::vector<QByteArray>& entries) {
    constexpr qsizetype kRecord = book_file::kRecordSize;
    QByteArray file = header;
    file.append((book_file::kFirstAccountRecord - 2) * kRecord, '\0');
    for (const QByteArray& a : accounts) {
        file += a;
    }
    file.append((book_file::kFirstJournalRecord - 1) * kRecord - file.size(), '\0');
    for (const QByteArray& e : entries) {
        file += e;
    }
    return file;
}

// Code page 932 spells some characters twice (NEC-selected and IBM
// extensions, NEC row 13 and JIS symbols). A book of accounts 現金 and 髙橋
// whose rows all debit 現金 and credit 髙橋 1,000 with the 適用 第Ⅰ期, 髙 and
// Ⅰ spelled one way or the other as `spelling` says for row i (0 or 1); the
// account record spells 髙 the IBM way.
struct TwiceSpelledBook {
    const char* what;
    int entries;
    std::function<int(int)> spelling;

    QByteArray bytes() const {
        using namespace book_file;
        const QByteArray takahashi[2] = {QByteArray("\xEE\xE0") + Cp932(u"橋"_qs),   // NEC-selected
                                         QByteArray("\xFB\xFC") + Cp932(u"橋"_qs)};  // IBM
        const QByteArray period[2] = {Cp932(u"第"_qs) + "\x87\x54" + Cp932(u"期"_qs),  // NEC row 13
                                      Cp932(u"第"_qs) + "\xFA\x4A" + Cp932(u"期"_qs)};  // IBM
        const QByteArray header = Record({{kF2, Cp932(u"3月期末"_qs)},
                                          {kF5, "2"},
                                          {kF6, Cp932(u"2024年度"_qs)},
                                          {kF7, QByteArray::number(entries)},
                                          {kF8, Cp932(u"髙橋商店"_qs)}});
        const std::vector<QByteArray> accounts = {
            Record({{kF2, Cp932(u"資産"_qs)},
                    {kF3, "0"},
                    {kF4, Cp932(u"流動資産"_qs)},
                    {kF6, ""},
                    {kF7, "1111"},
                    {kF8, Cp932(u"現金"_qs)}}),
            Record({{kF2, Cp932(u"負債"_qs)},
                    {kF3, "0"},
                    {kF4, Cp932(u"流動負債"_qs)},
                    {kF6, ""},
                    {kF7, "2111"},
                    {kF8, takahashi[1]}}),
        };
        std::vector<QByteArray> rows;
        for (int i = 0; i < entries; ++i) {
            const int s = spelling(i);
            rows.push_back(Record({{kF1, "2024/04/01"},
                                   {kF2, Cp932(u"現金"_qs)},
                                   {kF3, "1,000"},
                                   {kF4, takahashi[s]},
                                   {kF5, "1,000"},
                                   {kF6, period[s]},
                                   {kF7, "20240401111"}}));
        }
        return RawBookFile(header, accounts, rows);
    }
};

// Small, and past 65,536 entries (the reader parses a large journal in
// several runs and merges their text pools) with the spellings in turn, the
// second only in later runs, or only in the first rows.
inline std::vector<TwiceSpelledBook> TwiceSpelledBooks() {
    return {
        {"small book, spellings in turn", 3, [](int i) { return i % 2; }},
        {"large book, spellings in turn", 70000, [](int i) { return i % 2; }},
        {"large book, the second spelling in later runs only", 70000,
         [](int i) { return i >= 50000 ? 1 : 0; }},
        {"large book, the second spelling in the first rows only", 70000,
         [](int i) { return i < 10 ? 1 : 0; }},
    };
}

// Headers that count more entries than the file holds in data: a sparse file
// of `size` bytes (made with truncate) over the first records of small.trvo
// with the entry count `count`. `detail` is part of what the reader tells.
struct HugeCount {
    const char* what;
    qint64 size;
    QByteArray count;
    QString detail;
};
inline std::vector<HugeCount> HugeCounts() {
    return {
        {"40 billion entries in 10 TB", qint64(10) << 40, "40000000000", u"件を超えています"_qs},
        {"300 million entries, the file just long enough", 252 * qint64(300001000), "300000000",
         u"がゼロのバイトだけです"_qs},
        {"the journal in a hole after its first records", 252 * qint64(1000 + 100000), "100000",
         u"がゼロのバイトだけです"_qs},
    };
}

}  // namespace unusual_book_files
