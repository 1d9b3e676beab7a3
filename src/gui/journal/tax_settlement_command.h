#pragma once

class MainWindowLink;

// 消費税の決算仕訳: works out the year's consumption tax by the book's method
// and opens the 振替伝票 window with the entry for the user to confirm with
// 登録 (租税公課 / 未払消費税等 for 税込経理; 仮受消費税 / 仮払消費税 and
// 未払消費税等, the rest to 雑収入 or 雑損失, for 税抜経理). The accounts the
// entry needs and the book lacks are added first, after asking.
void OfferTaxSettlementVoucher(MainWindowLink& main);
