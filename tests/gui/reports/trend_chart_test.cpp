// The trend chart: its series read from a monthly trend, the chart built from
// them, the PNG file, and the window's cumulative switch and image save.
#include <gtest/gtest.h>

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineSeries>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>

#include "gui/reports/trend_chart_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "ledger/ledger_test_support.h"
#include "ledger/report_request.h"
#include "reports/chart/trend_chart.h"
#include "support/fake_prompts.h"

namespace {

using ledger_test::BookBuilder;

// A calendar year: sales in January and February, interest received in
// February, costs in January and March, tax in March.
TrendSeries FixtureSeries() {
    BookBuilder b;
    b.account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, QString(), 10000)
        .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, QString(), 10000)
        .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs)
        .account(u"受取利息"_qs, u"収益"_qs, u"営業外収益"_qs)
        .account(u"仕入"_qs, u"費用"_qs, u"売上原価"_qs)
        .account(u"給料"_qs, u"費用"_qs, u"販売費および一般管理費"_qs)
        .account(u"法人税"_qs, u"法人税等"_qs, u"法人税等"_qs);
    b.book.company.closingPeriod = u"12月"_qs;
    b.entry(u"2024/01/10"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs)
        .entry(u"2024/01/20"_qs, u"仕入"_qs, u"300"_qs, u"現金"_qs)
        .entry(u"2024/02/05"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs)
        .entry(u"2024/02/28"_qs, u"現金"_qs, u"50"_qs, u"受取利息"_qs)
        .entry(u"2024/03/25"_qs, u"給料"_qs, u"200"_qs, u"現金"_qs)
        .entry(u"2024/03/31"_qs, u"法人税"_qs, u"100"_qs, u"現金"_qs);
    ReportTable table;
    LedgerError error;
    TrendSeries series;
    EXPECT_TRUE(BuildMonthlyTrend(b.book, ReportRequest::All, QDate(9999, 12, 31), &table, &error));
    EXPECT_TRUE(ReadTrendSeries(table, &series));
    return series;
}

std::vector<double> Yen(std::initializer_list<int> head) {
    std::vector<double> values(head.begin(), head.end());
    values.resize(12, 0.0);
    return values;
}

std::vector<double> BarValues(QChart* chart, const QString& label) {
    std::vector<double> values;
    for (QAbstractSeries* s : chart->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(s)) {
            for (QBarSet* set : bars->barSets()) {
                if (set->label() == label) {
                    for (int i = 0; i < set->count(); ++i) {
                        values.push_back(set->at(i));
                    }
                }
            }
        }
    }
    return values;
}

QLineSeries* ProfitLine(QChart* chart) {
    for (QAbstractSeries* s : chart->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            return line;
        }
    }
    return nullptr;
}

std::vector<double> LineValues(QLineSeries* line) {
    std::vector<double> values;
    for (const QPointF& p : line->points()) {
        values.push_back(p.y());
    }
    return values;
}

TEST(TrendChart, SeriesFromTheTrendAndTheChartBuiltOfThem) {
    const TrendSeries series = FixtureSeries();
    ASSERT_EQ(series.months.size(), 12);
    EXPECT_EQ(series.months.front(), u"1月"_qs);

    std::unique_ptr<QChart> chart(BuildTrendChart(series, u"自2024/01/01至2024/12/31"_qs, false));
    const std::vector<double> revenue = BarValues(chart.get(), u"収益"_qs);
    const std::vector<double> costs = BarValues(chart.get(), u"費用"_qs);
    const std::vector<double> taxes = BarValues(chart.get(), u"法人税等"_qs);
    EXPECT_EQ(revenue, Yen({1000, 550}));  // 受取利息 with the sales
    EXPECT_EQ(costs, Yen({300, 0, 200}));
    EXPECT_EQ(taxes, Yen({0, 0, 100}));
    QLineSeries* line = ProfitLine(chart.get());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->name(), u"当期純利益"_qs);
    const std::vector<double> profit = LineValues(line);
    EXPECT_EQ(profit, Yen({700, 550, -300}));
    // The bars explain the line, month by month.
    for (size_t m = 0; m < profit.size(); ++m) {
        EXPECT_EQ(revenue[m] - costs[m] - taxes[m], profit[m]) << m;
    }

    std::unique_ptr<QChart> cumulative(BuildTrendChart(series, QString(), true));
    EXPECT_EQ(ProfitLine(cumulative.get())->name(), u"当期純利益（累計）"_qs);
    EXPECT_EQ(LineValues(ProfitLine(cumulative.get())),
              Yen({700, 1250, 950, 950, 950, 950, 950, 950, 950, 950, 950, 950}));

    QTemporaryDir dir;
    const QString path = dir.filePath(u"trend.png"_qs);
    ASSERT_EQ(WriteTrendChartPng(series, QString(), false, path, QSize(800, 500)), u""_qs);
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(800, 500));
    // Something was drawn: the picture is not one colour.
    bool varied = false;
    for (int x = 0; x < image.width() && !varied; x += 7) {
        varied = image.pixel(x, image.height() / 2) != image.pixel(0, 0);
    }
    EXPECT_TRUE(varied);
}

TEST(TrendChart, WindowSwitchesToTheRunningSumAndSavesTheImage) {
    FakePrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    TrendChartWindow window(ctx, FixtureSeries(), QString());
    window.printerNames = QStringList();
    EXPECT_EQ(LineValues(ProfitLine(window.ChartView->chart()))[1], 550.0);
    window.CumulativeCheck->setChecked(true);
    EXPECT_EQ(LineValues(ProfitLine(window.ChartView->chart()))[1], 1250.0);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"saved.png"_qs);
    prompts.expectSaveFile(path);
    window.SaveImageButton->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_FALSE(QImage(path).isNull());

    prompts.expectSaveFile(std::nullopt);  // cancelled: nothing written, no box
    window.SaveImageButton->click();
    EXPECT_TRUE(prompts.allConsumed());

    // No printer installed: the chart goes to a PDF file on a landscape page, and
    // the program's printer is left upright for the reports.
    const QString pdf = dir.filePath(u"chart.pdf"_qs);
    prompts.expectSaveFile(pdf);
    window.PrintButton->click();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_NE(printer.outputFileName(), pdf);
    // Written whole beside its name, then renamed: nothing else is left there.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({u"chart.pdf"_qs, u"saved.png"_qs}));
}

}  // namespace
