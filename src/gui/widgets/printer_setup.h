#pragma once

struct AppContext;

// The printer set-up command (menu item 印刷設定, and the report window's
// printer button): the shared printer dialog without print-to-file and without
// a selection range; a confirmed choice is kept in the program's printer, which
// prints in monochrome from then on. A cancel changes nothing.
void RunPrinterSetup(AppContext& context);
