#include "gui/widgets/common_dialog.h"

QString BookFileFilter() {
    return QStringLiteral("Torivoファイル(*.trvo)|*.trvo");
}

Prompts::FileRequest CommonDialog::request(const QString& title) const {
    Prompts::FileRequest r;
    r.title = title;
    r.initialFolder = folder;
    r.filter = filter;
    r.initialName = fileName;
    r.confirmOverwrite = confirmOverwrite;
    return r;
}

std::optional<QString> CommonDialog::ShowOpen() {
    std::optional<QString> chosen = prompts_.openFile(request(QStringLiteral("ファイルを開く")));
    if (chosen) {
        fileName = *chosen;
    }
    return chosen;
}

std::optional<QString> CommonDialog::ShowSave() {
    std::optional<QString> chosen = prompts_.saveFile(request(QStringLiteral("名前を付けて保存")));
    if (chosen) {
        fileName = *chosen;
    }
    return chosen;
}

bool CommonDialog::ShowPrinter(QPrinter& printer) {
    return prompts_.printerSetup(printer);
}
