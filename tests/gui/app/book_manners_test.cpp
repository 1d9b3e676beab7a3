// What a desktop program shows of its file: the caption with the book's name
// and unsaved mark, the books opened last, file dialogs named by purpose and
// opening in the book's folder, Qt's own dialogs in Japanese.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "book/app_state.h"
#include "book/book_file.h"
#include "book/settings_file.h"
#include "gui/app/options_window.h"
#include "gui/app/start_up.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/qt_prompts.h"
#include "main_window_fixture.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class BookMannersTest : public MainWindowTest {
  protected:
    QString WriteBook(const QString& name, const QString& company) {
        Book b = SampleBook();
        b.company.companyName = company;
        const QString path = TempPath(name);
        EXPECT_EQ(WriteBookFile(b, path).status, BookWriteStatus::Ok);
        return path;
    }
    void Open(const QString& path) {
        if (ctx.book.isOpen() || ctx.state.Henkou == 1) {
            prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                                  Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        }
        ASSERT_TRUE(LoadBook(form, path));
    }
    QString Title(const QString& name) const { return name + u"[*] - "_qs + ctx.state.AppName; }
    QStringList RecentItems() const {
        QStringList items;
        for (QAction* a : form.fileMenu->actions()) {
            if (a->objectName().startsWith(u"recent")) {
                items.push_back(a->data().toString());
            }
        }
        return items;
    }
};
}  // namespace

TEST_F(BookMannersTest, TheTitleNamesTheBookAndMarksUnsavedChanges) {
    ctx.state.Henkou = 0;
    const QString path = WriteBook(u"帳簿2025.trvo"_qs, u"株式会社トリボ"_qs);
    Open(path);
    EXPECT_EQ(form.windowTitle(), Title(u"帳簿2025.trvo"_qs));
    EXPECT_FALSE(form.isWindowModified());

    form.Text1->setText(u"2004/04/01"_qs);
    form.Combo1->setEditText(u"消耗品費"_qs);
    form.Text2->setText(u"100"_qs);
    form.Combo2->setEditText(u"現金"_qs);
    form.Text3->setText(u"100"_qs);
    form.Text4->setText(u"文具"_qs);
    form.Command5->click();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_TRUE(form.isWindowModified());

    ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, path), SaveResult::Saved);
    EXPECT_FALSE(form.isWindowModified());
    form.ShowBasicInfo();  // what the basic information window does after 変更
    EXPECT_TRUE(form.isWindowModified());

    // A book without a file is unsaved as a whole.
    form.SetStatusPath(QString());
    EXPECT_EQ(form.windowTitle(), Title(u"無題"_qs));
    EXPECT_TRUE(form.isWindowModified());
}

TEST_F(BookMannersTest, TheFileMenuKeepsTheBooksOpenedLast) {
    ctx.state.Henkou = 0;
    QStringList paths;
    for (int i = 1; i <= 7; ++i) {
        paths.push_back(WriteBook(QStringLiteral("book%1.trvo").arg(i), u"会社"_qs));
    }
    const QString odd = WriteBook(u"café.trvo"_qs, u"カフェ"_qs);  // code page 932 lacks é
    for (const QString& p : paths) {
        Open(p);
    }
    Open(odd);
    Open(paths[2]);  // again: moves to the top, once
    const QStringList expected = {paths[2], odd, paths[6], paths[5], paths[4]};
    EXPECT_EQ(RecentItems(), expected);
    QAction* first = form.fileMenu->findChild<QAction*>(u"recent1"_qs);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->text().contains(u"book3.trvo"));
    EXPECT_TRUE(first->text().contains(QDir::toNativeSeparators(dir.path())));

    ctx.state.Henkou = 0;
    ASSERT_TRUE(form.RunExitFlow());
    // The keys of the settings file other programs read are as they were.
    EXPECT_EQ(ReadSetting(ctx.state.iniFile, u"AutoLoad"_qs, u"Path"_qs), paths[2]);

    Form1 next(ctx);
    next.endProgram = [] {};
    ctx.book = Book{};
    RunStartUp(next, StartUpInputs{ctx.state.iniFile, {}, QDate(2004, 1, 10)});
    QStringList listed;
    for (QAction* a : next.fileMenu->actions()) {
        if (a->objectName().startsWith(u"recent")) {
            listed.push_back(a->data().toString());
        }
    }
    EXPECT_EQ(listed, expected);

    // Choosing one opens it; one that has gone is said so and dropped.
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    form.findChild<QAction*>(u"recent2"_qs)->trigger();
    EXPECT_EQ(form.StatusPath(), odd);
    EXPECT_EQ(ctx.book.company.companyName, u"カフェ");
    ASSERT_TRUE(QFile::remove(paths[6]));
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    prompts.expectOk(u"ファイルが存在しません。ファイル名を確認してください。"_qs, Icon::Error);
    form.findChild<QAction*>(u"recent3"_qs)->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_FALSE(RecentItems().contains(paths[6]));
    EXPECT_EQ(form.StatusPath(), odd);
}

TEST_F(BookMannersTest, FileDialogsSayWhatTheyAreForAndOpenInTheBooksFolder) {
    ctx.state.Henkou = 0;
    QDir(dir.path()).mkpath(u"books"_qs);
    const QString path = WriteBook(u"books/帳簿.trvo"_qs, u"株式会社トリボ"_qs);
    Open(path);  // as at start-up: no file name is remembered yet
    prompts.expectOpenFile(std::nullopt);
    form.openAction->trigger();
    prompts.expectSaveFile(std::nullopt);
    form.namehozonAction->trigger();
    ASSERT_EQ(prompts.fileRequests().size(), 2u);
    EXPECT_EQ(prompts.fileRequests()[0].title, u"ファイルを開く");
    EXPECT_EQ(prompts.fileRequests()[1].title, u"名前を付けて保存");
    for (const Prompts::FileRequest& r : prompts.fileRequests()) {
        EXPECT_EQ(r.initialFolder, QFileInfo(path).absolutePath());
    }

    // The real dialog takes both.
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ConfigureFileDialog(dialog, prompts.fileRequests()[1], true);
    EXPECT_EQ(dialog.windowTitle(), u"名前を付けて保存");
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(),
              QDir(QFileInfo(path).absolutePath()).canonicalPath());
    Prompts::FileRequest plain;
    ConfigureFileDialog(dialog, plain, false);
    EXPECT_EQ(dialog.windowTitle(), ProgramTitle());
}

// Every text of Qt's own file and print dialogs a user reads, in Japanese:
// "Folder" in the file list, "Pages" and the double-sided group of the print
// dialog were English.
TEST(QtDialogTexts, SpeakJapaneseThroughout) {
    const QRegularExpression english(u"[A-Za-z]{3,}"_qs);
    const QStringList allowed = {u"PDF"_qs, u"CUPS"_qs};
    auto check = [&](const QString& where, const QString& text) {
        QString rest = text;
        for (const QString& word : allowed) {
            rest.remove(word);
        }
        EXPECT_FALSE(english.match(rest).hasMatch())
            << where.toStdString() << ": " << text.toStdString();
    };
    auto walk = [&](QWidget& w) {
        for (auto* l : w.findChildren<QLabel*>()) {
            check(u"label"_qs, l->text());
        }
        for (auto* b : w.findChildren<QAbstractButton*>()) {
            check(u"button"_qs, b->text());
            check(u"button tip"_qs, b->toolTip());
        }
        for (auto* g : w.findChildren<QGroupBox*>()) {
            check(u"group"_qs, g->title());
        }
        for (auto* t : w.findChildren<QTabWidget*>()) {
            for (int i = 0; i < t->count(); ++i) {
                check(u"tab"_qs, t->tabText(i));
            }
        }
        for (auto* e : w.findChildren<QLineEdit*>()) {
            check(u"field tip"_qs, e->toolTip());
        }
    };
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog print(&printer);
    print.setOption(QAbstractPrintDialog::PrintToFile, false);
    print.show();
    QApplication::processEvents();
    walk(print);
    print.hide();

    QFileDialog files(nullptr, u"ファイルを開く"_qs, QDir::tempPath());
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setViewMode(QFileDialog::Detail);
    files.show();
    QApplication::processEvents();
    walk(files);
    files.hide();

    // The type of a folder in the file list.
    QTemporaryDir folder;
    QFileSystemModel model;
    model.setRootPath(folder.path());
    QDir(folder.path()).mkpath(u"sub"_qs);
    const QString sub = folder.filePath(u"sub"_qs);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.index(sub, 2).isValid(); }));
    EXPECT_EQ(model.index(sub, 2).data().toString(), u"フォルダ");
}

// The options hold for the run; the user learns which file could not keep them.
TEST_F(BookMannersTest, AFailedSaveOfTheOptionsNamesTheFile) {
    // A folder that cannot be made: a file of that name is in the way.
    QFile inTheWay(TempPath(u"torivo"_qs));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    ctx.state.iniFile = TempPath(u"torivo/iniFile.ini"_qs);
    prompts.expectDialog([](QDialog& d) {
        auto& w = dynamic_cast<Form5&>(d);
        w.Command1->click();
        return w.result();
    });
    prompts.expectOk(OptionsNotKeptMessage(ctx.state.iniFile), Icon::Error);
    form.menuOptionAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_TRUE(OptionsNotKeptMessage(ctx.state.iniFile).contains(ctx.state.iniFile));
}
