// 明細の取込 over the main window: a statement's columns said once and kept,
// its lines checked and changed, 取込 as one step that 元に戻す takes back,
// キャンセル writing nothing, and the rules made and edited.
#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextStream>

#include "accounts/tax_categories.h"
#include "book/book_file.h"
#include "book/cp932.h"
#include "cli/report_cli.h"
#include "companion/import_profiles.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/journal/import_preview_model.h"
#include "gui/journal/import_rule_window.h"
#include "gui/journal/import_window.h"
#include "gui/widgets/journal_model.h"

namespace {

// A bank's statement in code page 932, with a header whose names the reader
// does not know: the columns are said on the first page. The book's
// 普通預金 opens at 150,000 and holds the first line already.
const char16_t kStatement[] =
    u"取引日,お取引内容,引出,預入,差引残高\r\n"
    u"2004/04/01,ｳﾘｱｹﾞ ｻｸﾗﾔ,,\"30,000\",\"180,000\"\r\n"
    u"2004/04/02,ﾌﾘｺﾐ ｻｸﾗﾔ,,\"20,000\",\"200,000\"\r\n"
    u"2004/04/03,ﾌﾞﾝｸﾞﾀﾞｲ,\"1,500\",,\"198,500\"\r\n"
    u"2004/04/04,ｹﾞﾝｷﾝ ﾋｷﾀﾞｼ,\"10,000\",,\"188,500\"\r\n"
    u"2004/04/05,ﾘｿｸ,0,,\"188,500\"\r\n";

class ImportWindowTest : public MainWindowTest {
  protected:
    ImportWindowTest() {
        bookPath = TempPath(u"book.trvo"_qs);
        Book book = SampleBook();
        book.journal.push_back(Row(u"2004/04/01"_qs, u"普通預金"_qs, u"30,000"_qs, u"売上高"_qs,
                                   u"ｳﾘｱｹﾞ ｻｸﾗﾔ"_qs, u"20040401131"_qs));
        EXPECT_EQ(WriteBookFile(book, bookPath).status, BookWriteStatus::Ok);
        EXPECT_TRUE(LoadBook(form, bookPath));
        statement = TempPath(u"meisai.csv"_qs);
        QFile f(statement);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(*cp932::Encode(QString::fromUtf16(kStatement)));
    }

    // The import opened from the 仕訳 menu on the statement, worked by `drive`.
    void Import(const std::function<void(Form17&)>& drive) {
        prompts.expectOpenFile(statement);
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form17&>(d);
            EXPECT_TRUE(ShownActive(&w));
            drive(w);
            return w.result();
        });
        form.torikomiAction->trigger();
        EXPECT_TRUE(prompts.allConsumed());
    }
    // The columns page as the user fills it for this bank.
    static void SayColumns(Form17& w) {
        EXPECT_EQ(w.Pages->currentIndex(), 0);
        w.Combo1->setCurrentIndex(1);  // 1: 取引日
        w.Combo2->setCurrentIndex(2);
        w.Combo4->setCurrentIndex(3);  // 出金
        w.Combo5->setCurrentIndex(4);  // 入金
        w.Combo6->setCurrentIndex(5);
        w.Combo8->setEditText(u"131"_qs);  // the account's code
        w.Text1->setText(u"普通預金 さくら銀行"_qs);
        w.Command1->click();
    }
    // The counter account typed into the list's cell and taken with Enter.
    static void TypeCounter(Form17& w, int row, const QString& typed) {
        const QModelIndex cell = w.model().index(row, ImportPreviewModel::Counter);
        w.Grid2->setCurrentIndex(cell);
        w.Grid2->edit(cell);
        auto* box = qobject_cast<QComboBox*>(w.Grid2->indexWidget(cell));
        ASSERT_TRUE(box);
        box->lineEdit()->selectAll();
        if (typed.front().unicode() < 0x80) {
            QTest::keyClicks(box->lineEdit(), typed);
        } else {
            CommitText(box->lineEdit(), typed);
        }
        // Enter takes the highlighted suggestion, or the text as typed.
        QAbstractItemView* suggestions = box->completer()->popup();
        QTest::keyClick(
            suggestions->isVisible() ? static_cast<QWidget*>(suggestions) : box->lineEdit(),
            Qt::Key_Return);
        EXPECT_FALSE(w.Grid2->indexWidget(cell)) << "the cell is still being edited";
    }
    // Each line as the list shows it: 取込, date, amount, account, 提案, state.
    static QStringList Lines(Form17& w) {
        QStringList out;
        const ImportPreviewModel& m = w.model();
        for (int r = 0; r < m.rowCount(); ++r) {
            const Qt::ItemFlags take = m.flags(m.index(r, ImportPreviewModel::Take));
            QString tick =
                !(take & Qt::ItemIsUserCheckable) ? u"-"_qs
                : m.index(r, ImportPreviewModel::Take).data(Qt::CheckStateRole) == Qt::Checked
                    ? u"x"_qs
                    : u" "_qs;
            QStringList cells{tick};
            for (int c : {int(ImportPreviewModel::Date), int(ImportPreviewModel::Amount),
                          int(ImportPreviewModel::Counter), int(ImportPreviewModel::Source),
                          int(ImportPreviewModel::State)}) {
                cells.push_back(m.index(r, c).data().toString());
            }
            out.push_back(cells.join(u'|'));
        }
        return out;
    }
    QStringList Journal() const {
        QStringList out;
        for (const JournalEntry& e : ctx.book.journal) {
            out.push_back(
                QStringList{e.date, e.debitAccount, e.debitAmount, e.creditAccount, e.description}
                    .join(u'|'));
        }
        return out;
    }

    QString bookPath;
    QString statement;
};

TEST_F(ImportWindowTest, ColumnsThenLinesThenOneStepThatUndoTakesBack) {
    const QStringList before = Journal();
    Import([&](Form17& w) {
        EXPECT_EQ(w.Label2->text(), u"文字コード: Shift_JIS（カンマ区切り）");
        EXPECT_EQ(w.Grid1->item(1, 1)->text(), u"ｳﾘｱｹﾞ ｻｸﾗﾔ");
        SayColumns(w);
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_EQ(
            Lines(w),
            (QStringList{
                u" |2004/04/01|30,000|売上高|学習|登録済み"_qs,
                u" |2004/04/02|20,000||なし|要確認"_qs, u" |2004/04/03|-1,500||なし|要確認"_qs,
                u" |2004/04/04|-10,000||なし|要確認"_qs,
                u"-|2004/04/05|0||なし|要確認"_qs,  // 0 moves no money: never ticked
            }));
        TypeCounter(w, 1, u"売上高"_qs);
        // The sale is of reduced-rate goods: its 税区分 chosen in the list.
        const QModelIndex tax = w.model().index(1, ImportPreviewModel::TaxCategory);
        w.Grid2->setCurrentIndex(tax);
        w.Grid2->edit(tax);
        auto* taxBox = qobject_cast<QComboBox*>(w.Grid2->indexWidget(tax));
        ASSERT_TRUE(taxBox);
        taxBox->showPopup();
        taxBox->view()->setCurrentIndex(
            taxBox->model()->index(taxBox->findText(u"課税売上8%（軽減）"_qs), 0));
        QTest::keyClick(taxBox->view(), Qt::Key_Return);
        EXPECT_EQ(tax.data().toString(), u"課税売上8%（軽減）");
        TypeCounter(w, 2, u"9"_qs);  // 消耗品費 by its code
        TypeCounter(w, 3, u"現金"_qs);
        EXPECT_EQ(Lines(w)[1], u"x|2004/04/02|20,000|売上高|変更|新規");
        EXPECT_EQ(Lines(w)[2], u"x|2004/04/03|-1,500|消耗品費|変更|新規");
        // A line without a 税区分 of its own shows its accounts' default, as such.
        const QModelIndex suppliesTax = w.model().index(2, ImportPreviewModel::TaxCategory);
        EXPECT_EQ(suppliesTax.data().toString(), u"課税仕入10%");
        EXPECT_TRUE(suppliesTax.data(Qt::FontRole).value<QFont>().italic());
        EXPECT_EQ(w.model().index(3, ImportPreviewModel::TaxCategory).data().toString(), u"対象外");
        EXPECT_EQ(w.model().index(4, ImportPreviewModel::TaxCategory).data().toString(), u"");
        EXPECT_EQ(w.Label5->text(), u"取込後の残高は明細と一致します（2004/04/05 188,500）。")
            << w.Label5->text().toStdString();
        // The cash line is left for later.
        w.Grid2->model()->setData(w.model().index(3, ImportPreviewModel::Take), Qt::Unchecked,
                                  Qt::CheckStateRole);
        EXPECT_EQ(w.Label5->text(),
                  u"取込後の残高が明細と合いません（2004/04/05 帳簿 198,500、明細 188,500、差額 "
                  u"10,000）。");
        EXPECT_EQ(w.Label4->text(), u"5行　取込 2　登録済み 1　要確認 1");
        w.Command2->click();
    });
    EXPECT_EQ(Journal(), (QStringList{
                             u"2004/04/01|普通預金|30,000|売上高|ｳﾘｱｹﾞ ｻｸﾗﾔ"_qs,
                             u"2004/04/02|普通預金|20,000|売上高|ﾌﾘｺﾐ ｻｸﾗﾔ"_qs,
                             u"2004/04/03|消耗品費|1,500|普通預金|ﾌﾞﾝｸﾞﾀﾞｲ"_qs,
                         }));
    EXPECT_EQ(form.ListView1->model()->rowCount(), 3);
    EXPECT_EQ(TaxCategoryOfMark(ctx.book.journal.taxCategory(1)),
              TaxCategoryId(TaxCategoryByName(u"課税売上8%（軽減）"_qs).value()));
    EXPECT_EQ(ctx.book.journal.taxCategory(2), kNoTaxMark);
    EXPECT_EQ(ctx.state.Henkou, 1);
    form.RefreshUndoActions();
    EXPECT_EQ(form.modosuAction->text(), u"元に戻す: 明細の取込 2件");
    form.modosuAction->trigger();
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(form.ListView1->model()->rowCount(), 1);

    // The columns were kept with the book: the same header opens the lines at
    // once, and キャンセル writes nothing.
    const ImportProfilesLoad kept = LoadImportProfiles(bookPath);
    ASSERT_EQ(kept.profiles.size(), 1u);
    EXPECT_EQ(kept.profiles[0].name, u"普通預金 さくら銀行");
    EXPECT_EQ(kept.profiles[0].account, u"普通預金");
    Import([&](Form17& w) {
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_TRUE(w.Label3->text().startsWith(u"取込設定: 普通預金 さくら銀行"_qs));
        TypeCounter(w, 1, u"売上高"_qs);
        w.Command3->click();
    });
    EXPECT_EQ(Journal(), before);
}

// "この内容で規則を作る" makes a rule of a line in one click, and 規則... edits
// the rules in the order they are tried; a rule that would book the account
// against itself, or a reversed range, is refused with the reason.
TEST_F(ImportWindowTest, RulesMadeFromALineAndEditedInTheirOrder) {
    Import([&](Form17& w) {
        SayColumns(w);
        TypeCounter(w, 2, u"9"_qs);  // ﾌﾞﾝｸﾞﾀﾞｲ: 消耗品費
        w.Grid2->setCurrentIndex(w.model().index(2, ImportPreviewModel::Text));
        w.Command4->click();
        EXPECT_EQ(w.Label3->text(), u"規則を作りました: 「ﾌﾞﾝｸﾞﾀﾞｲ」を含む・出金 → 消耗品費");
        EXPECT_EQ(Lines(w)[2], u"x|2004/04/03|-1,500|消耗品費|変更|新規");

        prompts.expectDialog([&](QDialog& d) {
            auto& r = dynamic_cast<Form18&>(d);
            EXPECT_EQ(r.List1->count(), 1);
            r.Combo1->setCurrentIndex(1);  // 始まる
            r.Text1->setText(u"ｹﾞﾝｷﾝ"_qs);
            r.Combo2->setCurrentIndex(2);  // 出金
            r.Combo3->setEditText(u"普通預金"_qs);
            prompts.expectOk(
                u"規則の相手科目「普通預金」は取り込む勘定科目そのものです。別の科目にしてください。"_qs);
            r.Command1->click();
            EXPECT_EQ(r.List1->count(), 1);
            r.Combo3->setEditText(u"111"_qs);  // 現金 by its code
            r.Command1->click();
            EXPECT_EQ(r.List1->count(), 2);
            if (r.List1->count() != 2) {
                return int(QDialog::Rejected);
            }
            EXPECT_EQ(r.List1->item(1)->text(), u"「ｹﾞﾝｷﾝ」で始まる・出金 → 現金");
            r.Command4->click();  // 上へ
            EXPECT_EQ(r.List1->item(0)->text(), u"「ｹﾞﾝｷﾝ」で始まる・出金 → 現金");
            EXPECT_EQ(r.List1->currentRow(), 0);
            r.Text2->setText(u"5,000"_qs);
            r.Text3->setText(u"1,000"_qs);
            prompts.expectOk(u"規則の金額の範囲が逆です（下限が上限より大きい）。"_qs);
            r.Command2->click();
            r.Text3->clear();
            r.Command2->click();
            EXPECT_EQ(r.List1->item(0)->text(), u"「ｹﾞﾝｷﾝ」で始まる・出金・5,000～ → 現金");
            r.Command6->click();
            return r.result();
        });
        w.Command5->click();
        // The new rule places the cash line; the line the user chose keeps his account.
        EXPECT_EQ(Lines(w)[3], u"x|2004/04/04|-10,000|現金|規則|新規");
        EXPECT_EQ(Lines(w)[2], u"x|2004/04/03|-1,500|消耗品費|変更|新規");

        // キャンセル in the rules forgets what was done there.
        prompts.expectDialog([&](QDialog& d) {
            auto& r = dynamic_cast<Form18&>(d);
            r.List1->setCurrentRow(0);
            r.Command3->click();  // 削除
            EXPECT_EQ(r.List1->count(), 1);
            r.Command7->click();
            return r.result();
        });
        w.Command5->click();
        w.Command3->click();
    });
    const ImportProfilesLoad kept = LoadImportProfiles(bookPath);
    ASSERT_EQ(kept.profiles.size(), 1u);
    ASSERT_EQ(kept.profiles[0].rules.size(), 2u);
    EXPECT_EQ(kept.profiles[0].rules[0].pattern, u"ｹﾞﾝｷﾝ");
    EXPECT_EQ(kept.profiles[0].rules[0].match, RuleMatch::StartsWith);
    EXPECT_EQ(kept.profiles[0].rules[1].pattern, u"ﾌﾞﾝｸﾞﾀﾞｲ");
    EXPECT_EQ(kept.profiles[0].rules[1].counterAccount, u"消耗品費");

    // Next time the rules place the lines by themselves.
    Import([&](Form17& w) {
        EXPECT_EQ(Lines(w)[2], u"x|2004/04/03|-1,500|消耗品費|規則|新規");
        EXPECT_EQ(Lines(w)[3], u"x|2004/04/04|-10,000|現金|規則|新規");
        w.Command3->click();
    });
}

// A rule with a fee inside: the line goes in as one voucher of the amount and
// the fee the payer kept, and 元に戻す takes the voucher back with the rest.
TEST_F(ImportWindowTest, ALineWithAFeeInsideGoesInAsOneVoucher) {
    const QStringList before = Journal();
    Import([&](Form17& w) {
        SayColumns(w);
        prompts.expectDialog([&](QDialog& d) {
            auto& r = dynamic_cast<Form18&>(d);
            r.Text1->setText(u"ｻｸﾗﾔ"_qs);
            r.Combo2->setCurrentIndex(1);  // 入金
            r.Combo3->setEditText(u"売上高"_qs);
            r.Text5->setText(u"440"_qs);
            r.Combo5->setEditText(u"9"_qs);  // 消耗品費 by its code
            r.Command1->click();
            EXPECT_EQ(r.List1->item(0)->text(),
                      u"「ｻｸﾗﾔ」を含む・入金 → 売上高（手数料 440: 消耗品費）");
            r.Command6->click();
            return r.result();
        });
        w.Command5->click();
        EXPECT_EQ(Lines(w)[1], u"x|2004/04/02|20,000|売上高|規則|新規");
        EXPECT_EQ(w.model().index(1, ImportPreviewModel::Counter).data(Qt::ToolTipRole),
                  u"手数料 440（消耗品費）を分けて振替伝票にします"_qs);
        w.Command2->click();
    });
    EXPECT_EQ(Journal(), (QStringList{
                             u"2004/04/01|普通預金|30,000|売上高|ｳﾘｱｹﾞ ｻｸﾗﾔ"_qs,
                             u"2004/04/02|普通預金|20,000|売上高|ﾌﾘｺﾐ ｻｸﾗﾔ"_qs,
                             u"2004/04/02|消耗品費|440|売上高|ﾌﾘｺﾐ ｻｸﾗﾔ 手数料"_qs,
                         }));
    EXPECT_EQ(ctx.book.journal.voucher(1), ctx.book.journal.voucher(2));
    form.modosuAction->trigger();
    EXPECT_EQ(Journal(), before);
}

// The profiles kept with the book are chosen, renamed and deleted on the
// columns page; a rename keeps the profile's rules and is found by the next
// file with the same header, and a name another profile has is refused.
TEST_F(ImportWindowTest, StoredProfilesAreChosenRenamedAndDeletedOnTheColumnsPage) {
    const auto choose = [](QComboBox* box, int index) {
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    };
    Import([&](Form17& w) {
        SayColumns(w);
        TypeCounter(w, 2, u"9"_qs);
        w.Grid2->setCurrentIndex(w.model().index(2, ImportPreviewModel::Text));
        w.Command4->click();  // a rule, to be kept through the rename
        w.Command3->click();
    });
    Import([&](Form17& w) {
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        w.Command6->click();
        ASSERT_EQ(w.Combo9->count(), 2);
        EXPECT_EQ(w.Combo9->currentText(), u"普通預金 さくら銀行");
        choose(w.Combo9, 0);  // a new profile: the columns the header says, no account
        EXPECT_EQ(w.Combo8->currentText(), u"");
        EXPECT_EQ(w.Text1->text(), u"");
        choose(w.Combo9, 1);
        EXPECT_EQ(w.Combo8->currentText(), u"普通預金");
        EXPECT_EQ(w.Combo4->currentIndex(), 3);
        w.Text1->setText(u"普通預金 みどり銀行"_qs);
        w.Command7->click();
        EXPECT_EQ(w.Combo9->itemText(1), u"普通預金 みどり銀行");

        // A second profile of the same columns, under its own name.
        choose(w.Combo9, 0);
        SayColumns(w);
        ASSERT_EQ(w.Pages->currentIndex(), 1);
        w.Command6->click();
        ASSERT_EQ(w.Combo9->count(), 3);
        EXPECT_EQ(w.Combo9->currentText(), u"普通預金 さくら銀行");
        choose(w.Combo9, 1);
        w.Text1->setText(u"普通預金 さくら銀行"_qs);
        prompts.expectOk(
            u"取込設定「普通預金 さくら銀行」はもうあります。別の名前にしてください。"_qs);
        w.Command7->click();
        choose(w.Combo9, 2);
        prompts.expectMessage(
            u"取込設定「普通預金 さくら銀行」（列の指定と規則）を削除しますか？"_qs,
            Prompts::Icon::Question, Prompts::Buttons::YesNo, Prompts::Answer::No,
            Prompts::Answer::No);
        w.Command8->click();
        EXPECT_EQ(w.Combo9->count(), 3);
        prompts.expectMessage(
            u"取込設定「普通預金 さくら銀行」（列の指定と規則）を削除しますか？"_qs,
            Prompts::Icon::Question, Prompts::Buttons::YesNo, Prompts::Answer::No,
            Prompts::Answer::Yes);
        w.Command8->click();
        EXPECT_EQ(w.Combo9->count(), 2);
        EXPECT_EQ(w.Combo9->currentIndex(), 0);
        w.findChild<QPushButton*>(u"CancelColumns"_qs)->click();
    });
    const ImportProfilesLoad kept = LoadImportProfiles(bookPath);
    ASSERT_EQ(kept.profiles.size(), 1u);
    EXPECT_EQ(kept.profiles[0].name, u"普通預金 みどり銀行");
    EXPECT_EQ(kept.profiles[0].rules.size(), 1u);
    Import([&](Form17& w) {
        EXPECT_EQ(w.Pages->currentIndex(), 1);
        EXPECT_TRUE(w.Label3->text().startsWith(u"取込設定: 普通預金 みどり銀行"_qs));
        w.Command3->click();
    });
}

// 全て選択 ticks every line that can be written and the book does not hold
// (a 登録済み line only by hand), 全て解除 unticks all, and Space ticks and
// unticks the current line whichever cell is current, without editing it.
TEST_F(ImportWindowTest, TickAllUntickAllAndSpaceOnTheCurrentLine) {
    Import([&](Form17& w) {
        SayColumns(w);
        TypeCounter(w, 1, u"売上高"_qs);
        TypeCounter(w, 2, u"9"_qs);
        const auto ticks = [&] {
            QString out;
            for (const QString& line : Lines(w)) {
                out += line.front();
            }
            return out;
        };
        EXPECT_EQ(ticks(), u" xx -");
        w.Command10->click();
        EXPECT_EQ(ticks(), u"    -");
        EXPECT_EQ(w.Label4->text(), u"5行　取込 0　登録済み 1　要確認 2");
        w.Command9->click();
        EXPECT_EQ(ticks(), u" xx -");
        EXPECT_EQ(w.Label4->text(), u"5行　取込 2　登録済み 1　要確認 2");

        w.Grid2->setFocus();
        w.Grid2->setCurrentIndex(w.model().index(2, ImportPreviewModel::Counter));
        QTest::keyClick(w.Grid2, Qt::Key_Space);
        EXPECT_FALSE(w.Grid2->indexWidget(w.model().index(2, ImportPreviewModel::Counter)))
            << "Space began editing the account";
        EXPECT_EQ(ticks(), u" x  -");
        QTest::keyClick(w.Grid2, Qt::Key_Space);
        EXPECT_EQ(ticks(), u" xx -");
        w.Grid2->setCurrentIndex(w.model().index(0, ImportPreviewModel::Text));
        QTest::keyClick(w.Grid2, Qt::Key_Space);  // the book's line, ticked by hand
        EXPECT_EQ(ticks(), u"xxx -");
        w.Command9->click();
        EXPECT_EQ(ticks(), u"xxx -");
        w.Grid2->setCurrentIndex(w.model().index(4, ImportPreviewModel::Text));
        QTest::keyClick(w.Grid2, Qt::Key_Space);  // a line of 0 is never ticked
        EXPECT_EQ(ticks(), u"xxx -");
        w.Command3->click();
    });
}

// A line without a 税区分 of its own shows its accounts' default in grey
// italics, and the entry 取込 writes is classed so by the tax report once
// the book is saved.
TEST_F(ImportWindowTest, TheDefaultTaxCategoryShownIsWhatTheTaxReportCounts) {
    // The statement of a year the tax table knows; its first line is no longer in the book.
    QFile f(statement);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(*cp932::Encode(QString::fromUtf16(kStatement).replace(u"2004/"_qs, u"2024/"_qs)));
    f.close();
    Import([&](Form17& w) {
        SayColumns(w);
        TypeCounter(w, 1, u"売上高"_qs);
        TypeCounter(w, 2, u"9"_qs);  // 消耗品費
        const QModelIndex tax = w.model().index(2, ImportPreviewModel::TaxCategory);
        EXPECT_EQ(tax.data().toString(), TaxCategoryName(TaxCategoryId::Purchase10));
        EXPECT_TRUE(tax.data(Qt::FontRole).value<QFont>().italic());
        EXPECT_EQ(w.model().index(1, ImportPreviewModel::TaxCategory).data().toString(),
                  TaxCategoryName(TaxCategoryId::Sales10));
        // A line with no account yet has no default to show.
        EXPECT_EQ(w.model().index(3, ImportPreviewModel::TaxCategory).data().toString(), u"");
        w.Command2->click();
    });
    ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, bookPath), SaveResult::Saved);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    ASSERT_EQ(RunReportCli({u"tax"_qs, bookPath, u"--from"_qs, u"2024/04/01"_qs}, outStream, errStream), 0) << err.toStdString();
    outStream.flush();
    EXPECT_NE(out.indexOf(TaxCategoryName(TaxCategoryId::Purchase10) + u"\t1\t1,500\t"_qs), -1)
        << out.toStdString();
    EXPECT_NE(out.indexOf(TaxCategoryName(TaxCategoryId::Sales10) + u"\t2\t50,000\t"_qs), -1)
        << out.toStdString();
}

// A file that is no statement is named with the reason and no window opens;
// the book is as it was.
TEST_F(ImportWindowTest, AFileThatIsNoStatementIsNamedAndNothingOpens) {
    const QStringList before = Journal();
    const QString binary = TempPath(u"image.csv"_qs);
    QFile f(binary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    f.close();
    prompts.expectOpenFile(binary);
    prompts.expectOk(
        binary + u"\n文字のファイルではありません（バイナリのデータが含まれています）。"_qs,
        Prompts::Icon::Error);
    form.torikomiAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    prompts.expectOpenFile(std::nullopt);  // the file dialog cancelled
    form.torikomiAction->trigger();
    EXPECT_TRUE(prompts.allConsumed());
    EXPECT_EQ(Journal(), before);
    EXPECT_EQ(ctx.state.Henkou, 0);
}

}  // namespace
