#pragma once

#include <QString>
#include <array>
#include <cstdint>

// The application state: exactly five values, alive for the whole run.
struct AppState {
    QString iniFile;                                // full path of the settings file
    QString AppName;                                // main window caption: title + " " + version
    QString FilePath;                               // book file the book belongs to; "" when none
    int Henkou = 0;                                 // unsaved-changes flag: 1 once anything changed
    QString Kakutyoushi = QStringLiteral(".trvo");  // book file extension

    void markChanged() { Henkou = 1; }
};

// The program title shown in every message box, and the version from the build.
QString ProgramTitle();
QString ProgramVersion();  // "major.minor.revision"
QString DefaultAppName();  // ProgramTitle() + " " + ProgramVersion()

// Nine option bytes, each 0 or 1.
struct OptionFlags {
    static constexpr std::array<std::uint8_t, 9> kDefaults = {1, 1, 0, 1, 0, 0, 1, 1, 1};
    enum Index {
        KeepDate = 0,
        KeepDebitAccount = 1,
        KeepDebitAmount = 2,
        KeepCreditAccount = 3,
        KeepCreditAmount = 4,
        KeepDescription = 5,
        LoadLastBook = 6,
        WarnOnExit = 7,
        RestoreWindow = 8,
    };
    std::array<std::uint8_t, 9> values = kDefaults;

    bool on(int index) const { return values[size_t(index)] != 0; }
};
