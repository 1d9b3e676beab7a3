#include "support/gui_environment.h"

#include "app/gui_setup.h"

void SetUpGuiTestEnvironment() { SetUpJapaneseEnvironment(); }
