#pragma once

#include <QStringView>
#include <QTextStream>
#include <cstddef>
#include <memory>

#include "book/currency.h"

enum class TextFormat { Tsv, Csv };

// Records of TSV or CSV text as UTF-8 bytes, gathered in one buffer and handed
// to the stream in large blocks: a report of all ledgers writes millions of
// cells, and a string per cell, then a conversion per string, cost more than
// computing them.
//
// TSV: cells separated by tabs, a tab or line break inside a cell becomes a
// blank, records end with "\n". CSV: RFC 4180 (a cell holding ",", '"' or a
// line break is quoted, '"' doubled), records end with "\r\n".
//
// Nothing reaches the stream before flush(), flushIfLarge() or the destructor,
// so a caller can take back what it wrote since size() with truncate().
class TextRecordWriter {
  public:
    TextRecordWriter(TextFormat format, QTextStream& out);
    ~TextRecordWriter() { flush(); }
    TextRecordWriter(const TextRecordWriter&) = delete;
    TextRecordWriter& operator=(const TextRecordWriter&) = delete;

    TextFormat format() const { return format_; }

    void cell(QStringView text);
    void emptyCell() { separate(); }
    void amountCell(Currency value, int places = 0);  // "#,##0" with `places` decimals
    void dateCell(int dateKey);                       // yyyymmdd, written "yyyy/mm/dd"
    void endRecord();

    // Text outside the cells (a heading line), as it is.
    void raw(QStringView text);

    std::size_t size() const { return used_; }
    void truncate(std::size_t size);

    // Hands the buffer to the stream; a write that fails sets the stream's
    // status to WriteFailed.
    void flush();
    void flushIfLarge() {
        if (used_ >= kBlock) {
            flush();
        }
    }

  private:
    static constexpr std::size_t kBlock = std::size_t(1) << 20;

    void separate() {
        if (!atRecordStart_) {
            *room(1) = format_ == TextFormat::Csv ? ',' : '\t';
            ++used_;
        }
        atRecordStart_ = false;
    }
    // Space for n more bytes at the end of what is used.
    char* room(std::size_t n) {
        if (used_ + n > capacity_) {
            grow(n);
        }
        return buffer_.get() + used_;
    }
    void grow(std::size_t n);

    const TextFormat format_;
    QTextStream& out_;
    // Not cleared when it grows: only the bytes written are ever read.
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    bool atRecordStart_ = true;
};
