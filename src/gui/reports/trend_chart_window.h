#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ledger/monthly_trend.h"

struct AppContext;
class QChartView;
class QCheckBox;
class QPushButton;

// 月次推移グラフ: the trend of one fiscal year as a chart, beside the window that
// opened it. 累計 turns the profit line into its running sum; 画像として保存
// writes a PNG, 印刷 prints the chart on landscape A4 (or to a PDF file when
// no printer is installed). Closing it deletes it.
class TrendChartWindow : public QDialog {
    Q_OBJECT
  public:
    TrendChartWindow(AppContext& context, TrendSeries series, QString caption,
                     QWidget* owner = nullptr);

    // Computes the trend of the fiscal year that holds `end` (for period kind
    // すべて the latest journal date) and opens the window; shows the failure in
    // a box and opens nothing when the book cannot be read.
    static TrendChartWindow* Open(AppContext& context, PeriodKind periodKind, const QDate& end,
                                  QWidget* owner);

    void OnSaveImage();
    void OnPrint();
    void ShowChart();

    // Installed printers; nullopt asks the system. Tests pass an empty list.
    std::optional<QStringList> printerNames;

    QChartView* ChartView = nullptr;
    QCheckBox* CumulativeCheck = nullptr;
    QPushButton *SaveImageButton = nullptr, *PrintButton = nullptr, *CloseButton = nullptr;

  private:
    AppContext& ctx_;
    TrendSeries series_;
    QString caption_;
};
