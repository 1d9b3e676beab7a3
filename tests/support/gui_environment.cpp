/*
 * Gives window tests their Japanese environment through the GUI's own set-up function.
 */
#include "support/gui_environment.h"

#include "gui/app/gui_setup.h"

void SetUpGuiTestEnvironment() {
    SetUpJapaneseEnvironment();
}
