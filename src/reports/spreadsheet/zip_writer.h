#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A ZIP archive made in memory, the container of an Office Open XML
// workbook: entries deflated with zlib (or stored), CRC-32 from zlib, one
// central directory at the end. No ZIP64: an archive or entry that would
// need it is refused, since a workbook never comes near 4 GB.
class ZipWriter {
  public:
    // Adds `data` under `name` (UTF-8, '/' between folders). Returns false,
    // and adds nothing, when the archive would outgrow the format.
    bool add(const QString& name, const QByteArray& data, bool deflate = true);
    // The whole archive; the writer is then empty again.
    QByteArray finish();

  private:
    struct Entry {
        QByteArray name;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t size = 0;
        std::uint32_t offset = 0;
        std::uint16_t method = 0;
    };
    QByteArray out_;
    std::vector<Entry> entries_;
};
