#pragma once

#include <optional>

#include "journal/voucher.h"

class MainWindowLink;

// The voucher that journal row `position` (1-based) was entered in, when it
// was entered as a 振替伝票 of several lines and its rows still are what those
// lines post; nullopt for a row of its own.
std::optional<Voucher> VoucherOfRow(MainWindowLink& main, int position);

// A new 振替伝票 filled with `voucher`'s lines (a copy or a template), its date
// left for the user.
void OpenVoucherFilledWith(MainWindowLink& main, const Voucher& voucher);
