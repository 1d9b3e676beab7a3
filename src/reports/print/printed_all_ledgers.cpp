#include <cstdint>

#include "book/book.h"
#include "ledger/all_ledgers.h"
#include "ledger/ledger_error.h"
#include "ledger/report_request.h"
#include "ledger/report_table.h"
#include "reports/print/page_device.h"
#include "reports/print/printed_ledger.h"
#include "reports/progress.h"

namespace {

// A run that cannot go on: the window says why and can be closed. What was
// printed so far is dropped, so nothing half-made reaches the printer.
PrintResult StopBatch(PageDevice& device, ProgressSink& progress, int printed, QString message) {
    if (printed > 0 || progress.cancelRequested()) {
        device.abortDocument();
    }
    if (message.isEmpty() || progress.cancelRequested()) {
        // The user stopped the run (中止, or the file question cancelled).
        progress.setDetail(QStringLiteral("印刷を取り消しました。"));
        progress.setState(QStringLiteral("中止しました。"));
        message.clear();
    } else {
        progress.setDetail(message);
        progress.setState(QStringLiteral("処理を中止しました。"));
    }
    progress.setOkEnabled(true);
    return PrintResult::Failure(std::move(message));
}

}  // namespace

PrintResult PrintAllLedgers(PageDevice& device, const Book& book, const ReportRequest& request,
                            ReportTable& table, ProgressSink& progress) {
    progress.show();
    const int n = int(book.accounts.size());
    const int lastIndex = n - 1;
    if (lastIndex > 0) {
        progress.setMaximum(lastIndex);
    } else {
        progress.setMaximum(1);
        progress.setValue(1);
    }

    AllLedgersBatch batch(book, request);
    if (!batch.ok()) {
        return StopBatch(device, progress, 0, batch.error().message());
    }
    int printed = 0;
    for (int i = 0; i <= lastIndex; ++i) {
        if (progress.cancelRequested()) {
            table.clear();
            return StopBatch(device, progress, printed, QString());
        }
        const QString& name = book.accounts[size_t(i)].name;
        std::uint8_t result = 0;
        LedgerError error;
        if (!batch.Build(i, &table, &result, &error)) {
            table.clear();
            return StopBatch(device, progress, printed, error.message());
        }
        // The placeholder of a book without accounts has no ledger to hand anyone.
        if (result == 1 && !name.isEmpty()) {
            progress.setDetail(QStringLiteral("「") + name + QStringLiteral("」シート作成中..."));
            const PrintResult page = PrintLedger(device, book, table, name, true, {});
            if (!page.ok) {
                table.clear();
                return StopBatch(device, progress, printed + 1, page.message);
            }
            device.newPage();
            ++printed;
        }
        table.clearRows();
        table.clearColumns();
        progress.setValue(i);
        progress.setPercent(PercentLine(i + 1, n));
    }
    progress.setDetail(QStringLiteral("集計処理が終了しました。"));
    PrintResult outcome;
    if (printed > 0) {
        if (progress.cancelRequested()) {
            return StopBatch(device, progress, printed, QString());
        }
        device.endDocument();
        if (device.failed()) {
            return StopBatch(device, progress, 0, device.failureText());
        }
        const QString file = device.outputFile();
        progress.setDetail(file.isEmpty() ? QStringLiteral("印刷データをプリンタに送信しました。")
                                          : QStringLiteral("「%1」に保存しました。").arg(file));
    }
    progress.setOkEnabled(true);
    progress.setState(QStringLiteral("処理が完了しました。"));
    return outcome;
}
