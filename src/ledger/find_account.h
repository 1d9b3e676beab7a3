#pragma once

#include <QString>
#include <cstdint>

#include "book/book.h"

// 0-based position of the first account whose name is exactly `name`, or -1.
std::int16_t FindAccount(const Book& book, const QString& name);
