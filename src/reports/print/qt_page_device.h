#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QMarginsF>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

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
    // Asked at every new page: true drops the document (as abortDocument) and
    // makes failed() true with an empty text, so the report stops silently.
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    // Asked when the document is ended, before it leaves the program (to the
    // printing, or as a finished file): false drops it as a stop does.
    void setHandOverCheck(std::function<bool()> check) { handOverCheck_ = std::move(check); }
    // The file the pages go to, for the messages that name it.
    void setOutputFile(QString path) { outputFile_ = std::move(path); }
    QString outputFile() const override { return outputFile_; }

    // Where every page is laid out, in millimetres from the paper's edges:
    // no side margins (the tables' 10 mm left edge is margin enough, and the
    // journal, the widest table, fills the width) and 5 mm above and below.
    // The device's origin is the top-left corner of that frame. Where the
    // device's printable area is smaller (a printer's hardware margins), the
    // whole page is shrunk evenly into it rather than cut.
    static QMarginsF LayoutMargins() { return QMarginsF(0, 5, 0, 5); }

    // The shrink factor (1 when the frame fits) and where the frame's corner
    // lands, in millimetres from the device's own origin.
    struct Fit {
        qreal scale = 1;
        QPointF origin;
        qreal frameHeight = 0;  // the frame's height in layout millimetres
    };
    // paper: the sheet; printable: what the device can reach; paintOrigin: the
    // device's (0, 0); all in millimetres from the sheet's top-left corner.
    static Fit FitFrame(const QRectF& paper, const QRectF& printable, const QPointF& paintOrigin,
                        const QMarginsF& layoutMargins);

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
        // Texts shaped once into glyphs, drawn again without shaping; a text
        // with a glyph the face lacks is not kept (drawn with font fallback).
        std::optional<QRawFont> raw;
        QHash<QString, std::optional<QGlyphRun>> runs;
    };
    const std::optional<QGlyphRun>& glyphs(SizedFont& f, const QString& text);
    SizedFont& current();
    bool ensurePainting();
    const Fit& fit();
    bool pageIncluded() const;
    void fail();
    qreal toDots(float mm) const { return qreal(mm) * dotsPerMm_; }
    void applyPen();

    QPagedPaintDevice& device_;
    QString failureText_;
    std::function<void()> onAbort_;
    std::function<bool()> startHook_;
    std::function<bool()> cancelCheck_;
    std::function<bool()> handOverCheck_;
    QString outputFile_;
    std::optional<Fit> fit_;
    int page_ = 1;              // the document's page being drawn, from 1
    int sheetPage_ = 1;         // the page the device's current sheet holds
    bool pageTouched_ = false;  // something was drawn (or left out) on page_
    std::unique_ptr<QPainter> painter_;
    qreal dotsPerMm_;
    float size_ = 11;
    int style_ = 0;
    int widthDots_ = 1;
    QHash<int, std::shared_ptr<SizedFont>> fonts_;  // by size in hundredths of a point
    SizedFont* current_ = nullptr;
    const SizedFont* painterFont_ = nullptr;  // the font the painter was last given
    bool started_ = false;
    bool failed_ = false;
    bool aborted_ = false;
};
