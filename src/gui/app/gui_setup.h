#pragma once

// Fonts and language for a Japanese program on a Linux desktop: the design's
// Windows faces are mapped to the IPA fonts, dates and standard dialogs speak
// Japanese. Call once after the QApplication exists.
void SetUpJapaneseEnvironment();
