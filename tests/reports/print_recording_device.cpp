/*
 * Turns drawing calls into a list of ops that tests can search by kind, page or text. Texts and
 * lines first pass through draws(), which decides whether the device still works and which page
 * they land on. Page and document calls skip that check, so they are recorded even after a
 * failure.
 */
#include "print_recording_device.h"

float RecordingPageDevice::Width(const QString& text, float size) {
    float width = 0;
    for (QChar c : text) {
        width += (c.unicode() < 0x80 ? 0.18f : 0.35f) * size;
    }
    return width;
}

std::vector<RecordingPageDevice::Op> RecordingPageDevice::select(Kind kind) const {
    std::vector<Op> out;
    for (const Op& op : ops_) {
        if (op.kind == kind) {
            out.push_back(op);
        }
    }
    return out;
}

std::vector<RecordingPageDevice::Op> RecordingPageDevice::textsOnPage(int page) const {
    std::vector<Op> out;
    for (const Op& op : ops_) {
        if (op.kind == Kind::Text && op.page == page) {
            out.push_back(op);
        }
    }
    return out;
}

const RecordingPageDevice::Op* RecordingPageDevice::findText(const QString& text, int page) const {
    for (const Op& op : ops_) {
        if (op.kind == Kind::Text && op.text == text && (page < 0 || op.page == page)) {
            return &op;
        }
    }
    return nullptr;
}

// A pending page break takes effect here, at the next drawing that succeeds, so a trailing
// newPage() does not raise pageCount(). Once failed_ is set it stays set and later drawings are
// dropped.
bool RecordingPageDevice::draws() {
    if (failOnDraw_) {
        failed_ = true;
    }
    if (failed_) {
        return false;
    }
    if (pendingPage_) {
        pendingPage_ = false;
        ++page_;
    }
    drawn_ = true;
    return true;
}

void RecordingPageDevice::drawText(float x, float y, const QString& text) {
    if (draws()) {
        ops_.push_back(Op{Kind::Text, x, y, x, y, text, size_, 0, 0, page_});
    }
}

void RecordingPageDevice::drawLine(float x1, float y1, float x2, float y2) {
    if (draws()) {
        ops_.push_back(Op{Kind::Line, x1, y1, x2, y2, QString(), 0, style_, width_, page_});
    }
}

// The op carries the page being left, since page_ has not moved yet. Before the first drawing no
// break becomes pending.
void RecordingPageDevice::newPage() {
    ops_.push_back(Op{Kind::NewPage, 0, 0, 0, 0, QString(), 0, 0, 0, page_});
    pendingPage_ = drawn_;
}

void RecordingPageDevice::endDocument() {
    pendingPage_ = false;
    ops_.push_back(Op{Kind::EndDocument, 0, 0, 0, 0, QString(), 0, 0, 0, page_});
}

void RecordingPageDevice::abortDocument() {
    ops_.push_back(Op{Kind::AbortDocument, 0, 0, 0, 0, QString(), 0, 0, 0, page_});
}
