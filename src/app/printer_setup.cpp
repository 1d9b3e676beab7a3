/*
 * Shows the printer dialog and, when it returns true, switches the printer to greyscale.
 */
#include "app/printer_setup.h"

#include <QPrinter>

#include "app/app_context.h"
#include "app/common_dialog.h"

void RunPrinterSetup(AppContext& context) {
    if (context.dialog.ShowPrinter(context.printer)) {
        context.printer.setColorMode(QPrinter::GrayScale);
    }
}
