#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "gui/widgets/prompts.h"

// A scripted Prompts: every box and dialog the program shows must have been
// expected, in order, with the exact text, icon, buttons and default button.
// Anything unexpected fails the test and is answered with Cancel/No/cancel.
class FakePrompts : public Prompts {
  public:
    struct Shown {
        QString text;
        Icon icon;
        Buttons buttons;
        Answer defaultButton;
    };

    FakePrompts() = default;
    ~FakePrompts() override;
    FakePrompts(const FakePrompts&) = delete;
    FakePrompts& operator=(const FakePrompts&) = delete;

    // Script.
    FakePrompts& expectMessage(const QString& text, Icon icon, Buttons buttons,
                               Answer defaultButton, Answer reply);
    FakePrompts& expectOk(const QString& text, Icon icon = Icon::None) {
        return expectMessage(text, icon, Buttons::Ok, Answer::Ok, Answer::Ok);
    }
    // reply nullopt = the user cancels the dialog. Empty filter/initialName
    // expectations are not checked; use the recorded requests for that.
    FakePrompts& expectOpenFile(std::optional<QString> reply);
    FakePrompts& expectSaveFile(std::optional<QString> reply);
    FakePrompts& expectPrinterSetup(bool reply);
    // The driver gets the dialog (not yet shown) and returns its result code.
    FakePrompts& expectDialog(std::function<int(QDialog&)> driver);
    // What the user does elsewhere while the last expected box or dialog is
    // open (runs when the program shows it).
    FakePrompts& whileShown(std::function<void()> action);

    // What was shown.
    const std::vector<Shown>& messages() const { return messages_; }
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    bool allConsumed() const { return script_.empty(); }

    // Prompts.
    Answer message(const QString& text, Icon icon, Buttons buttons, Answer defaultButton) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    bool printerSetup(QPrinter& printer) override;
    int exec(QDialog& dialog) override;

  private:
    enum class Kind { Message, Open, Save, Printer, Dialog };
    struct Step {
        Kind kind;
        Shown expected{};
        Answer reply = Answer::Ok;
        std::optional<QString> file;
        bool printerReply = false;
        std::function<int(QDialog&)> driver;
        std::function<void()> whileShown;
    };
    std::optional<Step> next(Kind kind, const char* what);

    std::deque<Step> script_;
    std::vector<Shown> messages_;
    std::vector<FileRequest> fileRequests_;
};

// Test printing for the Prompts enums.
const char* ToString(Prompts::Icon icon);
const char* ToString(Prompts::Buttons buttons);
const char* ToString(Prompts::Answer answer);
