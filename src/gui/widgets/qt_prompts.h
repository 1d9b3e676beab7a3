#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

#include "gui/widgets/prompts.h"

// Prompts on real Qt message boxes and dialogs, titled with the program title,
// with Japanese button texts.
class QFileDialog;
class QMessageBox;
class QPrintDialog;

class QtPrompts : public Prompts {
  public:
    QtPrompts() = default;

    // The window the boxes and dialogs are shown over (the main window); when
    // unset, the active window.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    Answer message(const QString& text, Icon icon, Buttons buttons, Answer defaultButton) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    // With no printer installed the dialog would be empty: says so instead and
    // reports a cancel.
    bool printerSetup(QPrinter& printer) override;
    int exec(QDialog& dialog) override;

  private:
    QWidget* parent() const;
    QPointer<QWidget> parent_;
};

// "desc|pattern|desc|pattern" as the program writes filters, in Qt's form
// ("desc (pattern)"); "*.*" becomes "*" so that it matches every file.
QStringList QtNameFilters(const QString& filter);
// The suffix a typed name without extension gets: "trvo" for "*.trvo", or "".
QString DefaultSuffixOf(const QString& filter);
// Message texts join their lines with "\r\n"; a box shows plain line breaks.
QString DisplayText(const QString& text);

// The message box QtPrompts shows, built but not yet shown: program title,
// plain text, icon, Japanese button texts, default button, and Esc meaning the
// answer that changes nothing (No, Cancel; OK when it is the only button).
std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& text,
                                             Prompts::Icon icon, Prompts::Buttons buttons,
                                             Prompts::Answer defaultButton);
// The printer set-up dialog as QtPrompts shows it: program title, no print to
// file, no selection, and "OK" on the confirming button.
void PreparePrinterSetupDialog(QPrintDialog& dialog);
// The answer of a box that has been closed.
Prompts::Answer AnswerOf(const QMessageBox& box, Prompts::Buttons buttons);

// Title, filter, suffix, overwrite question, folder and name of a file dialog
// as the request asks for them.
void ConfigureFileDialog(QFileDialog& dialog, const Prompts::FileRequest& request, bool save);
