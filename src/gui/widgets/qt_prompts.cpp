#include "gui/widgets/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>

#include "book/app_state.h"

QStringList QtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*") {
                p = QStringLiteral("*");
            }
        }
        // Qt reads the last "(...)" of a filter as its patterns, so a
        // description that already shows them in brackets loses that part.
        static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)$"));
        description.remove(trailingPatterns);
        out.push_back(description + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }
    if (out.isEmpty()) {
        out.push_back(QStringLiteral("* (*)"));
    }
    return out;
}

QString DefaultSuffixOf(const QString& filter) {
    const QStringList parts = filter.split(u'|');
    if (parts.size() < 2) {
        return {};
    }
    const QString first = parts[1].split(u';').value(0).trimmed();
    static const QRegularExpression plainSuffix(QStringLiteral("^\\*\\.([A-Za-z0-9]+)$"));
    const QRegularExpressionMatch m = plainSuffix.match(first);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    while (shown.endsWith(u'\n')) {
        shown.chop(1);
    }
    return shown;
}

QWidget* QtPrompts::parent() const {
    if (parent_) {
        return parent_;
    }
    return QApplication::activeWindow();
}

std::unique_ptr<QMessageBox> BuildMessageBox(QWidget* parent, const QString& text,
                                             Prompts::Icon icon, Prompts::Buttons buttons,
                                             Prompts::Answer defaultButton) {
    using Answer = Prompts::Answer;
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(ProgramTitle());
    box->setText(DisplayText(text));
    box->setTextFormat(Qt::PlainText);
    switch (icon) {
        case Prompts::Icon::None:
            box->setIcon(QMessageBox::NoIcon);
            break;
        case Prompts::Icon::Question:
            box->setIcon(QMessageBox::Question);
            break;
        case Prompts::Icon::Error:
            box->setIcon(QMessageBox::Critical);
            break;
        case Prompts::Icon::Information:
            box->setIcon(QMessageBox::Information);
            break;
    }
    auto add = [&box](const QString& caption, QMessageBox::ButtonRole role, Answer answer) {
        QPushButton* b = box->addButton(caption, role);
        b->setProperty("answer", int(answer));
        return b;
    };
    QPushButton* byAnswer[4] = {};
    switch (buttons) {
        case Prompts::Buttons::Ok:
            byAnswer[int(Answer::Ok)] =
                add(QStringLiteral("OK"), QMessageBox::AcceptRole, Answer::Ok);
            box->setEscapeButton(byAnswer[int(Answer::Ok)]);
            break;
        case Prompts::Buttons::YesNo:
            byAnswer[int(Answer::Yes)] =
                add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, Answer::Yes);
            byAnswer[int(Answer::No)] =
                add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, Answer::No);
            box->setEscapeButton(byAnswer[int(Answer::No)]);
            break;
        case Prompts::Buttons::YesNoCancel:
            byAnswer[int(Answer::Yes)] =
                add(QStringLiteral("はい(&Y)"), QMessageBox::YesRole, Answer::Yes);
            byAnswer[int(Answer::No)] =
                add(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole, Answer::No);
            byAnswer[int(Answer::Cancel)] =
                add(QStringLiteral("キャンセル"), QMessageBox::RejectRole, Answer::Cancel);
            box->setEscapeButton(byAnswer[int(Answer::Cancel)]);
            break;
    }
    if (QPushButton* d = byAnswer[int(defaultButton)]) {
        box->setDefaultButton(d);
    }
    return box;
}

Prompts::Answer AnswerOf(const QMessageBox& box, Prompts::Buttons buttons) {
    if (const QAbstractButton* clicked = box.clickedButton()) {
        const QVariant answer = clicked->property("answer");
        if (answer.isValid()) {
            return Prompts::Answer(answer.toInt());
        }
    }
    // Closed by the window's close box: the answer that changes nothing.
    switch (buttons) {
        case Prompts::Buttons::Ok:
            return Prompts::Answer::Ok;
        case Prompts::Buttons::YesNo:
            return Prompts::Answer::No;
        case Prompts::Buttons::YesNoCancel:
            return Prompts::Answer::Cancel;
    }
    return Prompts::Answer::Cancel;
}

Prompts::Answer QtPrompts::message(const QString& text, Icon icon, Buttons buttons,
                                   Answer defaultButton) {
    const std::unique_ptr<QMessageBox> box =
        BuildMessageBox(parent(), text, icon, buttons, defaultButton);
    box->exec();
    return AnswerOf(*box, buttons);
}

namespace {
// Runs `then` each time the watched dialog is about to show.
class ShowRelabel : public QObject {
  public:
    ShowRelabel(std::function<void()> then, QObject* parent)
        : QObject(parent), then_(std::move(then)) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            then_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> then_;
};

}  // namespace

void ConfigureFileDialog(QFileDialog& dialog, const Prompts::FileRequest& request, bool save) {
    dialog.setWindowTitle(request.title.isEmpty() ? ProgramTitle() : request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(request.filter));
    if (save) {
        dialog.setDefaultSuffix(DefaultSuffixOf(request.filter));
        if (!request.confirmOverwrite) {
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        }
    }
    if (!request.initialName.isEmpty()) {
        const QFileInfo initial(request.initialName);
        if (initial.dir().exists()) {
            dialog.setDirectory(initial.absolutePath());
        }
        dialog.selectFile(initial.fileName());
    } else if (!request.initialFolder.isEmpty() && QDir(request.initialFolder).exists()) {
        dialog.setDirectory(request.initialFolder);
    }
}

namespace {
std::optional<QString> RunFileDialog(QWidget* parent, const Prompts::FileRequest& request,
                                     bool save) {
    QFileDialog dialog(parent);
    ConfigureFileDialog(dialog, request, save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}
}  // namespace

std::optional<QString> QtPrompts::openFile(const FileRequest& request) {
    return RunFileDialog(parent(), request, false);
}

std::optional<QString> QtPrompts::saveFile(const FileRequest& request) {
    return RunFileDialog(parent(), request, true);
}

bool QtPrompts::printerSetup(QPrinter& printer) {
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        inform(QStringLiteral("プリンタがインストールされていません。"
                              "プリンタを追加してからもう一度お試しください。"),
               Icon::Information);
        return false;
    }
    QPrintDialog dialog(&printer, parent());
    PreparePrinterSetupDialog(dialog);
    return dialog.exec() == QDialog::Accepted;
}

void PreparePrinterSetupDialog(QPrintDialog& dialog) {
    dialog.setWindowTitle(ProgramTitle());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog only chooses the printer and its settings; nothing prints
    // when it closes, so its confirming button must not read "印刷".
    auto relabel = [&dialog] {
        for (QDialogButtonBox* box : dialog.findChildren<QDialogButtonBox*>()) {
            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                ok->setText(QStringLiteral("OK"));
            }
        }
    };
    relabel();
    // The dialog sets its own caption again when it is shown.
    QObject::connect(&dialog, &QDialog::windowTitleChanged, &dialog, relabel);
    dialog.installEventFilter(new ShowRelabel(relabel, &dialog));
}

int QtPrompts::exec(QDialog& dialog) {
    return dialog.exec();
}
