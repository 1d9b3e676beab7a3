#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPageRanges>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <functional>
#include <utility>

#include "book/date_text.h"
#include "companion/tax_records.h"
#include "gui/app/main_window.h"
#include "gui/app/main_window_fixture.h"
#include "gui/reports/report_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/up_down.h"
#include "journal/voucher_posting.h"
#include "ledger/journal_listing_as_entered.h"
#include "ledger/monthly_trend.h"
#include "ledger/report_catalogue.h"
#include "ledger/trial_balance.h"
#include "reports/spreadsheet/libreoffice_app.h"
#include "reports/spreadsheet/memory_workbook.h"
#include "support/book_builder.h"
#include "support/fake_prompts.h"
#include "support/scoped_environment.h"

namespace {

using Answer = Prompts::Answer;
using Buttons = Prompts::Buttons;
using Icon = Prompts::Icon;

JournalEntry Entry(const QString& date, const QString& debit, const QString& amount,
                   const QString& credit, const QString& description) {
    return JournalEntry{
        date, debit, amount, credit, amount, description, QString(date).remove(u'/') + u"101"_qs};
}

QStringList Headers(const ReportTable& table) {
    QStringList out;
    for (const ReportTable::Column& c : table.columns()) {
        out << c.header;
    }
    return out;
}

// What a single report printed into a PDF file says, and the progress
// window's outcome line for one printed or saved into a file.
QString Saved(const QString& path) {
    return u"「"_qs + path + u"」に保存しました。"_qs;
}

// The progress window's detail line as a whole (its tool tip when shortened).
QString Detail(const Form16& progress) {
    return progress.Label2->toolTip().isEmpty() ? progress.Label2->text()
                                                : progress.Label2->toolTip();
}

QStringList Items(const ReportTargetBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) {
        out << box->itemText(i);
    }
    return out;
}

// The report window over a small book and scripted prompts. No test reaches a
// real printer (none is installed as far as the window knows) or a real
// spreadsheet application (an in-memory one stands in).
class ReportWindowTest : public ::testing::Test {
  protected:
    ReportWindowTest() {
        ctx.book.company.companyName = u"株式会社見本"_qs;
        ctx.book.accounts = test_support::BookBuilder()
                                .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 100, u"101"_qs)
                                .placeholder()  // no list shows it
                                .account(u"資本金"_qs, u"資本"_qs, u"資本金"_qs, {}, 100, u"301"_qs)
                                .account(u"売上"_qs, u"収益"_qs, u"売上高"_qs, {}, 0, u"401"_qs)
                                // A report's name as an account name: the text decides the kind.
                                .account(u"仕訳帳"_qs, u"資産"_qs, u"流動資産"_qs, {}, 0, u"102"_qs)
                                .book.accounts;
        ctx.book.journal = {
            Entry(u"2024/04/01"_qs, u"現金"_qs, u"1,000"_qs, u"売上"_qs, u"売上計上"_qs),
            Entry(u"2024/05/10"_qs, u"現金"_qs, u"500"_qs, u"売上"_qs, u"追加"_qs),
        };
        dialog.confirmOverwrite = true;
        for (const char* name : {"plfile.xls", "bsfile.xls", "siwake.xls", "trvoprintfile.xls"}) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        openedOn = QDate::currentDate();
        window = new Form12(ctx);
        window->printerNames = QStringList();
        window->templateFolders = {dir.path()};
        window->spreadsheetApp = [this] {
            auto app = std::make_unique<MemorySpreadsheetApp>();
            apps.push_back(app.get());
            return std::unique_ptr<SpreadsheetApp>(std::move(app));
        };
    }
    ~ReportWindowTest() override {
        delete window;
        EXPECT_TRUE(prompts.allConsumed());
    }

    void ShowActive() { ASSERT_TRUE(ShownActive(window)); }
    void Choose(QRadioButton* option) { QTest::mouseClick(option, Qt::LeftButton); }
    void Run(const QString& target) {
        window->Combo4->setText(target);
        window->Command2->click();
    }
    QString File(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FakePrompts prompts;
    CommonDialog dialog{prompts};
    QPrinter printer;
    AppContext ctx{prompts, dialog, printer};
    Form12* window = nullptr;
    QDate openedOn;  // read as the window opens: a run across midnight may see either day
    std::vector<MemorySpreadsheetApp*> apps;  // owned by the outputs, gone after each
};

TEST_F(ReportWindowTest, OpensWithAccountsTodayAndTheDesignLayout) {
    EXPECT_EQ(window->windowTitle(), u"表示・印刷設定"_qs);
    EXPECT_EQ(Items(window->Combo4),
              (QStringList{u"現金"_qs, u"資本金"_qs, u"売上"_qs, u"仕訳帳"_qs}));
    EXPECT_EQ(window->Combo4->text(), u"現金"_qs);
    const QString today = FormatDate(QDate::currentDate());
    for (QLineEdit* box : {window->Text1, window->Text2}) {
        EXPECT_TRUE(box->text() == today || box->text() == FormatDate(openedOn))
            << box->text().toStdString();
        EXPECT_FALSE(box->isEnabled());
    }
    EXPECT_TRUE(window->Option1->isChecked());
    EXPECT_TRUE(window->Option8->isChecked());
    EXPECT_TRUE(window->Option3->isChecked());
    EXPECT_TRUE(window->Command2->isDefault());
    EXPECT_EQ(window->Frame2->title(), u"表示内容"_qs);
    // Twips at 15 to the pixel.
    EXPECT_EQ(window->Combo4->geometry(), QRect(128, 40, 137, 108));
    EXPECT_EQ(window->Frame2->pos(), QPoint(304, 8));
    EXPECT_EQ(window->Command2->geometry(), QRect(200, 184, 89, 25));

    // The window grew by Δ: the list's frame grew by Δ, 閉じる moved by Δ and
    // the output buttons along with it, across.
    window->show();
    window->resize(800, 500);
    const QSize frameStart = window->Frame2->size();
    const QPoint closeStart = window->Command1->pos();
    const int outputStart = window->Command6->x();
    for (const QSize delta : {QSize(150, 90), QSize(-45, 30)}) {
        SCOPED_TRACE(std::to_string(delta.width()) + "x" + std::to_string(delta.height()));
        window->resize(QSize(800, 500) + delta);
        EXPECT_EQ(window->Frame2->size() - frameStart, delta);
        EXPECT_EQ(window->Command1->pos() - closeStart, QPoint(delta.width(), delta.height()));
        EXPECT_EQ(window->Command6->x() - outputStart, delta.width());
    }
}

TEST_F(ReportWindowTest, TheOptionCaptionsFitInTheirFrameInOneFont) {
    window->show();
    // The design's frame, 22 pixels taller for the 決算整理 row.
    EXPECT_EQ(window->Frame4->geometry(), QRect(8, 352, 289, 81 + 22));
    EXPECT_EQ(window->Check2->text(), u"期間中に繰越と仕訳がない科目も印刷する（総勘定元帳）"_qs);
    EXPECT_EQ(window->Check1->font(), window->Check2->font());
    EXPECT_LE(window->Check2->font().pointSizeF(), window->font().pointSizeF());
    EXPECT_EQ(window->Check3->font(), window->Check2->font());
    for (QCheckBox* box : {window->Check1, window->Check2, window->Check3}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->x(), 16);
        EXPECT_GE(box->width(), box->sizeHint().width());
        EXPECT_LE(box->geometry().right(), window->Frame4->contentsRect().right());
    }
}

TEST_F(ReportWindowTest, PeriodOptionsEnableTheDateBoxesAndTheArrowsWorkWhileDisabled) {
    struct Case {
        QRadioButton* option;
        bool fromEnabled, toEnabled;
    };
    for (const Case& c : {Case{window->Option7, true, true}, Case{window->Option9, false, true},
                          Case{window->Option8, false, false}}) {
        Choose(c.option);
        EXPECT_EQ(window->Text2->isEnabled(), c.fromEnabled) << c.option->text().toStdString();
        EXPECT_EQ(window->Text1->isEnabled(), c.toEnabled) << c.option->text().toStdString();
    }
    window->Text1->setText(u"2004/02/28"_qs);
    QToolButton* up = window->UpDown1->upButton();
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(window->Text1->text(), u"2004/02/29"_qs);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(window->Text1->text(), u"2004/03/01"_qs);
    window->Text2->setText(u"2005/01/01"_qs);
    QTest::mouseClick(window->UpDown2->downButton(), Qt::LeftButton);
    EXPECT_EQ(window->Text2->text(), u"2004/12/31"_qs);
}

TEST_F(ReportWindowTest, TargetsRefillTheListOnMouseReleaseOnly) {
    ShowActive();
    Choose(window->Option2);
    EXPECT_EQ(
        Items(window->Combo4),
        (QStringList{u"損益計算書"_qs, u"貸借対照表"_qs, u"合計残高試算表"_qs, u"月次推移表"_qs,
                     u"消費税集計表"_qs, u"税区分別"_qs, u"消費税申告書の計算"_qs}));
    EXPECT_EQ(window->Combo4->text(), u"損益計算書"_qs);
    Choose(window->Option6);
    EXPECT_EQ(Items(window->Combo4), QStringList{u"仕訳帳"_qs});

    // 総勘定元帳 cannot be shown: 表示 gives way to Excel保存.
    Choose(window->Option10);
    EXPECT_EQ(Items(window->Combo4), QStringList{u"全勘定科目"_qs});
    EXPECT_FALSE(window->Option3->isEnabled());
    EXPECT_TRUE(window->Option5->isChecked());
    // Another target enables 表示 again without selecting it.
    Choose(window->Option1);
    EXPECT_EQ(window->Combo4->count(), 5);  // here the placeholder's empty name too
    EXPECT_TRUE(window->Option3->isEnabled());
    EXPECT_TRUE(window->Option5->isChecked());

    // Selected with the keyboard: the list stays as it is.
    window->Option1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->Option1, Qt::Key_Down);
    ASSERT_TRUE(window->Option2->isChecked());
    EXPECT_EQ(window->Combo4->count(), 5);
    EXPECT_EQ(window->Combo4->text(), u"現金"_qs);
}

TEST_F(ReportWindowTest, LeavingTheListWithTheBalanceSheetTakesAwayTheFreePeriod) {
    ShowActive();
    Choose(window->Option7);
    Choose(window->Option2);
    window->Combo4->setCurrentIndex(1);
    window->Combo4->edit()->setFocus(Qt::MouseFocusReason);
    window->Check1->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(window->Option7->isEnabled());
    EXPECT_TRUE(window->Option8->isChecked());
    EXPECT_FALSE(window->Text1->isEnabled());
    EXPECT_FALSE(window->Text2->isEnabled());

    // Moving inside the box is not leaving it; another text gives 任意の期間 back.
    window->Combo4->edit()->setFocus(Qt::MouseFocusReason);
    window->Combo4->setCurrentIndex(0);
    window->Combo4->list()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(window->Option7->isEnabled());
    window->Check1->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(window->Option7->isEnabled());

    // Enter without leaving the box: 任意の期間 still counts for the balance sheet.
    Choose(window->Option7);
    window->Text2->setText(u"2024/05/01"_qs);
    window->Text1->setText(u"2024/05/31"_qs);
    window->Combo4->edit()->setFocus(Qt::MouseFocusReason);
    window->Combo4->setCurrentIndex(1);
    QTest::keyClick(window->Combo4->edit(), Qt::Key_Return);
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::BalanceSheet);
    EXPECT_EQ(ctx.currentRequest.periodKind, ReportRequest::Range);
    EXPECT_EQ(ctx.currentRequest.startDate, QDate(2024, 5, 1));
    EXPECT_TRUE(window->Option7->isEnabled());
}

TEST_F(ReportWindowTest, LeavingADateBoxWithNoDateSaysSoAndGoesBack) {
    ShowActive();
    Choose(window->Option7);
    window->Text2->setFocus(Qt::MouseFocusReason);
    window->Text2->setText(u"2024/02/30"_qs);
    prompts.expectOk(u"正しい日付を入力してください。"_qs);
    window->Text1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), window->Text2);
    EXPECT_EQ(prompts.messages().size(), 1u);

    // Both boxes wrong: one message, not an endless exchange between them.
    window->Text1->setText(u"x"_qs);
    prompts.expectOk(u"正しい日付を入力してください。"_qs);
    window->Text1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), window->Text2);
    EXPECT_EQ(prompts.messages().size(), 2u);

    // A date in either form passes.
    window->Text2->setText(u"2024/4/1"_qs);
    window->Text1->setText(u"2024/04/30"_qs);
    window->Text1->setFocus(Qt::TabFocusReason);
    window->Check1->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(prompts.messages().size(), 2u);
}

TEST_F(ReportWindowTest, ExecuteStopsOnEachMessageAndChangesNothing) {
    Choose(window->Option6);
    Run(u"仕訳帳"_qs);
    ASSERT_EQ(window->table().rowCount(), 2);
    const ReportRequest before = ctx.currentRequest;

    struct Case {
        QRadioButton* period;
        QString from, to, target, message;
        Icon icon;
    };
    const Case cases[] = {
        {window->Option7, u"2024/13/01"_qs, u"2024/12/31"_qs, u"仕訳帳"_qs,
         u"適切な日付を入力してください。"_qs, Icon::None},
        {window->Option7, u"2024/01/01"_qs, QString(), u"仕訳帳"_qs,
         u"適切な日付を入力してください。"_qs, Icon::None},
        {window->Option9, u"no date here"_qs, u"2024/2/30"_qs, u"仕訳帳"_qs,
         u"適切な日付を入力してください。"_qs, Icon::None},
        // Exact names only: no trimming, no width folding.
        {window->Option8, QString(), QString(), u"現金 "_qs,
         u"「現金 」は登録勘定科目ではありません。"_qs, Icon::Error},
        {window->Option8, QString(), QString(), u"ｼﾞｬｰﾅﾙ"_qs,
         u"「ｼﾞｬｰﾅﾙ」は登録勘定科目ではありません。"_qs, Icon::Error},
    };
    for (const Case& c : cases) {
        Choose(c.period);
        window->Text2->setText(c.from);
        window->Text1->setText(c.to);
        prompts.expectOk(c.message, c.icon);
        Run(c.target);
        EXPECT_EQ(window->table().rowCount(), 2) << c.message.toStdString();
        EXPECT_EQ(ctx.currentRequest.target, before.target);
    }
    // No period option at all.
    Choose(window->Option8);
    window->Option8->setAutoExclusive(false);
    window->Option8->setChecked(false);
    prompts.expectOk(u"期間を設定してください。"_qs);
    Run(u"仕訳帳"_qs);
    EXPECT_EQ(window->table().rowCount(), 2);
}

// A start after the end, or a date before 1900/01/01, is refused with the
// dates named, for every report alike, before any question or output.
TEST_F(ReportWindowTest, PeriodsThatCannotBeAreRefusedForEveryReport) {
    Choose(window->Option6);
    Run(u"仕訳帳"_qs);
    ASSERT_EQ(window->table().rowCount(), 2);
    struct Case {
        QRadioButton* period;
        QString from, to, message;
    };
    const Case cases[] = {
        {window->Option7, u"2024/05/01"_qs, u"2024/04/30"_qs,
         u"期間の開始日（2024/05/01）が終了日（2024/04/30）より後になっています。"_qs},
        {window->Option7, u"1899/12/31"_qs, u"2024/04/30"_qs,
         u"1900/01/01より前の日付（1899/12/31）は指定できません。"_qs},
        {window->Option9, QString(), u"1899/12/31"_qs,
         u"1900/01/01より前の日付（1899/12/31）は指定できません。"_qs},
    };
    for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
        const QString target = entry.name.isEmpty() ? u"現金"_qs : entry.name;
        for (const Case& c : cases) {
            Choose(c.period);
            window->Text2->setText(c.from);
            window->Text1->setText(c.to);
            prompts.expectOk(c.message);
            Run(target);
            EXPECT_EQ(window->table().rowCount(), 2) << target.toStdString();
            EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::Journal) << target.toStdString();
        }
    }
}

TEST_F(ReportWindowTest, TheKindIsDecidedByTheTextAlone) {
    window->Check1->setChecked(true);
    Choose(window->Option9);
    window->Text1->setText(u"2024/4/30"_qs);
    // 勘定科目 is the target, but "仕訳帳" is a report's name: the journal it is.
    Run(u"仕訳帳"_qs);
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::Journal);
    EXPECT_EQ(Headers(window->table()),
              (QStringList{u"日付"_qs, u"借方"_qs, u"借方金額"_qs, u"貸方"_qs, u"貸方金額"_qs,
                           u"適用"_qs, u"伝票番号"_qs, u"行"_qs, u"注記"_qs}));
    EXPECT_EQ(window->table().rowCount(), 1);  // up to 2024/04/30
    EXPECT_EQ(ctx.currentRequest.periodKind, ReportRequest::UpToDate);
    EXPECT_EQ(ctx.currentRequest.startDate, QDate(1900, 1, 1));
    EXPECT_EQ(ctx.currentRequest.endDate, QDate(2024, 4, 30));
    EXPECT_EQ(ctx.currentRequest.carryForward, 1);
    // lastRequest takes all but the two options.
    EXPECT_EQ(ctx.lastRequest.kind, ReportRequest::Journal);
    EXPECT_EQ(ctx.lastRequest.target, u"仕訳帳"_qs);
    EXPECT_EQ(ctx.lastRequest.outputMode, ReportRequest::Display);
    EXPECT_EQ(ctx.lastRequest.endDate, QDate(2024, 4, 30));
    EXPECT_EQ(ctx.lastRequest.carryForward, 0);

    // The list shows the table: headers, alignments, the wide 適用 column.
    QAbstractItemModel* model = window->ListView1->model();
    ASSERT_EQ(model->columnCount(), 9);
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), u"適用"_qs);
    EXPECT_EQ(model->data(model->index(0, 2)).toString(), u"1,000"_qs);
    EXPECT_TRUE(model->data(model->index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignHCenter);
    EXPECT_EQ(window->ListView1->horizontalHeader()->sectionSize(5), 200);  // 3000 twips
    EXPECT_EQ(window->ListView1->horizontalHeader()->sectionSize(0), 96);

    // Any other text names an account.
    Run(u"現金"_qs);
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::Ledger);
    EXPECT_EQ(Headers(window->table()).value(2), u"適用"_qs);

    // 全勘定科目 typed with 表示 still selected: nothing is computed or shown.
    Run(u"全勘定科目"_qs);
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::AllLedgers);
    EXPECT_EQ(window->table().columnCount(), 0);
    EXPECT_EQ(ctx.lastRequest.target, u"現金"_qs);
}

TEST_F(ReportWindowTest, TheCaptionOfAStatementSurvivesAJournalRun) {
    ShowActive();
    Choose(window->Option2);
    Run(u"損益計算書"_qs);
    const QString caption = window->table().caption();
    EXPECT_NE(caption, u"表示内容"_qs);
    EXPECT_EQ(window->Frame2->title(), caption);
    // A double-click on an entry of the list runs it.
    Choose(window->Option6);
    QListWidget* list = window->Combo4->list();
    const QRect item = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());  // the first click
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(window->table().rowCount(), 2);
    EXPECT_EQ(window->Frame2->title(), caption);
}

TEST_F(ReportWindowTest, BalanceSheetProfitMismatchIsToldWithoutIcon) {
    ctx.book.accounts[0].openingBalance = *Currency::FromUnits(150);
    prompts.expectOk(
        u"エラー：利益額がPLとBS異なりました。期首残高が間違っている可能性があります。"_qs);
    Run(u"貸借対照表"_qs);
    EXPECT_GT(window->table().rowCount(), 0);
}

// The trial balance of a book whose opening balances do not balance: told in
// a box and in the caption, shown, and printed by 印刷 as it stands.
TEST_F(ReportWindowTest, TrialBalanceCheckIsToldAndTheTableShownAndPrinted) {
    ctx.book.accounts[0].openingBalance = *Currency::FromUnits(150);
    prompts.expectOk(TrialBalanceBalancesMismatch(), Icon::Error);
    Run(u"合計残高試算表"_qs);
    EXPECT_TRUE(window->Frame2->title().endsWith(u"※残高の貸借が不一致"_qs));
    EXPECT_EQ(window->ListView1->model()->columnCount(), 6);
    EXPECT_EQ(window->ListView1->model()->headerData(2, Qt::Horizontal).toString(), u"前期繰越"_qs);
    const QString pdf = File(u"試算表.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // The trend of the same book, twelve months, 決算整理 and the year.
    Run(u"月次推移表"_qs);
    EXPECT_EQ(window->ListView1->model()->columnCount(), 16);
    EXPECT_EQ(window->ListView1->model()->headerData(2, Qt::Horizontal).toString(), u"1月"_qs);
}

// The consumption-tax summary classes the rows by the categories the book's
// companion gave (here 売上's default), read anew for every run.
TEST_F(ReportWindowTest, TaxSummaryShowsTheCategoriesOfTheOpenBook) {
    const auto rowWith = [this](const QString& category) {
        QAbstractItemModel* model = window->ListView1->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 1).data().toString() == category) {
                QStringList cells;
                for (int c = 0; c < model->columnCount(); ++c) {
                    cells.append(model->index(r, c).data().toString());
                }
                return cells.join(u'|');
            }
        }
        return QString();
    };
    SetAccountTaxCategory(ctx.book, ctx.tax, u"売上"_qs, TaxCategoryId::Sales8);
    Run(u"消費税集計表"_qs);
    // 1,500 × 6.24/108 = 86 (cut), × 1.76/108 = 24 (cut); 税抜 1,390.
    EXPECT_EQ(rowWith(TaxCategoryName(TaxCategoryId::Sales8)),
              u"売上|課税売上8%（軽減）|2|1,500|1,390|86|24"_qs);
    SetAccountTaxCategory(ctx.book, ctx.tax, u"売上"_qs, TaxCategoryId::Sales10);
    Run(u"消費税集計表"_qs);
    EXPECT_TRUE(rowWith(TaxCategoryName(TaxCategoryId::Sales8)).isEmpty());
    EXPECT_TRUE(rowWith(TaxCategoryName(TaxCategoryId::Sales10)).startsWith(u"売上|"_qs));
    // No workbook: refused before the office starts or a file is asked for.
    const QString refusal =
        u"「消費税集計表」はExcelに出力できません。表示して印刷するか、PDFに印刷してください。"_qs;
    prompts.expectOk(refusal, Icon::Error);
    window->Command3->click();
    prompts.expectOk(refusal, Icon::Error);
    Choose(window->Option5);
    Run(u"消費税集計表"_qs);
    EXPECT_TRUE(apps.empty());
}

// The return's lines on screen for the fiscal year of the book, by the book's
// method: a shop's year (2024/04–2025/03) whose figures are worked by hand, the
// same as torivo-report tax --return gives for that book. A method the period
// or business does not allow is refused with the reason; the lines print.
TEST_F(ReportWindowTest, TaxReturnShowsTheNumberedLinesOfTheFiscalYear) {
    ctx.book.company.closingPeriod = u"3月"_qs;
    ctx.book.accounts = test_support::BookBuilder()
                            .account(u"現金"_qs, u"資産"_qs, u"流動資産"_qs, {}, 0, u"111"_qs)
                            .account(u"仕入高"_qs, u"費用"_qs, u"売上原価"_qs, {}, 0, u"711"_qs)
                            .account(u"売上高"_qs, u"収益"_qs, u"売上高"_qs, {}, 0, u"811"_qs)
                            .account(u"雑収入"_qs, u"収益"_qs, u"営業外収益"_qs, {}, 0, u"831"_qs)
                            .book.accounts;
    ctx.book.journal = {
        Entry(u"2024/04/10"_qs, u"現金"_qs, u"110,000"_qs, u"売上高"_qs, u"売上"_qs),
        Entry(u"2024/05/10"_qs, u"仕入高"_qs, u"55,000"_qs, u"現金"_qs, u"仕入"_qs),
        Entry(u"2024/06/10"_qs, u"現金"_qs, u"10,800"_qs, u"雑収入"_qs, u"軽減"_qs),
    };
    SetAccountTaxCategory(ctx.book, ctx.tax, u"雑収入"_qs, TaxCategoryId::Sales8);
    const auto amountOf = [this](const QString& number) {
        QAbstractItemModel* model = window->ListView1->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            if (model->index(r, 0).data().toString() == number) {
                return model->index(r, 2).data().toString();
            }
        }
        return QString();
    };
    Choose(window->Option8);  // すべて: the fiscal year of the last entry
    Run(u"消費税申告書の計算"_qs);
    ASSERT_EQ(window->ListView1->model()->columnCount(), 3);
    EXPECT_EQ(window->ListView1->model()->headerData(0, Qt::Horizontal).toString(), u"番号"_qs);
    EXPECT_EQ(window->ListView1->model()->index(0, 2).data().toString(),
              TaxMethodName(TaxMethod::Standard));
    EXPECT_NE(window->table().caption().indexOf(u"2024/04/01"_qs), -1)
        << window->table().caption().toStdString();
    EXPECT_NE(window->table().caption().indexOf(u"2025/03/31"_qs), -1);
    // ① 100,000 + 10,000; ② 7,800 + 624 = 8,424; ④ 55,000 × 7.8/110 = 3,900;
    // ⑨ 4,524 cut to 4,500; ⑳ 4,500 × 22/78 = 1,269 cut to 1,200; ㉖ 5,700; with
    // 中間納付 of 1,000 and 300: ⑪ 3,500, ㉒ 900, ㉖ 4,400.
    struct Line {
        const char16_t* number;
        const char16_t* amount;
    };
    for (const Line& line : {Line{u"①", u"110,000"}, Line{u"②", u"8,424"}, Line{u"④", u"3,900"},
                             Line{u"⑨", u"4,500"}, Line{u"⑳", u"1,200"}, Line{u"㉖", u"5,700"}}) {
        EXPECT_EQ(amountOf(QString::fromUtf16(line.number)), QString::fromUtf16(line.amount))
            << QString::fromUtf16(line.number).toStdString();
    }
    ctx.tax.interimNational = *Currency::FromUnits(1000);
    ctx.tax.interimLocal = *Currency::FromUnits(300);
    Run(u"消費税申告書の計算"_qs);
    for (const Line& line : {Line{u"⑩", u"1,000"}, Line{u"⑪", u"3,500"}, Line{u"㉑", u"300"},
                             Line{u"㉒", u"900"}, Line{u"㉖", u"4,400"}}) {
        EXPECT_EQ(amountOf(QString::fromUtf16(line.number)), QString::fromUtf16(line.amount))
            << QString::fromUtf16(line.number).toStdString();
    }
    const QString pdf = File(u"申告書.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    EXPECT_GT(QFileInfo(pdf).size(), 0);

    // 3割特例 is for individuals only: refused, and nothing shown.
    ctx.tax.method = TaxMethod::ThreeTenths;
    prompts.expectOk(u"帳票を作成できませんでした。\r\n3割特例は、個人事業者だけが使えます。"_qs,
                     Icon::Error);
    Run(u"消費税申告書の計算"_qs);
    EXPECT_TRUE(amountOf(u"⑨"_qs).isEmpty());
}

TEST_F(ReportWindowTest, AllAccountsAsksBeforePrintingAndNeverBecomesTheLastRequest) {
    Choose(window->Option6);
    Run(u"仕訳帳"_qs);
    const ReportRequest journal = ctx.lastRequest;

    Choose(window->Option10);
    window->Option11->setChecked(true);
    const QString question = u"大量に上を印刷しますが実行しますか？"_qs;
    prompts.expectMessage(question, Icon::Information, Buttons::YesNo, Answer::Yes, Answer::No);
    window->Command2->click();
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::Journal);  // stopped before anything
    EXPECT_EQ(window->table().rowCount(), 2);

    // Yes: every ledger printed as one document; with no printer, into a PDF.
    const QString pdf = File(u"全勘定科目.pdf"_qs);
    prompts.expectMessage(question, Icon::Information, Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectSaveFile(pdf);
    window->Command2->click();
    EXPECT_EQ(ctx.currentRequest.kind, ReportRequest::AllLedgers);
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"全勘定科目.pdf"_qs);
    EXPECT_EQ(window->table().rowCount(), 0);
    EXPECT_EQ(ctx.lastRequest.kind, journal.kind);
    EXPECT_EQ(ctx.lastRequest.target, journal.target);

    // Excel印刷 asks too; Excel保存 does not.
    window->Option4->setChecked(true);
    prompts.expectMessage(question, Icon::Information, Buttons::YesNo, Answer::Yes, Answer::No);
    window->Command2->click();
    EXPECT_TRUE(apps.empty());

    // The re-output buttons act on the report that was run, the 全勘定科目
    // one: Excel保存 proposes its name, 印刷 asks before printing every ledger.
    prompts.expectSaveFile(std::nullopt);
    window->Command3->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"全勘定科目"_qs);
    prompts.expectMessage(question, Icon::Information, Buttons::YesNo, Answer::Yes, Answer::No);
    window->Command6->click();
    EXPECT_EQ(window->table().columnCount(), 0);
}

// Excel保存 of every ledger, with `during` run before the spreadsheet does
// `operation` for the first time (the user acting while the run goes on).
class LongRunTest : public ReportWindowTest {
  protected:
    void SaveAllLedgers(const char* operation, std::function<void()> during) {
        window->spreadsheetApp = [this, operation, during] {
            auto app = std::make_unique<MemorySpreadsheetApp>();
            MemorySpreadsheetApp* raw = app.get();
            app->setHook([this, raw, operation, during, done = false](const QString& op) mutable {
                operations << op;
                if (raw->workbook() != nullptr) {
                    saved = raw->workbook()->savedPaths();
                }
                if (!done && op == QString::fromLatin1(operation)) {
                    done = true;
                    during();
                }
            });
            apps.push_back(app.get());
            return std::unique_ptr<SpreadsheetApp>(std::move(app));
        };
        window->Option5->setChecked(true);
        prompts.expectSaveFile(File(u"all.xls"_qs));
        Run(u"全勘定科目"_qs);
    }
    Form16& progress() { return window->progressWindow(); }
    QStringList operations;      // what the spreadsheet was asked to do, in order
    std::vector<QString> saved;  // the workbook's saved paths at the last of them
};

TEST_F(LongRunTest, ClicksAndKeysMadeDuringARunAreDroppedNotReplayed) {
    ShowActive();
    int runs = 0;
    SaveAllLedgers("copySheetAfter", [&] {
        ++runs;
        // 実行 clicked and Enter pressed in the report window, the progress
        // window's OK clicked: none may start, close or repeat anything.
        QTest::mouseClick(window->Command2, Qt::LeftButton);
        QTest::keyClick(window, Qt::Key_Return);
        progress().Command1->setEnabled(true);  // even an enabled OK
        QTest::mouseClick(progress().Command1, Qt::LeftButton);
        EXPECT_TRUE(progress().isVisible());
    });
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(apps.size(), 1u);  // no second run started
    EXPECT_EQ(operations.count(u"openTemplate"_qs), 1);
    EXPECT_EQ(operations.count(u"saveAs"_qs), 1);
    EXPECT_TRUE(progress().isVisible());
    EXPECT_EQ(progress().Label1->text(), u"処理が完了しました。"_qs);
    // After the run the window takes input again.
    QTest::mouseClick(progress().Command1, Qt::LeftButton);
    EXPECT_FALSE(progress().isVisible());
}

TEST_F(LongRunTest, StopAtTheSecondAccountSavesNoWorkbook) {
    SaveAllLedgers("setName", [&] {
        ASSERT_TRUE(progress().Command2->isVisible());
        QTest::mouseClick(progress().Command2, Qt::LeftButton);
    });
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(operations.count(u"setName"_qs), 1);  // stopped at the second account
    EXPECT_FALSE(operations.contains(u"saveAs"_qs));
    EXPECT_TRUE(prompts.allConsumed());  // no error box for the user's own stop
    EXPECT_EQ(progress().Label1->text(), u"中止しました。"_qs);
    EXPECT_TRUE(progress().Command1->isEnabled());
    EXPECT_FALSE(progress().Command2->isVisible());
    EXPECT_EQ(window->table().rowCount(), 0);

    // The window, reused, says it is working while the next run works.
    SaveAllLedgers("openTemplate", [&] {
        EXPECT_EQ(progress().Label1->text(), u"処理中につきしばらくお待ちください。"_qs);
    });
    EXPECT_EQ(progress().Label1->text(), u"処理が完了しました。"_qs);
}

TEST_F(LongRunTest, StopWhilePrintingEveryLedgerLeavesNoPdf) {
    window->Option11->setChecked(true);
    window->Combo4->setText(u"全勘定科目"_qs);
    const QString pdf = File(u"all.pdf"_qs);
    prompts
        .expectMessage(u"大量に上を印刷しますが実行しますか？"_qs, Icon::Information,
                       Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectSaveFile(pdf)
        .whileShown([&] {
            // The list shows the ledger being printed while the question waits.
            EXPECT_GT(window->ListView1->model()->rowCount(), 0);
            QTest::mouseClick(progress().Command2, Qt::LeftButton);
        });
    window->Command2->click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(progress().Label1->text(), u"中止しました。"_qs);
    EXPECT_EQ(Detail(progress()), u"印刷はしていません。"_qs);
    EXPECT_TRUE(progress().Command1->isEnabled());

    // Cancelling the file question stops the run too, and says so.
    prompts
        .expectMessage(u"大量に上を印刷しますが実行しますか？"_qs, Icon::Information,
                       Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectSaveFile(std::nullopt);
    window->Command2->click();
    EXPECT_EQ(progress().Label1->text(), u"中止しました。"_qs);
    EXPECT_TRUE(progress().Command1->isEnabled());
}

// A click that waits among the window's input while the run is busy (the
// office saving), as the window system delivers it.
void PostClick(QPushButton* button) {
    const QPoint at = button->rect().center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QCoreApplication::postEvent(
            button,
            new QMouseEvent(type, QPointF(at), QPointF(button->mapToGlobal(at)), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
    }
}

// 中止 pressed while the office saves, after the last progress step: the
// workbook is kept back, not put in place, and the window says so.
TEST_F(LongRunTest, StopDuringTheSaveKeepsTheWorkbookBack) {
    SaveAllLedgers("saveAs", [&] { PostClick(progress().Command2); });
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_TRUE(operations.contains(u"saveAs"_qs));
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(prompts.allConsumed());  // no error box for the user's own stop
    EXPECT_EQ(progress().Label1->text(), u"中止しました。"_qs);
    EXPECT_EQ(Detail(progress()), u"ワークブックは保存も印刷もしていません。"_qs);
    EXPECT_TRUE(progress().Command1->isEnabled());
}

// An in-memory spreadsheet application that acts when the output ends it,
// after everything was handed over.
class EndWatchingApp : public SpreadsheetApp {
  public:
    explicit EndWatchingApp(std::function<void(MemorySpreadsheetApp&)> atEnd)
        : atEnd_(std::move(atEnd)) {}
    void setDisplayAlerts(bool on) override { app_.setDisplayAlerts(on); }
    void setVisible(bool on) override { app_.setVisible(on); }
    void setPrintTarget(const SpreadsheetPrintTarget& t) override { app_.setPrintTarget(t); }
    Workbook& openTemplate(const QString& path) override { return app_.openTemplate(path); }
    void quit() override {
        if (atEnd_) {
            std::exchange(atEnd_, nullptr)(app_);
        }
        app_.quit();
    }

  private:
    MemorySpreadsheetApp app_;
    std::function<void(MemorySpreadsheetApp&)> atEnd_;
};

// Once the workbook is handed over, 中止 is no longer offered: a press then
// changes nothing, and the window says the file was saved.
TEST_F(LongRunTest, AfterTheHandOverStopIsWithdrawnAndTheWindowSaysItSaved) {
    bool offered = true;
    std::vector<QString> savedPaths;
    window->spreadsheetApp = [&] {
        return std::make_unique<EndWatchingApp>([&](MemorySpreadsheetApp& app) {
            savedPaths = app.workbook()->savedPaths();
            offered = progress().Command2->isEnabled();
            PostClick(progress().Command2);
            QTest::keyClick(progress().Command2, Qt::Key_Escape);
        });
    };
    window->Option5->setChecked(true);
    prompts.expectSaveFile(File(u"all.xls"_qs));
    Run(u"全勘定科目"_qs);
    EXPECT_FALSE(offered);
    EXPECT_EQ(savedPaths, std::vector<QString>{File(u"all.xls"_qs)});
    EXPECT_EQ(progress().Label1->text(), u"処理が完了しました。"_qs);
    EXPECT_EQ(Detail(progress()), u"ファイルの保存完了しました。"_qs);
}

// 中止 has the focus during a run, so Tab stays on it and Esc presses it.
TEST_F(LongRunTest, EscapePressesStop) {
    SaveAllLedgers("setName", [&] {
        EXPECT_EQ(progress().focusWidget(), progress().Command2);
        EXPECT_TRUE(progress().Command2->focusPolicy() & Qt::TabFocus);
        QTest::keyClick(progress().Command2, Qt::Key_Escape);
    });
    EXPECT_FALSE(operations.contains(u"saveAs"_qs));
    EXPECT_EQ(progress().Label1->text(), u"中止しました。"_qs);
}

// An output of one report that reports no progress leaves a progress window
// still open from an earlier run as it was.
TEST_F(LongRunTest, ASingleReportLeavesAnOpenProgressWindowAlone) {
    SaveAllLedgers("setName", [&] { QTest::mouseClick(progress().Command2, Qt::LeftButton); });
    ASSERT_TRUE(progress().isVisible());
    const QString state = progress().Label1->text();
    const QString detail = Detail(progress());
    window->Option3->setEnabled(true);
    window->Option3->setChecked(true);
    Run(u"仕訳帳"_qs);
    EXPECT_EQ(window->table().rowCount(), 2);
    const QString pdf = File(u"journal.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    EXPECT_EQ(progress().Label1->text(), state);
    EXPECT_EQ(Detail(progress()), detail);
}

TEST_F(ReportWindowTest, ExcelSaveAsksForTheFileAndSavesThroughTheSpreadsheet) {
    window->Option5->setChecked(true);
    prompts.expectSaveFile(std::nullopt);
    Run(u"売上"_qs);
    ASSERT_EQ(prompts.fileRequests().size(), 1u);
    EXPECT_EQ(prompts.fileRequests()[0].filter,
              u"Excelファイル(*.xls)|*.xls|すべてのファイル(*.*)|*.*"_qs);
    EXPECT_EQ(prompts.fileRequests()[0].initialName, u"売上"_qs);
    EXPECT_TRUE(prompts.fileRequests()[0].confirmOverwrite);
    // The application was made to find the office before the file was asked
    // for, and dropped with the cancel: nothing ran.
    ASSERT_EQ(apps.size(), 1u);
    apps.clear();
    EXPECT_EQ(window->table().columnCount(), 0);

    const QString path = File(u"売上.xls"_qs);
    prompts.expectSaveFile(path);
    Run(u"売上"_qs);
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(ctx.currentRequest.outputMode, ReportRequest::SpreadsheetSave);
    EXPECT_EQ(ctx.lastRequest.target, u"売上"_qs);
    EXPECT_EQ(window->progressWindow().Label1->text(), u"処理が完了しました。"_qs);
    EXPECT_EQ(window->progressWindow().Label2->text(), u"ファイルの保存完了しました。"_qs);
    EXPECT_GT(window->table().rowCount(), 0);  // the ledger stays in the list
}

TEST_F(ReportWindowTest, ButtonsUnderTheListRepeatTheLatestReport) {
    Choose(window->Option6);
    Run(u"仕訳帳"_qs);

    // 印刷 prints what the list shows, by the last request's kind.
    const QString pdf = File(u"journal.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(prompts.fileRequests().back().filter, u"PDFファイル(*.pdf)|*.pdf"_qs);
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"仕訳帳.pdf"_qs);

    // Excel印刷 recomputes and prints through the spreadsheet: no printer, so a PDF.
    const QString sheetPdf = File(u"sheet.pdf"_qs);
    prompts.expectSaveFile(sheetPdf);
    window->Command4->click();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(window->table().rowCount(), 2);
    EXPECT_EQ(Detail(window->progressWindow()), Saved(sheetPdf));

    // A spreadsheet application that cannot be had: a clear message, OK usable.
    window->spreadsheetApp = [] { return std::unique_ptr<SpreadsheetApp>(); };
    prompts.expectSaveFile(File(u"out.xls"_qs))
        .expectOk(
            u"表計算ファイルの出力を中止しました。\r\n表計算ソフトを起動できませんでした。"_qs,
            Icon::Error);
    window->Command3->click();
    EXPECT_TRUE(window->progressWindow().Command1->isEnabled());
    EXPECT_EQ(window->table().rowCount(), 2);  // computed before the spreadsheet failed

    // Printer set-up: a confirmed choice prints in monochrome from then on.
    prompts.expectPrinterSetup(true);
    window->Command5->click();
    EXPECT_EQ(printer.colorMode(), QPrinter::GrayScale);

    // A ledger's 印刷 takes the account of the ledger shown, not what the list
    // box holds now.
    Run(u"現金"_qs);
    window->Combo4->setText(u"不明"_qs);
    prompts.expectSaveFile(File(u"cash.pdf"_qs))
        .expectOk(Saved(File(u"cash.pdf"_qs)), Icon::Information);
    window->Command6->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"現金.pdf"_qs);
    EXPECT_TRUE(QFile::exists(File(u"cash.pdf"_qs)));
}

std::vector<std::string> TableRows(const ReportTable& table) {
    std::vector<std::string> out;
    for (int i = 0; i < table.rowCount(); ++i) {
        out.push_back(table.row(i).join(u'|').toStdString());
    }
    return out;
}

// The ledger rows as the workbook holds them from row 6 on: month and day
// numbers, texts, amounts as numbers.
std::vector<std::string> SheetRows(const MemorySheet& sheet) {
    std::vector<std::string> out;
    for (int r = 6; r <= sheet.lastUsedRow(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 7; ++c) {
            const CellValue v = sheet.value(r, c);
            cells << (v.kind == CellValue::Kind::Number ? QString::number(v.number, 'f', 0)
                                                        : v.text);
        }
        out.push_back(cells.join(u'|').toStdString());
    }
    return out;
}

QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// 印刷, Excel保存 and Excel印刷 output the report the list shows (its account,
// period and options), whatever the controls hold by then; screen, print and
// workbook show the same rows of a 現金 account that runs overdrawn.
TEST_F(ReportWindowTest, ReOutputIsOfTheReportOnScreen) {
    ctx.book.journal.insert(
        ctx.book.journal.begin() + 1,
        Entry(u"2024/04/15"_qs, u"売上"_qs, u"2,000"_qs, u"現金"_qs, u"返金"_qs));
    window->Check1->setChecked(true);
    Run(u"現金"_qs);
    const std::vector<std::string> shown = TableRows(window->table());
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "||期首繰越|100||100",
                         "2024/04/01|売上|売上計上|1,000||1,100",
                         "2024/04/15|売上|返金||2,000|-900",
                         "2024/04/30||次月繰越|900||",
                         "|||2,000|2,000|",
                         "2024/05/01||前月繰越||900|-900",
                         "2024/05/10|売上|追加|500||-400",
                         "||次期繰越|400||",
                         "|||900|900|",
                     }));

    // The controls now ask for another account, period and options.
    window->Combo4->setText(u"資本金"_qs);
    Choose(window->Option9);
    window->Text1->setText(u"2024/04/30"_qs);
    window->Check1->setChecked(false);

    const QString pdf = File(u"printed.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"現金.pdf"_qs);
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(u"101"_qs)) << printed.toStdString();  // 現金's code
    EXPECT_FALSE(printed.contains(u"301"_qs));                          // not 資本金's
    for (const char16_t* amount : {u"2,000", u"-900", u"1,100", u"-400"}) {
        EXPECT_TRUE(printed.contains(QString::fromUtf16(amount))) << printed.toStdString();
    }

    std::vector<MemorySheet> written;
    QStringList jobNames;
    window->spreadsheetApp = [&written, &jobNames] {
        auto app = std::make_unique<MemorySpreadsheetApp>();
        MemorySpreadsheetApp* raw = app.get();
        app->setHook([raw, &written, &jobNames](const QString& operation) {
            if (operation == u"saveAs"_qs || operation == u"printSheets"_qs) {
                written.push_back(raw->workbook()->sheetData(2));
            }
            if (operation == u"printSheets"_qs) {
                jobNames.append(raw->printTarget().jobName);
            }
        });
        return std::unique_ptr<SpreadsheetApp>(std::move(app));
    };
    prompts.expectSaveFile(File(u"cash.xls"_qs));
    window->Command3->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"現金"_qs);
    prompts.expectSaveFile(File(u"sheet.pdf"_qs));
    window->Command4->click();
    EXPECT_EQ(jobNames, QStringList{u"総勘定元帳 現金"_qs});  // the job says what it is
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(TableRows(window->table()), shown);
    const std::vector<std::string> sheetRows = {
        "|||期首繰越|100||100",
        "4|1|売上|売上計上|1000||1100",
        "4|15|売上|返金||2000|-900",
        "4|30||次月繰越|900||",
        "||||2000|2000|",
        "5|1||前月繰越||900|-900",
        "5|10|売上|追加|500||-400",
        "|||次期繰越|400||",
        "||||900|900|",
    };
    for (const MemorySheet& sheet : written) {
        EXPECT_EQ(sheet.value(4, 5), CellValue::Text(u"現金"_qs));
        EXPECT_EQ(sheet.value(4, 4), CellValue::Text(u"101"_qs));
        EXPECT_EQ(SheetRows(sheet), sheetRows);
    }

    // A window opened anew outputs the report of the one before.
    delete window;
    window = new Form12(ctx);
    window->printerNames = QStringList();
    prompts.expectSaveFile(File(u"again.pdf"_qs))
        .expectOk(Saved(File(u"again.pdf"_qs)), Icon::Information);
    window->Command6->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"現金.pdf"_qs);
    EXPECT_EQ(TableRows(window->table()), shown);
}

int PdfPages(const QString& pdf) {
    QProcess p;
    p.start(u"pdfinfo"_qs, {pdf});
    p.waitForFinished();
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    for (const QString& line : info.split(u'\n')) {
        if (line.startsWith(u"Pages:"_qs)) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

// The ledger's account renamed in the account list after the ledger was shown:
// the outputs under the list follow the account, under its new name; an
// account that is gone is refused with its name, and nothing is written.
TEST_F(ReportWindowTest, ReOutputFollowsARenamedAccountOrRefusesAGoneOne) {
    Run(u"現金"_qs);
    const std::vector<std::string> shown = TableRows(window->table());
    ctx.book.accounts[0].name = u"小口現金"_qs;
    ctx.book.journal.renameAccount(u"現金"_qs, u"小口現金"_qs);

    std::vector<MemorySheet> written;
    window->spreadsheetApp = [&written] {
        auto app = std::make_unique<MemorySpreadsheetApp>();
        MemorySpreadsheetApp* raw = app.get();
        app->setHook([raw, &written](const QString& operation) {
            if (operation == u"saveAs"_qs) {
                written.push_back(raw->workbook()->sheetData(2));
            }
        });
        return std::unique_ptr<SpreadsheetApp>(std::move(app));
    };
    prompts.expectSaveFile(File(u"cash.xls"_qs));
    window->Command3->click();
    EXPECT_EQ(prompts.fileRequests().back().initialName, u"小口現金"_qs);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].value(4, 5), CellValue::Text(u"小口現金"_qs));
    EXPECT_EQ(written[0].value(4, 4), CellValue::Text(u"101"_qs));
    EXPECT_EQ(TableRows(window->table()), shown);  // the same ledger, recomputed
    EXPECT_EQ(Detail(window->progressWindow()), u"ファイルの保存完了しました。"_qs);
    EXPECT_EQ(ctx.lastRequest.target, u"小口現金"_qs);  // for a window opened anew

    // Gone: deleted (its code with it). No output names the old account.
    ctx.book.accounts.erase(ctx.book.accounts.begin());
    const QString refusal =
        u"表示中の総勘定元帳の勘定科目「小口現金」（コード101）が見つかりません。"
        u"勘定科目設定で名前かコードが変わったか、削除されました。実行し直してください。"_qs;
    for (QPushButton* button : {window->Command3, window->Command4, window->Command6}) {
        prompts.expectOk(refusal, Icon::Error);
        button->click();
    }
    EXPECT_EQ(written.size(), 1u);
}

// After the journal changed, the list is marked out of date and 印刷 prints
// the report the book gives now, not the rows still on screen.
TEST_F(ReportWindowTest, AListTheBookHasOutdatedIsMarkedAndRecomputedBeforePrinting) {
    ShowActive();
    Run(u"現金"_qs);
    const QString caption = window->Frame2->title();
    EXPECT_EQ(TableRows(window->table()).back(), "2024/05/10|売上|追加|500||1,600");
    ctx.book.insertEntry(
        Entry(u"2024/05/20"_qs, u"現金"_qs, u"7,000"_qs, u"売上"_qs, u"後から"_qs));

    // Coming back to the window shows that the list is old.
    window->activateWindow();
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    EXPECT_EQ(window->Frame2->title(), caption + u"（帳簿が変更されたため古い内容です）"_qs);

    const QString pdf = File(u"now.pdf"_qs);
    prompts.expectSaveFile(pdf).expectOk(Saved(pdf), Icon::Information);
    window->Command6->click();
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains(u"後から"_qs)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(u"8,600"_qs)) << printed.toStdString();
    const std::vector<std::string> rows = TableRows(window->table());
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("後から") != std::string::npos;
    }));
    EXPECT_EQ(window->Frame2->title(), caption);  // up to date again
}

// A page range chosen in the printer set-up is for the next job only.
TEST_F(ReportWindowTest, APageRangeAppliesToOneJobOnly) {
    for (int day = 1; day <= 28; ++day) {
        for (int i = 0; i < 3; ++i) {
            ctx.book.insertEntry(
                Entry(QStringLiteral("2024/06/%1").arg(day, 2, 10, QLatin1Char('0')), u"現金"_qs,
                      u"10"_qs, u"売上"_qs, u"日々の売上"_qs));
        }
    }
    Run(u"現金"_qs);
    const QString first = File(u"first.pdf"_qs);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(first);
    QPageRanges ranges;
    ranges.addPage(2);
    printer.setPageRanges(ranges);
    window->printerNames = QStringList{u"事務所"_qs};
    prompts.expectOk(Saved(first), Icon::Information);
    window->Command6->click();
    EXPECT_EQ(PdfPages(first), 1);
    EXPECT_TRUE(printer.pageRanges().isEmpty());

    const QString second = File(u"second.pdf"_qs);
    printer.setOutputFileName(second);
    prompts.expectOk(Saved(second), Icon::Information);
    window->Command6->click();
    EXPECT_GE(PdfPages(second), 2);
}

// Every ledger of a book with nothing in it: nothing to print, said so.
TEST_F(ReportWindowTest, NothingToPrintIsSaid) {
    ctx.book.journal.clear();
    for (Account& account : ctx.book.accounts) {
        account.openingBalance = Currency();
    }
    window->Option11->setChecked(true);
    prompts
        .expectMessage(u"大量に上を印刷しますが実行しますか？"_qs, Icon::Information,
                       Buttons::YesNo, Answer::Yes, Answer::Yes)
        .expectOk(u"印刷する内容がないため、印刷しませんでした。"_qs);
    Run(u"全勘定科目"_qs);
    EXPECT_TRUE(prompts.fileRequests().empty());  // no file asked for nothing
}

TEST_F(ReportWindowTest, AnUnreadableBookIsToldAndTheRowsSoFarStay) {
    ctx.book.journal.push_back(
        Entry(u"2024/06/31"_qs, u"現金"_qs, u"1"_qs, u"売上"_qs, u"壊れた行"_qs));
    prompts.expectOk(
        u"帳票を作成できませんでした。\r\n仕訳帳の3行目の日付「2024/06/31」が読み取れません。"_qs,
        Icon::Error);
    Run(u"仕訳帳"_qs);
    EXPECT_EQ(window->table().rowCount(), 2);
    EXPECT_EQ(window->ListView1->model()->rowCount(), 2);
}

TEST_F(ReportWindowTest, EscapeClosesAndTheRequestsRemain) {
    ShowActive();
    Run(u"仕訳帳"_qs);
    QPointer<Form12> guard(window);
    QTest::keyClick(window, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    window = nullptr;
    EXPECT_EQ(ctx.lastRequest.target, u"仕訳帳"_qs);
}

class ReportWindowFromMainWindow : public MainWindowTest {};

TEST_F(ReportWindowFromMainWindow, OpensOneModelessWindow) {
    ShowActive();
    form.hyoujiAction->trigger();
    auto windows = form.findChildren<Form12*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_FALSE(windows[0]->isModal());
    form.hyoujiAction->trigger();
    EXPECT_EQ(form.findChildren<Form12*>().size(), 1);

    // Closed, it is gone; the next command opens a new one.
    windows[0]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.findChildren<Form12*>().isEmpty());
    form.OnToolbarButton(u"表示・印刷・保存"_qs);
    EXPECT_EQ(form.findChildren<Form12*>().size(), 1);
}

}  // namespace

// Without the office, Excel印刷 says so before it asks for a file: the
// question would be for nothing. Excel保存 asks for an .xlsx, which is
// written without the office.
TEST_F(ReportWindowTest, WithoutTheOfficePrintingSaysSoAndSavingWritesAnXlsx) {
    ShowActive();
    Run(u"現金"_qs);
    window->spreadsheetApp = []() -> std::unique_ptr<SpreadsheetApp> {
        throw SpreadsheetError(OfficeMissingMessage());
    };
    ScopedEnvironment noOffice("TORIVO_OFFICE_PROGRAM", "/nonexistent/office");
    const size_t asked = prompts.fileRequests().size();
    prompts.expectOk(SpreadsheetFailureMessage(OfficeMissingMessage()), Icon::Error);
    window->Command4->click();
    EXPECT_TRUE(prompts.allConsumed());
    window->Option4->setChecked(true);
    prompts.expectOk(SpreadsheetFailureMessage(OfficeMissingMessage()), Icon::Error);
    window->Command2->click();
    EXPECT_EQ(prompts.fileRequests().size(), asked) << "a file was asked for";

    // The ledger's flat template beside its .xls: all an .xlsx needs.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TORIVO_FLAT_TEMPLATE_DIR "/trvoprintfile.fods"),
                            File(u"trvoprintfile.fods"_qs)));
    const QString path = File(u"現金.xlsx"_qs);
    prompts.expectSaveFile(path);
    window->Command3->click();
    ASSERT_EQ(prompts.fileRequests().size(), asked + 1);
    EXPECT_EQ(prompts.fileRequests().back().filter, u"Excelブック(*.xlsx)|*.xlsx"_qs);
    EXPECT_EQ(window->progressWindow().Label1->text(), u"処理が完了しました。"_qs);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.read(4), QByteArray("PK\x03\x04"));
}

// The 仕訳帳 on screen: a voucher of the open book as its lines as entered,
// under its 伝票番号; once a row of it is changed on its own, its rows with
// the note.
TEST_F(ReportWindowTest, TheJournalShowsAVoucherAsEnteredAndItsRowsOnceTheyDiffer) {
    VoucherRegistry& registry = ctx.vouchers.registry;
    for (qsizetype i = 0; i < qsizetype(ctx.book.journal.size()); ++i) {
        ctx.book.journal.setVoucher(i, registry.addRow(registry.takeNumber()));
    }
    const Voucher voucher{u"2024/04/20"_qs,
                          {{u"現金"_qs, u"800"_qs, u"売上"_qs, u"1,000"_qs, u"A社 入金"_qs},
                           {u"資本金"_qs, u"200"_qs, QString(), QString(), u"振替"_qs}}};
    const VoucherCheck check = ValidateVoucher(ctx.book, voucher);
    ASSERT_TRUE(check.ok) << check.messages.toStdString();
    const VoucherPosting posted =
        PostVoucher(ctx.book, registry, 0, voucher, check, DirectEdits(ctx.book));
    const auto shown = [&] {
        QStringList rows;
        QAbstractItemModel* model = window->ListView1->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < model->columnCount(); ++c) {
                cells << model->data(model->index(r, c)).toString();
            }
            rows << cells.join(u'|');
        }
        return rows;
    };
    Run(u"仕訳帳"_qs);
    EXPECT_EQ(shown(), (QStringList{u"2024/04/01|現金|1,000|売上|1,000|売上計上|1||"_qs,
                                    u"2024/04/20|現金|800|売上|1,000|A社 入金|3|1|"_qs,
                                    u"2024/04/20|資本金|200|||振替|3|2|"_qs,
                                    u"2024/05/10|現金|500|売上|500|追加|2||"_qs}));

    ctx.book.journal.edit(posted.firstRow + 1,
                          [](JournalEntry& e) { e.debitAmount = e.creditAmount = u"250"_qs; });
    Run(u"仕訳帳"_qs);
    const QString note = UnmatchedVoucherListingNote();
    EXPECT_EQ(shown(), (QStringList{u"2024/04/01|現金|1,000|売上|1,000|売上計上|1||"_qs,
                                    u"2024/04/20|現金|800|売上|800|A社 入金|3||"_qs + note,
                                    u"2024/04/20|資本金|250|売上|250|振替|3||"_qs + note,
                                    u"2024/05/10|現金|500|売上|500|追加|2||"_qs}));
}

// 決算整理仕訳を除く: the statements without the marked entry, said in the
// frame's caption; the trend shows it in its own column whatever the box says.
TEST_F(ReportWindowTest, StatementsWithoutTheClosingEntriesSayItAndTheTrendShowsThemApart) {
    ctx.book.journal.setClosing(1, true);
    const auto figureOf = [this](const QString& account, int column) {
        const QAbstractItemModel* m = window->ListView1->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->data(m->index(r, 1)).toString() == account) {
                return m->data(m->index(r, column)).toString();
            }
        }
        return QStringLiteral("(none)");
    };
    const QString note = u"※決算整理仕訳を除く"_qs;
    struct Case {
        bool without;
        const char16_t* sales;
    };
    for (const Case c : {Case{true, u"1,000"}, Case{false, u"1,500"}}) {
        SCOPED_TRACE(c.without);
        window->Check3->setChecked(c.without);
        Run(u"損益計算書"_qs);
        EXPECT_EQ(figureOf(u"売上"_qs, 2), QString::fromUtf16(c.sales));
        EXPECT_EQ(window->Frame2->title().endsWith(note), c.without)
            << window->Frame2->title().toStdString();
    }
    window->Check3->setChecked(true);
    Run(u"月次推移表"_qs);
    EXPECT_EQ(figureOf(u"売上"_qs, MonthlyTrendLayout::kClosingColumn), u"500"_qs);
    EXPECT_EQ(figureOf(u"売上"_qs, MonthlyTrendLayout::kTotalColumn), u"1,500"_qs);
    EXPECT_FALSE(window->Frame2->title().contains(note));
}
