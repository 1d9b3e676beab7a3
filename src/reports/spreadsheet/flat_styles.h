#pragma once

#include <cstdint>

#include "reports/spreadsheet/flat_document.h"
#include "reports/spreadsheet/memory_workbook.h"

// Cell styles made for the formats the writers set: a template cell's own
// style with a format on top becomes a style of its own in the document.
namespace flat {

const char* BorderText(const BorderLine& line);
// Every format the writers can set, packed: the key of a made style with
// the cell's own style.
std::uint32_t FormatBits(const MemoryCellFormat& f);
bool HasFormat(const MemoryCellFormat& f);
FlatNode& PropertiesChild(FlatNode& style, const QString& name);
void ApplyFormat(FlatNode& style, const MemoryCellFormat& f);

}  // namespace flat
