#pragma once

#include <optional>

#include "gui/widgets/prompts.h"

// Answers every box with its default and every dialog with a cancel: windows
// driven by a benchmark or a screenshot run show none.
class SilentPrompts : public Prompts {
  public:
    Answer message(const QString&, Icon, Buttons, Answer d) override { return d; }
    std::optional<QString> openFile(const FileRequest&) override { return std::nullopt; }
    std::optional<QString> saveFile(const FileRequest&) override { return std::nullopt; }
    bool printerSetup(QPrinter&) override { return false; }
    int exec(QDialog&) override { return 0; }
};
