#include "cli/book_cli_tax.h"

#include "book/amount_text.h"
#include "cli/book_cli_session.h"
#include "companion/tax_records.h"

namespace {

// One line per setting, then every account with its default and where it
// comes from (記録: the companion's, 既定: the preset of its name).
void WriteSettings(const Book& book, const BookTaxRecords& records, QTextStream& out) {
    const TaxReturnSettings s = RecordedTaxReturnSettings(records);
    WriteRecord({QStringLiteral("計算方法"), TaxMethodName(s.method)}, TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("事業者"), s.businessType == BusinessType::Individual
                                               ? QStringLiteral("個人事業者")
                                               : QStringLiteral("法人")},
                TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("事業区分"),
                 s.businessKind > 0 ? QStringLiteral("第%1種").arg(s.businessKind) : QString()},
                TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("経理方式"), TaxAccountingName(records.accounting)},
                TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("端数処理"), TaxRoundingName(records.rounding)}, TextFormat::Tsv,
                out);
    WriteRecord({QStringLiteral("中間納付税額"), FormatAmount(records.interimNational)},
                TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("中間納付譲渡割額"), FormatAmount(records.interimLocal)},
                TextFormat::Tsv, out);
    WriteRecord({QStringLiteral("勘定科目"), QStringLiteral("税区分"), QStringLiteral("事業区分"),
                 QStringLiteral("出所")},
                TextFormat::Tsv, out);
    const std::vector<const AccountTaxRecord*> found = AccountRecordsOf(book, records);
    for (size_t i = 0; i < book.accounts.size(); ++i) {
        const Account& a = book.accounts[i];
        if (a.isPlaceholder()) {
            continue;
        }
        if (const AccountTaxRecord* r = found[i]) {
            const std::optional<TaxCategoryId> id = TaxCategoryByCode(r->category);
            WriteRecord({a.name, id ? TaxCategoryName(*id) : r->category,
                         r->businessKind > 0 ? QString::number(r->businessKind) : QString(),
                         QStringLiteral("記録")},
                        TextFormat::Tsv, out);
        } else {
            WriteRecord({a.name, TaxCategoryName(PresetTaxCategory(a.name, a.class1).category),
                         QString(), QStringLiteral("既定")},
                        TextFormat::Tsv, out);
        }
    }
}

}  // namespace

int RunTaxSettingCommand(CliArgs& args, QTextStream& out, QTextStream& err, const QString&) {
    const std::optional<QString> method = args.takeValue(QStringLiteral("--method"));
    const std::optional<QString> business = args.takeValue(QStringLiteral("--business"));
    const std::optional<QString> kind = args.takeValue(QStringLiteral("--kind"));
    const std::optional<QString> account = args.takeValue(QStringLiteral("--account"));
    const std::optional<QString> category = args.takeValue(QStringLiteral("--category"));
    const std::optional<QString> accounting = args.takeValue(QStringLiteral("--accounting"));
    const std::optional<QString> rounding = args.takeValue(QStringLiteral("--rounding"));
    const std::optional<QString> interimNational =
        args.takeValue(QStringLiteral("--interim-national"));
    const std::optional<QString> interimLocal = args.takeValue(QStringLiteral("--interim-local"));
    const QStringList rest = args.takePositional();
    if (!args.failed() && rest.size() != 1) {
        args.fail(QStringLiteral("BOOK を一つ指定してください"));
    }
    std::optional<TaxMethod> m;
    std::optional<BusinessType> b;
    int k = -1;
    std::optional<TaxCategoryId> c;
    std::optional<TaxAccounting> a;
    std::optional<TaxRounding> r;
    std::optional<Currency> interimN;
    std::optional<Currency> interimL;
    if (method && !(m = TaxMethodByKey(*method))) {
        args.fail(QStringLiteral("--method は standard、simplified、two-tenths、three-tenths の"
                                 "どれかです: ") +
                  *method);
    }
    if (business && !(b = BusinessTypeByKey(*business))) {
        args.fail(QStringLiteral("--business は corporation か individual です: ") + *business);
    }
    if (kind) {
        bool ok = false;
        k = kind->toInt(&ok);
        if (!ok || k < 0 || k > 6) {
            args.fail(QStringLiteral("--kind は 1 から 6 (第1種〜第6種)、0 は指定なしです: ") +
                      *kind);
        }
    }
    if (accounting && !(a = TaxAccountingByKey(*accounting))) {
        args.fail(
            QStringLiteral("--accounting は inclusive (税込経理) か exclusive (税抜経理) です: ") +
            *accounting);
    }
    if (rounding && !(r = TaxRoundingByKey(*rounding))) {
        args.fail(
            QStringLiteral("--rounding は truncate (切り捨て)、half-up (四捨五入)、up (切り上げ) "
                           "のどれかです: ") +
            *rounding);
    }
    for (const auto& [option, text, amount] :
         {std::tuple{QStringLiteral("--interim-national"), &interimNational, &interimN},
          std::tuple{QStringLiteral("--interim-local"), &interimLocal, &interimL}}) {
        if (*text && !(*amount = InterimAmountOf(**text))) {
            args.fail(option + QStringLiteral(" は 0 以上の円単位の金額です: ") + **text);
        }
    }
    if (account.has_value() != category.has_value()) {
        args.fail(QStringLiteral("--account と --category は一緒に指定してください"));
    } else if (category && !(c = TaxCategoryByCodeOrName(*category))) {
        args.fail(QStringLiteral("--category の税区分「%1」はありません").arg(*category));
    }
    if (args.failed()) {
        return kUsage;
    }
    const QString& path = rest[0];
    OpenedBook opened;
    if (!OpenForWriting(path, err, &opened)) {
        return kRefused;
    }
    BookTaxRecords& records = opened.unit.tax;
    if (!opened.unit.taxLoad.ok) {
        Tell(err, opened.unit.taxLoad.message);
        return kRefused;
    }
    const bool changes = m || b || k >= 0 || c || a || r || interimN || interimL;
    if (!changes) {
        WriteSettings(opened.unit.book, records, out);
        out.flush();
        return kOk;
    }
    if (c) {
        if (opened.unit.book.findAccount(*account) < 0) {
            Tell(err, QStringLiteral("「%1」は登録勘定科目ではありません。").arg(*account));
            return kRefused;
        }
        SetAccountTaxCategory(opened.unit.book, records, *account, *c);
    }
    if (m) {
        records.method = *m;
    }
    if (b) {
        records.businessType = *b;
    }
    if (k >= 0) {
        records.businessKind = k;
    }
    if (a) {
        records.accounting = *a;
    }
    if (r) {
        records.rounding = *r;
    }
    if (interimN) {
        records.interimNational = *interimN;
    }
    if (interimL) {
        records.interimLocal = *interimL;
    }
    const TaxRecordsResult saved = SaveTaxRecords(path, opened.unit.book, records);
    if (!saved.ok) {
        Tell(err, saved.message);
        return kRefused;
    }
    WriteSettings(opened.unit.book, records, out);
    out.flush();
    return kOk;
}
