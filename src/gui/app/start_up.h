#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Form1;

// What start-up takes from outside: where the settings file is, the command
// line after the program name, and today's date.
struct StartUpInputs {
    QString iniFile;
    QStringList arguments;
    QDate today;
};

// Prepares the main window before it is shown: a fresh AppState and account
// table, the options, today's date in both date fields, the window's last size
// and place, and the book named on the command line or the book of the last
// exit. A window-place value that is missing or no number keeps the design's;
// a place off every screen is moved onto the primary one.
void RunStartUp(Form1& form, const StartUpInputs& inputs);

// The book named on the command line (quotes removed), or "" when the
// argument does not end with the book extension (compared without case).
QString CommandLineBook(const QStringList& arguments, const QString& extension);
