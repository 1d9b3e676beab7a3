#pragma once

#include <cstdint>

#include "book/book.h"

// A large book for the benchmarks: `accounts` accounts spread over every class
// path, `entries` journal rows over three years in 優先番号 order. The first
// account (現金) is on one side of about every third row, as a cash account is.
// Deterministic for a given size.
Book MakeBenchBook(int accounts, int entries, std::uint64_t seed = 20040401);
