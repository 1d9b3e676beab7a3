#pragma once

#include <QByteArray>

// Fonts and language for a Japanese program on a Linux desktop: the design's
// Windows faces are mapped to the IPA fonts, dates and standard dialogs speak
// Japanese. Call once after the QApplication exists.
void SetUpJapaneseEnvironment();

// Qt reads the system locale (which the standard dialogs use for dates, as in
// the file dialog's list) from the environment once, while the application
// object is built. Call the first right before building it and the second
// right after: the dialogs then speak Japanese, while the environment and the
// C library's locale, which child processes and file names rely on, stay the
// user's.
struct LocaleEnvironment {
    bool hadLcAll = false;
    QByteArray lcAll;
};
LocaleEnvironment UseJapaneseSystemLocale();
void RestoreLocaleEnvironment(const LocaleEnvironment& saved);
