#pragma once

#include <QString>
#include <vector>

#include "reports/print/page_device.h"

// A PageDevice with fixed metrics that records what is drawn. At s points a
// character is 0.18·s mm wide when it is ASCII and 0.35·s mm otherwise; the
// line height is 0.38·s mm. At 11 points: W(あ) 3.85, W(5) 1.98, height 4.18
// (rowH 4.5, inset 0.99).
class RecordingPageDevice : public PageDevice {
  public:
    enum class Kind { Text, Line, NewPage, EndDocument, AbortDocument };
    struct Op {
        Kind kind;
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        QString text;
        float size = 0;  // texts
        int style = 0;   // lines
        int width = 0;
        int page = 0;  // 0-based page the op landed on
    };

    explicit RecordingPageDevice(float printableHeight = 280) : height_(printableHeight) {}

    // The next drawing fails as a device that cannot start would.
    void failOnFirstDrawing() { failOnDraw_ = true; }

    const std::vector<Op>& ops() const { return ops_; }
    std::vector<Op> texts() const { return select(Kind::Text); }
    std::vector<Op> lines() const { return select(Kind::Line); }
    int setupCalls() const { return setupCalls_; }
    int pageCount() const { return drawn_ ? page_ + 1 : 0; }
    // Every text on one page, in drawing order.
    std::vector<Op> textsOnPage(int page) const;
    // The first text op equal to `text`, or nullptr.
    const Op* findText(const QString& text, int page = -1) const;

    static float Width(const QString& text, float size);

    // PageDevice.
    void setUnitsMillimetres() override { ++setupCalls_; }
    void setPaperA4() override {}
    void setFontSize(float points) override { size_ = points; }
    float fontSize() const override { return size_; }
    float textWidth(const QString& text) override { return Width(text, size_); }
    float textHeight(const QString&) override { return 0.38f * size_; }
    float printableHeight() override { return height_; }
    void drawText(float x, float y, const QString& text) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void setLineStyle(int style) override { style_ = style; }
    void setLineWidth(int dots) override { width_ = dots; }
    void newPage() override;
    void endDocument() override;
    void abortDocument() override;
    bool failed() const override { return failed_; }
    QString failureText() const override { return QStringLiteral("device failed"); }

  private:
    std::vector<Op> select(Kind kind) const;
    bool draws();

    float height_;
    float size_ = 0;
    int style_ = 0;
    int width_ = 0;
    int page_ = 0;
    int setupCalls_ = 0;
    bool pendingPage_ = false;
    bool failOnDraw_ = false;
    bool failed_ = false;
    bool drawn_ = false;
    std::vector<Op> ops_;
};

// Those measures at 11 points, as the printed tables are built from them.
namespace recorded {
constexpr float kA = 3.85f;   // W(あ)
constexpr float k5 = 1.98f;   // W(5)
constexpr float kRow = 4.5f;  // rowH
}  // namespace recorded
