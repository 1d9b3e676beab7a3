#include "cli/escaped_stderr.h"

QByteArray EscapeControlBytes(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 0) {
            out += "\\0";
        } else if ((b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7f) {
            out += "\\x" + QByteArray::number(b, 16).rightJustified(2, '0');
        } else {
            out += c;
        }
    }
    return out;
}

EscapedStderr::EscapedStderr(std::FILE* to) : to_(to) {
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 EscapedStderr::writeData(const char* data, qint64 size) {
    // Control bytes are single bytes in UTF-8, so a write cut anywhere is
    // escaped the same as the whole text.
    const QByteArray escaped = EscapeControlBytes(QByteArray::fromRawData(data, size));
    if (std::fwrite(escaped.constData(), 1, size_t(escaped.size()), to_) !=
        size_t(escaped.size())) {
        return -1;
    }
    std::fflush(to_);
    return size;
}
