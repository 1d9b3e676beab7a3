#include "reports/print/qt_page_device.h"

#include <QFontDatabase>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A device dot for pen widths: 1/600 inch, so 5 dots ≈ 0.21 mm, 20 ≈ 0.85 mm.
constexpr qreal kDotsPerInch = 600;
constexpr qreal kMmPerInch = 25.4;
// Fonts below one point cannot be set; smaller sizes are drawn (and measured) at it.
constexpr float kSmallestPoints = 1;
// Width of a text measured once; longer texts are rarely measured twice.
constexpr qsizetype kCachedTextLength = 4;

}  // namespace

QString QtPageDevice::FaceName() {
    static const QString face = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& name : {QStringLiteral("IPAGothic"), QStringLiteral("IPAPGothic")}) {
            if (families.contains(name)) {
                return name;
            }
        }
        return QStringLiteral("IPAGothic");
    }();
    return face;
}

QtPageDevice::QtPageDevice(QPagedPaintDevice& device, QString failureText,
                           std::function<void()> onAbort)
    : device_(device),
      failureText_(std::move(failureText)),
      onAbort_(std::move(onAbort)),
      dotsPerMm_(qreal(device.logicalDpiX()) / kMmPerInch) {}

QtPageDevice::~QtPageDevice() {
    if (painter_ && painter_->isActive()) {
        painter_->end();
    }
}

void QtPageDevice::setPaperA4() {
    if (!started_) {
        device_.setPageSize(QPageSize(QPageSize::A4));
        // The program's printer is shared: a landscape report must not turn the next one.
        device_.setPageOrientation(QPageLayout::Portrait);
    }
}

void QtPageDevice::setPaperA4Landscape() {
    if (!started_) {
        device_.setPageSize(QPageSize(QPageSize::A4));
        device_.setPageOrientation(QPageLayout::Landscape);
    }
}

void QtPageDevice::setFontSize(float points) {
    size_ = points;
    current_ = nullptr;
}

QtPageDevice::SizedFont& QtPageDevice::current() {
    if (current_) {
        return *current_;
    }
    const float points = std::max(size_, kSmallestPoints);
    const int key = int(std::lround(points * 100));
    std::shared_ptr<SizedFont>& slot = fonts_[key];
    if (!slot) {
        QFont font(FaceName());
        font.setPointSizeF(qreal(points));
        font.setHintingPreference(QFont::PreferNoHinting);
        font.setKerning(false);
        QFontMetricsF metrics(font, &device_);
        const qreal ascent = metrics.ascent();
        const qreal height = metrics.height();
        slot = std::make_shared<SizedFont>(
            SizedFont{std::move(font), std::move(metrics), ascent, height, {}});
    }
    current_ = slot.get();
    if (painter_ && painter_->isActive()) {
        painter_->setFont(current_->font);
    }
    return *current_;
}

float QtPageDevice::textWidth(const QString& text) {
    SizedFont& f = current();
    if (text.size() > kCachedTextLength) {
        return float(f.metrics.horizontalAdvance(text) / dotsPerMm_);
    }
    auto it = f.widths.constFind(text);
    if (it == f.widths.constEnd()) {
        it = f.widths.insert(text, f.metrics.horizontalAdvance(text));
    }
    return float(*it / dotsPerMm_);
}

float QtPageDevice::textHeight(const QString&) {
    return float(current().height / dotsPerMm_);
}

float QtPageDevice::printableHeight() {
    return float(qreal(device_.height()) / qreal(device_.logicalDpiY()) * kMmPerInch);
}

void QtPageDevice::fail() {
    failed_ = true;
    if (painter_ && painter_->isActive()) {
        painter_->end();
    }
}

bool QtPageDevice::ensurePainting() {
    if (failed_) {
        return false;
    }
    if (!started_) {
        if (startHook_ && !std::exchange(startHook_, nullptr)()) {
            failureText_.clear();
            fail();
            return false;
        }
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(&device_)) {
            fail();
            return false;
        }
        started_ = true;
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setFont(current().font);
        applyPen();
    }
    if (pendingPage_) {
        pendingPage_ = false;
        if (!device_.newPage()) {
            fail();
            return false;
        }
    }
    return true;
}

void QtPageDevice::drawText(float x, float y, const QString& text) {
    SizedFont& f = current();
    if (!ensurePainting()) {
        return;
    }
    painter_->drawText(QPointF(toDots(x), toDots(y) + f.ascent), text);
}

void QtPageDevice::drawLine(float x1, float y1, float x2, float y2) {
    if (!ensurePainting()) {
        return;
    }
    painter_->drawLine(QPointF(toDots(x1), toDots(y1)), QPointF(toDots(x2), toDots(y2)));
}

void QtPageDevice::setLineStyle(int style) {
    style_ = style;
    applyPen();
}

void QtPageDevice::setLineWidth(int dots) {
    widthDots_ = std::max(dots, 1);
    applyPen();
}

void QtPageDevice::applyPen() {
    if (!painter_ || !painter_->isActive()) {
        return;
    }
    const qreal width = qreal(widthDots_) * qreal(device_.logicalDpiX()) / kDotsPerInch;
    QPen pen(Qt::black, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    if (style_ == DashDot && widthDots_ <= 1) {
        // Qt's own pattern is too fine to see at one dot: dash, gap, dot, gap
        // of 0.5, 0.17, 0.08 and 0.17 mm.
        pen.setDashPattern({12, 4, 2, 4});
    }
    painter_->setPen(pen);
}

void QtPageDevice::newPage() {
    if (started_ && !failed_) {
        pendingPage_ = true;
    }
}

void QtPageDevice::endDocument() {
    pendingPage_ = false;
    if (painter_ && painter_->isActive() && !painter_->end()) {
        failed_ = true;
    }
}

void QtPageDevice::abortDocument() {
    pendingPage_ = false;
    if (painter_ && painter_->isActive()) {
        if (onAbort_) {
            onAbort_();
        }
        painter_->end();
        aborted_ = true;
    }
}
