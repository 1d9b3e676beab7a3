#include "cli/png_cli_output.h"

#include <QApplication>
#include <cstring>

#include "reports/chart/trend_chart.h"

namespace {

int WritePng(const CliReport& report, const QString& path, CliContext& ctx) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        ctx.err << QStringLiteral("グラフの出力には描画環境が必要です。") << Qt::endl;
        return kCliBookError;
    }
    TrendSeries series;
    if (report.request.kind != ReportRequest::MonthlyTrend ||
        !ReadTrendSeries(report.table, &series)) {
        ctx.err << QStringLiteral("--png は月次推移表 (monthly) だけに使えます。") << Qt::endl;
        return kCliUsage;
    }
    if (const QString problem = WriteTrendChartPng(series, report.table.caption(), false, path);
        !problem.isEmpty()) {
        ctx.err << kCliPrefix << problem << Qt::endl;
        return kCliBookError;
    }
    return kCliOk;
}

}  // namespace

CliOutputOption PngCliOutputOption() {
    return CliOutputOption{"--png", "FILE", "月次推移表のグラフを PNG 画像に出力 (monthly だけ)",
                           &WritePng,
                           [](ReportKind kind) { return kind == ReportKind::MonthlyTrend; }};
}

bool PngRequested(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 || std::strncmp(argv[i], "--png=", 6) == 0) {
            return true;
        }
    }
    return false;
}
