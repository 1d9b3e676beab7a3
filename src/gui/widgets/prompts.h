#pragma once

#include <QString>
#include <optional>

class QDialog;
class QPrinter;

// Every message box and every file, printer or own dialog of the program goes
// through this one interface, so tests can script the answers and check the
// exact text, icon, buttons and default button of each box.
class Prompts {
  public:
    enum class Icon { None, Question, Error, Information };
    enum class Buttons { Ok, YesNo, YesNoCancel };
    enum class Answer { Ok, Yes, No, Cancel };

    // Filters are written as the program writes them:
    // "Torivoファイル(*.trvo)|*.trvo" — description and pattern pairs joined by "|".
    struct FileRequest {
        QString filter;
        QString initialName;           // the shared dialog's remembered file name
        bool confirmOverwrite = true;  // save dialogs only
        QString title;                 // what the dialog is for; empty: the program title
        QString initialFolder;         // where it opens when no name is remembered
    };

    virtual ~Prompts();

    // A modal message box titled with the program title.
    virtual Answer message(const QString& text, Icon icon, Buttons buttons,
                           Answer defaultButton) = 0;
    // Convenience: one OK button.
    Answer inform(const QString& text, Icon icon = Icon::None) {
        return message(text, icon, Buttons::Ok, Answer::Ok);
    }

    // The chosen file, or nullopt when the user cancelled.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;

    // The printer dialog on `printer`; true when the user confirmed.
    virtual bool printerSetup(QPrinter& printer) = 0;

    // Runs one of the program's own modal windows and returns its result code.
    virtual int exec(QDialog& dialog) = 0;
};
