#pragma once

#include <QString>
#include <optional>

#include "gui/widgets/prompts.h"

class QPrinter;

// The main window's shared file and printer dialog (CommonDialog1). Every open
// and save dialog of the program is this one object, so the file name chosen
// last is the initial name of the next dialog, whichever command shows it.
class CommonDialog {
  public:
    explicit CommonDialog(Prompts& prompts) : prompts_(prompts) {}

    // Description and pattern pairs joined by "|": "Torivoファイル(*.trvo)|*.trvo".
    QString filter;
    // The remembered file name; the initial name of the next dialog.
    QString fileName;
    // Save dialogs ask before an existing file may be chosen.
    bool confirmOverwrite = false;
    // Where a dialog opens while no file name is remembered: the open book's folder.
    QString folder;

    // The chosen file (also remembered), or nullopt when the user cancelled.
    std::optional<QString> ShowOpen();
    std::optional<QString> ShowSave();
    // The printer dialog on `printer`; false when cancelled.
    bool ShowPrinter(QPrinter& printer);

  private:
    Prompts::FileRequest request(const QString& title) const;
    Prompts& prompts_;
};

// The filter of every book dialog.
QString BookFileFilter();
