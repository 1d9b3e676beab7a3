#include "reports/chart/trend_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QValueAxis>

#include "book/file_replacement.h"
#include "book/output_target.h"

namespace {

// Only for drawing: the figures themselves stay Currency.
double Yen(Currency amount) {
    return double(amount.raw()) / double(Currency::kScale);
}

QFont ChartFont(int points) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPointSize(points);
    return font;
}

}  // namespace

QChart* BuildTrendChart(const TrendSeries& series, const QString& caption, bool cumulative) {
    auto* chart = new QChart();
    // Its months are the business of each month: the year-end adjustments
    // stand in the table's 決算整理 column and in no bar.
    chart->setTitle(QStringLiteral("月次推移　") + caption +
                    (series.closing ? QStringLiteral("　※決算整理仕訳を除く") : QString()));
    chart->setTitleFont(ChartFont(12));
    chart->legend()->setFont(ChartFont(9));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* bars = new QBarSeries();
    // The bars explain the line: 収益 − 費用 − 法人税等 is the month's profit.
    auto* revenue = new QBarSet(QStringLiteral("収益"));
    auto* costs = new QBarSet(QStringLiteral("費用"));
    auto* taxes = new QBarSet(QStringLiteral("法人税等"));
    for (size_t m = 0; m < series.revenue.size(); ++m) {
        *revenue << Yen(series.revenue[m]);
        *costs << Yen(series.costs[m]);
        *taxes << Yen(series.taxes[m]);
    }
    bars->append(revenue);
    bars->append(costs);
    bars->append(taxes);
    chart->addSeries(bars);

    auto* line = new QLineSeries();
    line->setName(cumulative ? QStringLiteral("当期純利益（累計）") : QStringLiteral("当期純利益"));
    const std::vector<Currency> profit = cumulative ? Cumulative(series.profit) : series.profit;
    for (size_t m = 0; m < profit.size(); ++m) {
        line->append(double(m), Yen(profit[m]));
    }
    QPen pen = line->pen();
    pen.setWidth(3);
    pen.setColor(QColor(230, 120, 20));
    line->setPen(pen);
    chart->addSeries(line);

    auto* months = new QBarCategoryAxis();
    months->append(series.months);
    months->setLabelsFont(ChartFont(9));
    chart->addAxis(months, Qt::AlignBottom);
    bars->attachAxis(months);
    line->attachAxis(months);

    auto* amounts = new QValueAxis();
    amounts->setTitleText(QStringLiteral("円"));
    amounts->setTitleFont(ChartFont(9));
    amounts->setLabelsFont(ChartFont(9));
    amounts->setLabelFormat(QStringLiteral("%.0f"));  // localized: "1,234,567"
    double low = 0;
    double high = 0;
    for (QBarSet* set : {revenue, costs, taxes}) {
        for (int i = 0; i < set->count(); ++i) {
            low = std::min(low, set->at(i));
            high = std::max(high, set->at(i));
        }
    }
    for (const QPointF& p : line->points()) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    amounts->setRange(low, high > low ? high : low + 1);
    amounts->applyNiceNumbers();
    chart->addAxis(amounts, Qt::AlignLeft);
    bars->attachAxis(amounts);
    line->attachAxis(amounts);
    return chart;
}

QImage RenderTrendChart(QChart* chart, QSize size) {
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene deletes the chart
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    chart->layout()->activate();
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                 QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

QString WriteTrendChartPng(const TrendSeries& series, const QString& caption, bool cumulative,
                           const QString& path, QSize size) {
    const OutputTarget target = ResolveOutputTarget(path);
    if (!target.problem.isEmpty()) {
        return target.problem;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!RenderTrendChart(BuildTrendChart(series, caption, cumulative), size)
             .save(&buffer, "PNG")) {
        return QStringLiteral("グラフを画像にできませんでした。");
    }
    FileReplacement file(target.path);
    QString error = file.begin();
    if (error.isEmpty()) {
        error = file.write(png.constData(), png.size());
    }
    if (error.isEmpty()) {
        error = file.commit();
    }
    return error.isEmpty()
               ? QString()
               : QStringLiteral("画像ファイル「%1」を書き込めませんでした：%2").arg(path, error);
}
