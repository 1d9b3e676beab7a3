// What the main window shows of the book as a file: the caption with the
// book's name and its unsaved mark, and the books opened last in the ファイル menu.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "book/app_state.h"
#include "gui/accounts/class_check.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/prompts.h"

bool Form1::HasUnsavedChanges() const {
    // A book without a file (a new book, a restored backup) is unsaved as a
    // whole once it is a book at all.
    return changedSinceSaved_ || (ctx_.state.FilePath.isEmpty() && ctx_.book.isOpen());
}

void Form1::MarkBookChanged() {
    changedSinceSaved_ = true;
    RefreshTitle();
}

void Form1::RefreshTitle() {
    const bool unsaved = HasUnsavedChanges();
    QString name;
    if (!ctx_.state.FilePath.isEmpty()) {
        name = QFileInfo(ctx_.state.FilePath).fileName();
    } else if (unsaved) {
        name = QStringLiteral("無題");
    }
    // "[*]" is where the window system's unsaved mark goes.
    setWindowTitle(name.isEmpty() ? ctx_.state.AppName
                                  : name + QStringLiteral("[*] - ") + ctx_.state.AppName);
    setWindowModified(unsaved && !name.isEmpty());
}

void Form1::RebuildRecentMenu() {
    qDeleteAll(recentActions_);
    recentActions_.clear();
    int number = 1;
    for (const QString& path : recent_.paths()) {
        const QFileInfo file(path);
        // The name first, the folder after it, so books of one name in two
        // folders are told apart.
        auto* action =
            new QAction(QStringLiteral("&%1 %2  (%3)")
                            .arg(number)
                            .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                        fileMenu);
        action->setObjectName(QStringLiteral("recent%1").arg(number));
        action->setData(path);
        action->setToolTip(path);
        connect(action, &QAction::triggered, this, [this, path] { OnRecentBook(path); });
        fileMenu->insertAction(recentSeparator_, action);
        recentActions_.push_back(action);
        ++number;
    }
    recentSeparator_->setVisible(!recentActions_.isEmpty());
}

void Form1::OnRecentBook(const QString& path) {
    CommitPendingComposition();
    if (!QFileInfo(path).isFile()) {
        // LoadBook says the file is missing; the list no longer offers it.
        LoadBook(*this, path);
        recent_.Remove(path);
        RebuildRecentMenu();
        return;
    }
    LoadBook(*this, path);
}

void Form1::BookOpened() {
    // Nothing done to the book before can be taken back in this one.
    ctx_.undo.clear();
    RefreshUndoActions();
    if (const QStringList outside = AccountsOutsideTheClassTable(ctx_.book.accounts);
        !outside.isEmpty()) {
        ctx_.prompts.inform(OutsideTheClassTableNotice(outside), Prompts::Icon::Information);
    }
}
