#pragma once

#include "journal/entry_check.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class UpDown;

// A box the user types an account name into or picks one from; it holds what
// a journal row keeps of a name.
QComboBox* MakeAccountBox(QWidget* parent, const char* name);
// A text field holding at most maxBytes bytes a book file can store.
QLineEdit* MakeField(QWidget* parent, const char* name, int maxBytes, bool rightAligned = false);
// The same for a date, amount or code: half-width characters only, the input
// method off.
QLineEdit* MakeNumberField(QWidget* parent, const char* name, int maxBytes,
                           bool rightAligned = false);

// The fields of one journal entry, as the main window's entry panel and the
// entry correction window both have them: date with its arrows and example,
// debit account and amount, credit account and amount, description. Controls
// keep their design names; the windows lay them out.
struct EntryFields {
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit* Text1 = nullptr;  // date
    UpDown* UpDown1 = nullptr;
    QComboBox* Combo1 = nullptr;  // debit account
    QLineEdit* Text2 = nullptr;   // debit amount
    QComboBox* Combo2 = nullptr;  // credit account
    QLineEdit* Text3 = nullptr;   // credit amount
    QLineEdit* Text4 = nullptr;   // description

    // What the fields hold now.
    EntryTexts EnteredTexts() const;

  protected:
    // Creates the fields in frame in their tab order; the account boxes start empty.
    void BuildEntryFields(QWidget* frame, int dateBytes = limits::kDate);
};
