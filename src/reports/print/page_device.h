#pragma once

#include <QString>

// The printer as the printed reports see it. Coordinates are millimetres with
// the origin at the top-left corner of the printable area, y growing downwards.
// Implementations: QtPageDevice (printer or PDF file) and the recording device
// of the tests.
class PageDevice {
  public:
    enum LineStyle { Solid = 0, DashDot = 3 };

    virtual ~PageDevice();

    virtual void setUnitsMillimetres() = 0;
    virtual void setPaperA4() = 0;
    // A4 turned sideways, for the tables too wide for a portrait page; asked for
    // after setPaperA4. A device that cannot turn its paper keeps it upright.
    virtual void setPaperA4Landscape() {}

    // Points. The face is the device's own; reports never choose one.
    virtual void setFontSize(float points) = 0;
    virtual float fontSize() const = 0;

    // Extent of a one-line text in the current font, in millimetres. The height
    // is the font's line height, the same for any text.
    virtual float textWidth(const QString& text) = 0;
    virtual float textHeight(const QString& text) = 0;
    virtual float printableHeight() = 0;

    // Draws `text` with its top-left corner at (x, y).
    virtual void drawText(float x, float y, const QString& text) = 0;
    // A black line in the current style and width.
    virtual void drawLine(float x1, float y1, float x2, float y2) = 0;
    // Dash-dot shows only on lines one device dot wide; wider lines are solid.
    virtual void setLineStyle(int style) = 0;
    virtual void setLineWidth(int dots) = 0;

    // Ends the current page; drawing continues on a fresh one. A new page asked
    // for right before endDocument adds no empty page.
    virtual void newPage() = 0;
    // Sends the document to the printer.
    virtual void endDocument() = 0;
    // Drops a document that cannot be finished, as far as the device allows.
    virtual void abortDocument() = 0;

    // True once the device could not start or finish the document; the text
    // tells the user what went wrong.
    virtual bool failed() const = 0;
    virtual QString failureText() const = 0;

    // The file the pages go to when the device writes one (a PDF), else "".
    virtual QString outputFile() const { return {}; }
};
