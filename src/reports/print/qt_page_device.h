#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "reports/print/page_device.h"

class QPagedPaintDevice;
class QPainter;

// The page device over a Qt printer or PDF writer. Coordinates are converted to
// device dots (mm × dpi / 25.4) rather than scaling the painter, so font sizes
// stay those the device resolved and pen widths stay in dots. Give the device
// 1440 dpi: font pixel sizes are then exact (20 dots a point).
//
// The document starts with the first drawing: a report that draws nothing
// sends nothing. A device that cannot start (no printer, unwritable file)
// makes failed() true and every later operation a no-op.
class QtPageDevice final : public PageDevice {
  public:
    // The face every printed report uses: fixed-width IPAGothic, which keeps the
    // widest table (the ledger) inside the printable width of A4.
    static QString FaceName();

    // `device` must outlive this object. `failureText` is what the user reads
    // when the device cannot print. `onAbort` runs while an aborted document is
    // still open (a printer's own abort).
    QtPageDevice(QPagedPaintDevice& device, QString failureText,
                 std::function<void()> onAbort = {});
    ~QtPageDevice() override;
    QtPageDevice(const QtPageDevice&) = delete;
    QtPageDevice& operator=(const QtPageDevice&) = delete;

    // Runs right before the document starts, when the first thing is drawn; a
    // false result stops the document silently (failed() with an empty text).
    // Lets the caller ask for an output file only once there is something to print.
    void setStartHook(std::function<bool()> hook) { startHook_ = std::move(hook); }
    void setFailureText(QString text) { failureText_ = std::move(text); }

    // True once a document was dropped by abortDocument.
    bool aborted() const { return aborted_; }
    // True once anything was drawn.
    bool started() const { return started_; }

    void setUnitsMillimetres() override {}
    void setPaperA4() override;
    void setPaperA4Landscape() override;
    void setFontSize(float points) override;
    float fontSize() const override { return size_; }
    float textWidth(const QString& text) override;
    float textHeight(const QString& text) override;
    float printableHeight() override;
    void drawText(float x, float y, const QString& text) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void setLineStyle(int style) override;
    void setLineWidth(int dots) override;
    void newPage() override;
    void endDocument() override;
    void abortDocument() override;
    bool failed() const override { return failed_; }
    QString failureText() const override { return failureText_; }

  private:
    struct SizedFont {
        QFont font;
        QFontMetricsF metrics;
        qreal ascent;
        qreal height;
        QHash<QString, qreal> widths;
    };
    SizedFont& current();
    bool ensurePainting();
    void fail();
    qreal toDots(float mm) const { return qreal(mm) * dotsPerMm_; }
    void applyPen();

    QPagedPaintDevice& device_;
    QString failureText_;
    std::function<void()> onAbort_;
    std::function<bool()> startHook_;
    std::unique_ptr<QPainter> painter_;
    qreal dotsPerMm_;
    float size_ = 11;
    int style_ = 0;
    int widthDots_ = 1;
    QHash<int, std::shared_ptr<SizedFont>> fonts_;  // by size in hundredths of a point
    SizedFont* current_ = nullptr;
    bool pendingPage_ = false;
    bool started_ = false;
    bool failed_ = false;
    bool aborted_ = false;
};
