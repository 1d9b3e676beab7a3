/*
 * Asks the user things through modal Qt dialogs and turns what happened into plain results.
 * Messages come back as an Answer, file dialogs as a path or nullopt, printer setup as true or
 * false. The file dialogs share RunFileDialog, which takes its name filters and default suffix
 * from one filter string of description and pattern parts separated by '|'. Each dialog blocks its
 * caller until it is closed.
 */
#include "app/qt_prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>

#include "book/app_state.h"

// "Book (*.trvo)|*.trvo;*.bak|All|*.*" becomes "Book (*.trvo *.bak)" and "All (*)". A last part
// without a partner is dropped.
QStringList QtNameFilters(const QString& filter) {
    QStringList out;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == u"*.*") {
                // "*.*" would ask for a dot in the name and hide files that have none.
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

// Looks at the first pattern of the first pair: "*.trvo;*.bak" gives "trvo". Wildcards such as
// "*.*" and double suffixes such as "*.tar.gz" do not match and give no suffix.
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
    // Converted first, so that the loop below also strips trailing "\r\n" pairs.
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
    // May be null when no window of the program is active; the dialog then has no owner.
    return QApplication::activeWindow();
}

Prompts::Answer QtPrompts::message(const QString& text, Icon icon, Buttons buttons,
                                   Answer defaultButton) {
    QMessageBox box(parent());
    box.setWindowTitle(ProgramTitle());
    box.setText(DisplayText(text));
    // Without this Qt guesses the format, and a text that looks like HTML would be shown as
    // markup.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
    }
    QPushButton* ok = nullptr;
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    switch (buttons) {
        case Buttons::Ok:
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setEscapeButton(ok);
            break;
        case Buttons::YesNo:
            yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
            box.setEscapeButton(no);
            break;
        case Buttons::YesNoCancel:
            yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
            cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
            box.setEscapeButton(cancel);
            break;
    }
    // Indexed by the value of Answer, so the order here must match that enum. A default that is
    // not among the buttons shown is a null entry and is left unset.
    QPushButton* byAnswer[] = {ok, yes, no, cancel};
    if (QPushButton* d = byAnswer[int(defaultButton)]) {
        box.setDefaultButton(d);
    }
    box.exec();
    const QAbstractButton* clicked = box.clickedButton();
    // Buttons that were not created are null too; without the null test, a null click on an OK box
    // would equal yes.
    if (clicked != nullptr && clicked == yes) {
        return Answer::Yes;
    }
    if (clicked != nullptr && clicked == no) {
        return Answer::No;
    }
    if (clicked != nullptr && clicked == ok) {
        return Answer::Ok;
    }
    // Closed by the window's close box.
    switch (buttons) {
        // A click on キャンセル has no test above and ends up here as well.
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        case Buttons::YesNoCancel: return Answer::Cancel;
    }
    return Answer::Cancel;
}

namespace {
std::optional<QString> RunFileDialog(QWidget* parent, const Prompts::FileRequest& request,
                                     bool save) {
    QFileDialog dialog(parent, ProgramTitle());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(QtNameFilters(request.filter));
    if (save) {
        // A name typed without a suffix gets this one, so "book" is returned as "book.trvo" under
        // a "*.trvo" filter.
        dialog.setDefaultSuffix(DefaultSuffixOf(request.filter));
        if (!request.confirmOverwrite) {
            dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        }
    }
    if (!request.initialName.isEmpty()) {
        const QFileInfo initial(request.initialName);
        // A folder that does not exist is passed over, but the file name is still suggested.
        if (initial.dir().exists()) {
            dialog.setDirectory(initial.absolutePath());
        }
        dialog.selectFile(initial.fileName());
    }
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
    // The dialog works on the caller's printer itself, so the choices are in it once this returns
    // true.
    QPrintDialog dialog(&printer, parent());
    dialog.setWindowTitle(ProgramTitle());
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    return dialog.exec() == QDialog::Accepted;
}

int QtPrompts::exec(QDialog& dialog) { return dialog.exec(); }
