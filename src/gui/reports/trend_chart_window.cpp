#include "gui/reports/trend_chart_window.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

#include "gui/reports/print_target.h"
#include "gui/reports/report_output.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/prompts.h"
#include "ledger/report_request.h"
#include "reports/chart/trend_chart.h"

TrendChartWindow::TrendChartWindow(AppContext& context, TrendSeries series, QString caption,
                                   QWidget* owner)
    : QDialog(owner), ctx_(context), series_(std::move(series)), caption_(std::move(caption)) {
    setObjectName(QStringLiteral("TrendChartWindow"));
    setWindowTitle(QStringLiteral("月次推移グラフ"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    ChartView = new QChartView(this);
    ChartView->setObjectName(QStringLiteral("ChartView"));
    ChartView->setRenderHint(QPainter::Antialiasing);
    ChartView->setMinimumSize(720, 420);
    layout->addWidget(ChartView, 1);

    auto* buttons = new QHBoxLayout();
    CumulativeCheck = new QCheckBox(QStringLiteral("当期純利益を累計で表示"), this);
    CumulativeCheck->setObjectName(QStringLiteral("CumulativeCheck"));
    SaveImageButton = new QPushButton(QStringLiteral("画像として保存"), this);
    SaveImageButton->setObjectName(QStringLiteral("SaveImageButton"));
    PrintButton = new QPushButton(QStringLiteral("印刷"), this);
    PrintButton->setObjectName(QStringLiteral("PrintButton"));
    CloseButton = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    buttons->addWidget(CumulativeCheck);
    buttons->addStretch(1);
    for (QPushButton* b : {SaveImageButton, PrintButton, CloseButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(CumulativeCheck, &QCheckBox::toggled, this, &TrendChartWindow::ShowChart);
    connect(SaveImageButton, &QPushButton::clicked, this, &TrendChartWindow::OnSaveImage);
    connect(PrintButton, &QPushButton::clicked, this, &TrendChartWindow::OnPrint);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    ShowChart();
}

TrendChartWindow* TrendChartWindow::Open(AppContext& context, PeriodKind periodKind,
                                         const QDate& end, QWidget* owner) {
    ReportTable table;
    LedgerError error;
    TrendSeries series;
    if (!BuildMonthlyTrend(context.book, periodKind, end, &table, &error) ||
        !ReadTrendSeries(table, &series)) {
        context.prompts.message(
            QStringLiteral("グラフを作成できませんでした。\r\n") + error.message(),
            Prompts::Icon::Error, Prompts::Buttons::Ok, Prompts::Answer::Ok);
        return nullptr;
    }
    auto* window = new TrendChartWindow(context, std::move(series), table.caption(), owner);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void TrendChartWindow::ShowChart() {
    QChart* old = ChartView->chart();
    ChartView->setChart(BuildTrendChart(series_, caption_, CumulativeCheck->isChecked()));
    // A chart the view was given is the view's to delete only while it shows it.
    if (old != nullptr && old != ChartView->chart()) {
        delete old;
    }
}

void TrendChartWindow::OnSaveImage() {
    Prompts::FileRequest request;
    request.filter = QStringLiteral("PNG画像(*.png)|*.png|すべてのファイル(*.*)|*.*");
    request.initialName = QStringLiteral("月次推移グラフ.png");
    request.confirmOverwrite = true;
    const std::optional<QString> path = ctx_.prompts.saveFile(request);
    if (!path || path->isEmpty()) {
        return;
    }
    if (const QString problem =
            WriteTrendChartPng(series_, caption_, CumulativeCheck->isChecked(), *path);
        !problem.isEmpty()) {
        ctx_.prompts.message(problem, Prompts::Icon::Error, Prompts::Buttons::Ok,
                             Prompts::Answer::Ok);
    }
}

void TrendChartWindow::OnPrint() {
    const std::optional<SpreadsheetPrintTarget> target = ChooseSpreadsheetPrintTarget(
        ctx_.printer, ctx_.prompts, QStringLiteral("月次推移グラフ.pdf"), printerNames);
    if (!target) {
        return;
    }
    QPrinter& printer = ctx_.printer;
    const QPrinter::OutputFormat format = printer.outputFormat();
    const QString file = printer.outputFileName();
    const QString name = printer.printerName();
    std::optional<PdfReplacement> pdf;
    if (!target->pdfPath.isEmpty()) {
        pdf.emplace(target->pdfPath);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf->temporary());
    } else if (!target->printerName.isEmpty()) {
        printer.setPrinterName(target->printerName);
    }
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter;
    bool ok = painter.begin(&printer);
    if (ok) {
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        ChartView->chart()->scene()->render(&painter, QRectF(0, 0, page.width(), page.height()),
                                            ChartView->chart()->sceneBoundingRect());
        ok = painter.end();
    }
    if (ok && pdf) {
        ok = pdf->commit();
    }
    printer.setPageOrientation(QPageLayout::Portrait);
    // The program's printer stays as printer set-up left it.
    if (!target->pdfPath.isEmpty()) {
        printer.setOutputFormat(format);
        printer.setOutputFileName(file);
    } else {
        printer.setPrinterName(name);
    }
    if (!ok) {
        ctx_.prompts.message(QStringLiteral("印刷できませんでした。"), Prompts::Icon::Error,
                             Prompts::Buttons::Ok, Prompts::Answer::Ok);
    }
}
