#pragma once

#include <QString>
#include <vector>

#include "journal/journal_undo.h"

struct AppContext;

// The voucher that journal row `position` (1-based) belongs to, as it stands
// now: what a step keeps of it before a correction or a deletion.
VoucherState VoucherOfRowNow(const AppContext& context, int position);

// Records a change of entries for 元に戻す: `before` as they were, the voucher
// `afterVoucher` as it is now (0: the row `afterRow`, 1-based, on its own;
// neither: the change took them out). Named by `kind` and the entry
// (「訂正 2025/04/07 地代家賃 150,000」).
void RecordEntryStep(AppContext& context, const QString& kind, std::vector<VoucherState> before,
                     int afterVoucher, int afterRow = 0);
