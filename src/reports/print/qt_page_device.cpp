#include "reports/print/qt_page_device.h"

#include <QFontDatabase>
#include <QPageLayout>
#include <QPageRanges>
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
// Widths kept per font size before the cache starts afresh: far more than the
// distinct texts of a report's pages, and a bound for a huge one.
constexpr qsizetype kCachedWidths = 1 << 16;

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
    if (started_) {
        return;
    }
    // Setting the size again would also forget the printable margins the
    // device knows for its paper.
    if (!device_.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4))) {
        device_.setPageSize(QPageSize(QPageSize::A4));
    }
    // The program's printer is shared: a landscape report must not turn the next one.
    if (device_.pageLayout().orientation() != QPageLayout::Portrait) {
        device_.setPageOrientation(QPageLayout::Portrait);
    }
    fit_.reset();
}

void QtPageDevice::setPaperA4Landscape() {
    if (started_) {
        return;
    }
    if (!device_.pageLayout().pageSize().isEquivalentTo(QPageSize(QPageSize::A4))) {
        device_.setPageSize(QPageSize(QPageSize::A4));
    }
    device_.setPageOrientation(QPageLayout::Landscape);
    fit_.reset();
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
    // Handing the painter the font it already has still copies and compares it.
    if (painter_ && painter_->isActive() && painterFont_ != current_) {
        painter_->setFont(current_->font);
        painterFont_ = current_;
    }
    return *current_;
}

float QtPageDevice::textWidth(const QString& text) {
    // Every text is measured at least twice (does it fit, where does it go)
    // and most recur (names, dates, amounts): shaping it once per size is enough.
    SizedFont& f = current();
    auto it = f.widths.constFind(text);
    if (it == f.widths.constEnd()) {
        if (f.widths.size() >= kCachedWidths) {
            f.widths.clear();
        }
        it = f.widths.insert(text, f.metrics.horizontalAdvance(text));
    }
    return float(*it / dotsPerMm_);
}

float QtPageDevice::textHeight(const QString&) {
    return float(current().height / dotsPerMm_);
}

float QtPageDevice::printableHeight() {
    return float(fit().frameHeight);
}

QtPageDevice::Fit QtPageDevice::FitFrame(const QRectF& paper, const QRectF& printable,
                                         const QPointF& paintOrigin,
                                         const QMarginsF& layoutMargins) {
    const QRectF frame = paper.marginsRemoved(layoutMargins);
    Fit fit;
    fit.frameHeight = frame.height();
    if (frame.isEmpty() || printable.isEmpty()) {
        fit.origin = frame.topLeft() - paintOrigin;
        return fit;
    }
    fit.scale = std::min(
        {qreal(1), printable.width() / frame.width(), printable.height() / frame.height()});
    const QSizeF shrunk = frame.size() * fit.scale;
    // The frame keeps its place where it can and is pushed inside otherwise.
    const qreal x = std::clamp(frame.left(), printable.left(),
                               std::max(printable.left(), printable.right() - shrunk.width()));
    const qreal y = std::clamp(frame.top(), printable.top(),
                               std::max(printable.top(), printable.bottom() - shrunk.height()));
    fit.origin = QPointF(x, y) - paintOrigin;
    return fit;
}

const QtPageDevice::Fit& QtPageDevice::fit() {
    if (!fit_) {
        QPageLayout layout = device_.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        const QRectF paper = layout.fullRect();
        const QRectF paint = layout.paintRect();
        // Laid out from the paper's edge, a printer reaches only what lies
        // inside its hardware margins.
        const QRectF printable = layout.mode() == QPageLayout::FullPageMode
                                     ? paper.marginsRemoved(layout.minimumMargins())
                                     : paint;
        fit_ = FitFrame(paper, printable, paint.topLeft(), LayoutMargins());
    }
    return *fit_;
}

bool QtPageDevice::pageIncluded() const {
    const QPageRanges ranges = device_.pageRanges();
    return ranges.isEmpty() || ranges.contains(page_);
}

void QtPageDevice::fail() {
    failed_ = true;
    if (painter_ && painter_->isActive()) {
        painter_->end();
    }
}

bool QtPageDevice::ensurePainting() {
    pageTouched_ = true;
    if (failed_ || !pageIncluded()) {
        return false;  // a page outside the chosen range is not drawn at all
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
        const Fit& f = fit();
        painter_->setTransform(
            QTransform::fromTranslate(f.origin.x() * dotsPerMm_, f.origin.y() * dotsPerMm_)
                .scale(f.scale, f.scale));
        painter_->setFont(current().font);
        painterFont_ = current_;
        applyPen();
    } else if (sheetPage_ != page_) {
        if (!device_.newPage()) {
            fail();
            return false;
        }
    }
    sheetPage_ = page_;
    return true;
}

const std::optional<QGlyphRun>& QtPageDevice::glyphs(SizedFont& f, const QString& text) {
    auto it = f.runs.constFind(text);
    if (it != f.runs.constEnd()) {
        return *it;
    }
    if (f.runs.size() >= kCachedWidths) {
        f.runs.clear();
    }
    if (!f.raw) {
        f.raw = QRawFont::fromFont(f.font);
        f.raw->setPixelSize(f.font.pointSizeF() * qreal(device_.logicalDpiY()) / 72);
    }
    std::optional<QGlyphRun> run;
    const QList<quint32> indexes = f.raw->glyphIndexesForString(text);
    if (f.raw->isValid() && !indexes.isEmpty() && !indexes.contains(0)) {
        const QList<QPointF> advances = f.raw->advancesForGlyphIndexes(indexes);
        QList<QPointF> positions;
        positions.reserve(advances.size());
        QPointF at;
        for (const QPointF& advance : advances) {
            positions.push_back(at);
            at += advance;
        }
        run.emplace();
        run->setRawFont(*f.raw);
        run->setGlyphIndexes(indexes);
        run->setPositions(positions);
    }
    return *f.runs.insert(text, std::move(run));
}

void QtPageDevice::drawText(float x, float y, const QString& text) {
    SizedFont& f = current();
    if (!ensurePainting()) {
        return;
    }
    const QPointF baseline(toDots(x), toDots(y) + f.ascent);
    if (const std::optional<QGlyphRun>& run = glyphs(f, text)) {
        painter_->drawGlyphRun(baseline, *run);
    } else {
        painter_->drawText(baseline, text);
    }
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
    if (failed_) {
        return;
    }
    if (cancelCheck_ && cancelCheck_()) {
        abortDocument();
        failureText_.clear();
        failed_ = true;
        return;
    }
    // The next page begins with the next drawing: a page asked for and never
    // drawn on (right before the end) adds nothing.
    if (pageTouched_) {
        ++page_;
        pageTouched_ = false;
    }
}

void QtPageDevice::endDocument() {
    if (painter_ && painter_->isActive() && handOverCheck_ && !handOverCheck_()) {
        abortDocument();
        failureText_.clear();
        failed_ = true;
        return;
    }
    if (painter_ && painter_->isActive() && !painter_->end()) {
        failed_ = true;
    }
}

void QtPageDevice::abortDocument() {
    if (painter_ && painter_->isActive()) {
        if (onAbort_) {
            onAbort_();
        }
        painter_->end();
        aborted_ = true;
    }
}
