#include "cli/text_records.h"

#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <algorithm>
#include <cstring>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "ledger/amount_places.h"

namespace {

enum class Escape { None, TsvBreaks, CsvQuotes };

// UTF-8 of `text` at `out`, returning the end. A lone surrogate becomes U+FFFD,
// as the stream's own conversion writes it. At most 3 bytes per UTF-16 unit
// (4 for a pair), also when '"' is doubled.
template <Escape escape>
char* EncodeUtf8(QStringView text, char* out) {
    const char16_t* c = text.utf16();
    const char16_t* end = c + text.size();
    while (c < end) {
        const char16_t u = *c++;
        if (u < 0x80) {
            if constexpr (escape == Escape::TsvBreaks) {
                *out++ = (u == u'\t' || u == u'\n' || u == u'\r') ? ' ' : char(u);
            } else if constexpr (escape == Escape::CsvQuotes) {
                if (u == u'"') {
                    *out++ = '"';
                }
                *out++ = char(u);
            } else {
                *out++ = char(u);
            }
        } else if (u < 0x800) {
            *out++ = char(0xC0 | (u >> 6));
            *out++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && c < end && QChar::isLowSurrogate(*c)) {
            const char32_t cp = QChar::surrogateToUcs4(u, *c++);
            *out++ = char(0xF0 | (cp >> 18));
            *out++ = char(0x80 | ((cp >> 12) & 0x3F));
            *out++ = char(0x80 | ((cp >> 6) & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            const char16_t v = QChar::isSurrogate(u) ? char16_t(QChar::ReplacementCharacter) : u;
            *out++ = char(0xE0 | (v >> 12));
            *out++ = char(0x80 | ((v >> 6) & 0x3F));
            *out++ = char(0x80 | (v & 0x3F));
        }
    }
    return out;
}

bool NeedsCsvQuotes(QStringView text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c == u',' || c == u'"' || c == u'\n' || c == u'\r'; });
}

}  // namespace

TextRecordWriter::TextRecordWriter(TextFormat format, QTextStream& out)
    : format_(format), out_(out) {}

void TextRecordWriter::grow(std::size_t n) {
    capacity_ = std::max({capacity_ * 2, used_ + n, kBlock + (kBlock >> 2)});
    std::unique_ptr<char[]> larger = std::make_unique_for_overwrite<char[]>(capacity_);
    if (used_ > 0) {
        std::memcpy(larger.get(), buffer_.get(), used_);
    }
    buffer_ = std::move(larger);
}

void TextRecordWriter::cell(QStringView text) {
    separate();
    const std::size_t most = 3 * std::size_t(text.size()) + 2;
    char* at = room(most);
    char* end = nullptr;
    if (format_ == TextFormat::Tsv) {
        end = EncodeUtf8<Escape::TsvBreaks>(text, at);
    } else if (!NeedsCsvQuotes(text)) {
        end = EncodeUtf8<Escape::None>(text, at);
    } else {
        *at = '"';
        end = EncodeUtf8<Escape::CsvQuotes>(text, at + 1);
        *end++ = '"';
    }
    used_ += std::size_t(end - at);
}

void TextRecordWriter::amountCell(Currency value, int places) {
    if (places > 0) {
        cell(FormatAmountPlaces(value, places));  // the rare case: a ledger with fractions
        return;
    }
    separate();
    char text[kFormattedAmountMax];
    const int n = FormatAmountTo(value, text);
    // "1,234" holds a separator: CSV quotes it.
    const bool quoted = format_ == TextFormat::Csv && std::memchr(text, ',', size_t(n)) != nullptr;
    char* at = room(std::size_t(n) + 2);
    if (quoted) {
        *at++ = '"';
    }
    std::memcpy(at, text, size_t(n));
    at += n;
    if (quoted) {
        *at++ = '"';
    }
    used_ = std::size_t(at - buffer_.get());
}

void TextRecordWriter::dateCell(int dateKey) {
    separate();
    FormatDateKeyTo(dateKey, room(10));
    used_ += 10;
}

void TextRecordWriter::endRecord() {
    if (format_ == TextFormat::Csv) {
        std::memcpy(room(2), "\r\n", 2);
        used_ += 2;
    } else {
        *room(1) = '\n';
        used_ += 1;
    }
    atRecordStart_ = true;
}

void TextRecordWriter::raw(QStringView text) {
    char* at = room(3 * std::size_t(text.size()));
    used_ += std::size_t(EncodeUtf8<Escape::None>(text, at) - at);
}

void TextRecordWriter::truncate(std::size_t size) {
    used_ = std::min(used_, size);
    atRecordStart_ = true;
}

void TextRecordWriter::flush() {
    if (used_ == 0) {
        return;
    }
    QIODevice* device = out_.device();
    if (device == nullptr) {
        // A stream over a string (the tests' in-process runs): as text.
        out_ << QString::fromUtf8(buffer_.get(), qsizetype(used_));
    } else {
        // What the stream holds goes first, then the bytes as they are, and the
        // file's own buffer with them, so that a failure is seen here.
        out_.flush();
        QFileDevice* file = qobject_cast<QFileDevice*>(device);
        const bool written = device->write(buffer_.get(), qint64(used_)) == qint64(used_) &&
                             (file == nullptr || file->flush());
        if (!written) {
            out_.setStatus(QTextStream::WriteFailed);
        }
    }
    used_ = 0;
}
