/*
 * Hands the context's one printer to the shared dialog and switches it to grayscale after a
 * confirmation.
 */
#include "gui/widgets/printer_setup.h"

#include <QPrinter>

#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"

void RunPrinterSetup(AppContext& context) {
    if (context.dialog.ShowPrinter(context.printer)) {
        context.printer.setColorMode(QPrinter::GrayScale);
    }
}
