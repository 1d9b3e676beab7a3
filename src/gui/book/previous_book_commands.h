#pragma once

class MainWindowLink;

// The book this one was carried over from: pointing the open book at another
// one, and 期首残高の更新, the opening balances taken again from it after a
// late change there. The old book is only read.

// Menu item `zenkiShitei`: a book file chosen in the open dialog becomes the
// old book, remembered in the companion (by the next save for a book not
// saved yet).
void ChoosePreviousBookCommand(MainWindowLink& main);

// Menu item `kishuKoushin`: the differences per account shown in a question,
// then applied as one change of the account table (元に戻す takes it back);
// the next save writes it, and the history records it.
void UpdateOpeningBalancesCommand(MainWindowLink& main);
