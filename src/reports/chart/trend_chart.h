#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "ledger/monthly_trend.h"

class QChart;

// The trend chart: bars of monthly 収益, 費用 and 法人税等, a line of 当期純利益 (its
// running sum when `cumulative`), the amount axis in 円 with thousands
// separators, every label in the IPA face. The caller owns the chart.
QChart* BuildTrendChart(const TrendSeries& series, const QString& caption, bool cumulative);

// `chart` laid out at `size` pixels and drawn on white; takes the chart.
QImage RenderTrendChart(QChart* chart, QSize size);

// The chart drawn into a PNG file of `size` pixels. The file is written whole
// beside its final name and renamed over it, through a link to its file; a
// name that is no regular file (a device, a pipe, a folder) is refused. Empty
// on success, else why (a sentence that names the file).
QString WriteTrendChartPng(const TrendSeries& series, const QString& caption, bool cumulative,
                           const QString& path, QSize size = QSize(1200, 700));
