#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

#include "journal/voucher.h"

// Vouchers written as a file of lines, for scripts: CSV or TSV, in UTF-8 or
// code page 932 (found out as for a bank statement), with a header row naming
// the columns:
//   日付, 借方科目, 借方金額, 貸方科目, 貸方金額, 適用   (借方/貸方 and 摘要 are
//   taken for 借方科目/貸方科目 and 適用)
//   伝票  (optional) lines with one value form one voucher, in the order the
//         values first appear; without it the whole file is one voucher.
//   決算整理 (optional) 1/0 (はい/いいえ, ○, yes/no): the voucher is marked as a
//         year-end adjustment; one line may say it for the voucher, and lines
//         of one voucher that say different things are refused.
// A voucher's date may stand on its first line alone; lines of one voucher
// that name different dates are refused. Nothing of the file is checked
// against the book here: that is ValidateVoucher's, as in the window.

struct VoucherFileEntry {
    QString name;       // the 伝票 value; empty without the column
    int firstLine = 0;  // the file line of its first line (1-based)
    Voucher voucher;
};

struct VoucherFileResult {
    bool ok = false;
    QString problem;  // why the file cannot be read, with its line
    std::vector<VoucherFileEntry> vouchers;
};

VoucherFileResult ReadVoucherFile(QByteArrayView bytes);
