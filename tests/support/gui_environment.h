#pragma once

// Fonts and locale as the program sets them at start-up, for window tests.
void SetUpGuiTestEnvironment();
