// The 税区分 of entries in the main window: the box following the accounts,
// a chosen category kept through 登録, undo, correction, save and reopen, the
// journal list's column, the search by category and the 摘要 dictionary.
#include <QFont>
#include <QPushButton>
#include <QTableView>

#include "book/book_file.h"
#include "gui/book/book_commands.h"
#include "gui/journal/entry_correction_window.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/description_completer.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/tax_category_box.h"
#include "main_window_fixture.h"
#include "support/book_builder.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

QString Name(TaxCategoryId id) {
    return TaxCategoryName(id);
}

class EntryTaxTest : public MainWindowTest {
  protected:
    void SetUp() override {
        Book b = SampleBook();
        b.accounts.push_back(MakeAccount(u"仕入高", u"費用", u"売上原価", "711", 0));
        b.accounts.push_back(MakeAccount(u"受取利息", u"収益", u"営業外収益", "821", 0));
        path = TempPath(u"book.trvo"_qs);
        ASSERT_EQ(WriteBookFile(b, path).status, BookWriteStatus::Ok);
        ASSERT_TRUE(LoadBook(form, path));
    }
    void Fill(const QString& debit, const QString& credit) {
        form.Combo1->setEditText(debit);
        form.Combo2->setEditText(credit);
    }
    // An entry through the panel; `pick` moves the 税区分 box by that many
    // items with the keyboard first (0: left as the accounts give it).
    void Add(const QString& debit, const QString& credit, const QString& description, int pick) {
        // A day each, so that the rows stand in the order they were added.
        form.Text1->setText(QStringLiteral("2004/04/%1").arg(++day, 2, 10, QLatin1Char('0')));
        Fill(debit, credit);
        form.Text2->setText(u"1,100"_qs);
        form.Text3->setText(u"1,100"_qs);
        form.Text4->setText(description);
        form.Combo4->setFocus();
        for (int i = 0; i < pick; ++i) {
            QTest::keyClick(form.Combo4, Qt::Key_Down);
        }
        form.Command5->click();
    }
    QString Column(int row) {
        return form.journalModel()
            .data(form.journalModel().index(row, JournalModel::TaxCategory))
            .toString();
    }
    bool ShownAsDefault(int row) {
        return form.journalModel()
            .data(form.journalModel().index(row, JournalModel::TaxCategory), Qt::FontRole)
            .value<QFont>()
            .italic();
    }
    void Save() { ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, path), SaveResult::Saved); }
    // `told`: what opening it tells, when it tells something.
    void Reopen(const QString& told = QString()) {
        if (ctx.state.Henkou == 1) {
            prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                                  Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
        }
        if (!told.isEmpty()) {
            prompts.expectOk(told, Icon::Information);
        }
        ASSERT_TRUE(LoadBook(form, path));
    }

    QString path;
    int day = 0;
};
}  // namespace

TEST_F(EntryTaxTest, TheBoxFollowsTheProfitAndLossAccountAsItIsChosen) {
    struct Case {
        const char16_t* debit;
        const char16_t* credit;
        TaxCategoryId shown;
    };
    const Case cases[] = {
        {u"消耗品費", u"現金", TaxCategoryId::Purchase10},
        {u"現金", u"売上高", TaxCategoryId::Sales10},  // the P/L side is the credit
        {u"普通預金", u"受取利息", TaxCategoryId::NonTaxableSales},
        {u"普通預金", u"現金", TaxCategoryId::OutOfScope},  // balance-sheet accounts only
        {u"仕入高", u"", TaxCategoryId::Purchase10},        // one side chosen so far
        {u"消耗", u"現金", TaxCategoryId::OutOfScope},      // no account yet
    };
    for (const Case& c : cases) {
        Fill(QString::fromUtf16(c.debit), QString::fromUtf16(c.credit));
        EXPECT_EQ(form.Combo4->currentText(), Name(c.shown))
            << QString::fromUtf16(c.debit).toStdString();
        EXPECT_TRUE(form.Combo4->font().italic());
        EXPECT_FALSE(form.Combo4->isOwn());
    }
    // Chosen, it stays while the accounts change, in the ordinary face.
    Fill(u"消耗品費"_qs, u"現金"_qs);
    form.Combo4->setFocus();
    QTest::keyClick(form.Combo4, Qt::Key_Down);
    EXPECT_EQ(form.Combo4->currentText(), Name(TaxCategoryId::Purchase8));
    EXPECT_FALSE(form.Combo4->font().italic());
    Fill(u"現金"_qs, u"売上高"_qs);
    EXPECT_EQ(form.Combo4->currentText(), Name(TaxCategoryId::Purchase8));
    EXPECT_EQ(form.Combo4->mark(), TaxCategoryMark(TaxCategoryId::Purchase8));
}

TEST_F(EntryTaxTest, AChosenCategoryIsTheEntrysThroughUndoCorrectionAndReopening) {
    Add(u"消耗品費"_qs, u"現金"_qs, u"文具"_qs, 1);  // 課税仕入10% → 8%（軽減）
    Add(u"現金"_qs, u"売上高"_qs, u"売上"_qs, 0);    // left as its account gives it
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(ctx.book.journal.taxCategory(0), TaxCategoryMark(TaxCategoryId::Purchase8));
    EXPECT_EQ(ctx.book.journal.taxCategory(1), kNoTaxMark);
    // The panel is ready for the next entry: the accounts' default again.
    EXPECT_FALSE(form.Combo4->isOwn());

    // The list: the entry's own in the ordinary face, a default as such.
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Purchase8));
    EXPECT_FALSE(ShownAsDefault(0));
    EXPECT_EQ(Column(1), Name(TaxCategoryId::Sales10));
    EXPECT_TRUE(ShownAsDefault(1));

    // Undone and redone, the entry comes back with its category.
    form.OnUndo();
    form.OnUndo();
    EXPECT_TRUE(ctx.book.journal.empty());
    form.OnRedo();
    ASSERT_EQ(ctx.book.journal.size(), 1u);
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Purchase8));
    form.OnRedo();

    // Form7 shows the entry's own and changes the category alone.
    form.SelectJournalRow(1);
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<Form7&>(d);
        EXPECT_EQ(w.Combo3->currentText(), Name(TaxCategoryId::Purchase8));
        EXPECT_FALSE(w.Combo3->font().italic());
        w.Combo3->setFocus();
        QTest::keyClick(w.Combo3, Qt::Key_Down);  // 課税仕入（適格請求書なし）10%
        w.OnChange();
        return d.result();
    });
    form.Command6->click();
    EXPECT_EQ(Column(0), Name(TaxCategoryId::PurchaseNoInvoice10));
    EXPECT_TRUE(form.uwagakiAction->isEnabled());
    EXPECT_EQ(ctx.state.Henkou, 1);
    form.OnUndo();
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Purchase8));
    form.OnRedo();

    Save();
    Reopen();
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(Column(0), Name(TaxCategoryId::PurchaseNoInvoice10));
    EXPECT_FALSE(ShownAsDefault(0));
    EXPECT_EQ(Column(1), Name(TaxCategoryId::Sales10));
    EXPECT_TRUE(ShownAsDefault(1));
    // What the report window classes the rows by is the same.
    TaxRowClassifier classify;
    QString failure;
    ASSERT_TRUE(RecordedTaxClassifier(ctx.book, ctx.tax, &classify, &failure));
    EXPECT_EQ(classify(0).category, TaxCategoryId::PurchaseNoInvoice10);
    EXPECT_EQ(classify(1).category, TaxCategoryId::Sales10);
}

TEST_F(EntryTaxTest, RowsAnotherProgramAddedShowTheirAccountsDefault) {
    Add(u"現金"_qs, u"売上高"_qs, u"軽減"_qs, 1);  // 課税売上8%（軽減）
    Save();
    // Another program adds a row of the same accounts and writes the book alone.
    Book elsewhere = ctx.book;
    elsewhere.insertEntry(Row(u"2004/04/20"_qs, u"現金"_qs, u"2,200"_qs, u"売上高"_qs,
                              u"よそで追加"_qs, u"20040420111"_qs));
    ASSERT_EQ(WriteBookFile(elsewhere, path).status, BookWriteStatus::Ok);
    Reopen(
        u"履歴と帳簿が一致しません。帳簿は履歴に最後に記録された保存のあとに変わっています（保存の途中で止まったか、ほかのプログラムで変更された可能性があります）。違いは由来不明の変更として履歴に記録しました。"_qs);
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Sales8));
    EXPECT_FALSE(ShownAsDefault(0));
    EXPECT_EQ(Column(1), Name(TaxCategoryId::Sales10));
    EXPECT_TRUE(ShownAsDefault(1));
}

TEST_F(EntryTaxTest, TheSearchFindsRowsByTheirCategoryOwnOrDefault) {
    Add(u"消耗品費"_qs, u"現金"_qs, u"文具"_qs, 0);  // 課税仕入10% by default
    Add(u"消耗品費"_qs, u"現金"_qs, u"弁当"_qs, 1);  // 8%（軽減） of its own
    Add(u"現金"_qs, u"売上高"_qs, u"売上"_qs, 0);
    Add(u"普通預金"_qs, u"現金"_qs, u"預入"_qs, 0);
    const auto found = [&](TaxCategoryId id) {
        form.SearchRow->SearchTax->setCurrentIndex(int(id) + 1);
        QStringList rows;
        QAbstractItemModel* shown = form.ListView1->model();
        for (int r = 0; r < shown->rowCount(); ++r) {
            rows.push_back(shown->index(r, JournalModel::Description).data().toString());
        }
        return rows;
    };
    EXPECT_EQ(found(TaxCategoryId::Purchase10), QStringList{u"文具"_qs});
    EXPECT_EQ(found(TaxCategoryId::Purchase8), QStringList{u"弁当"_qs});
    EXPECT_EQ(found(TaxCategoryId::OutOfScope), QStringList{u"預入"_qs});
    EXPECT_EQ(found(TaxCategoryId::Sales8), QStringList{});
    // Added while the search stands: the new row is classed too.
    Add(u"仕入高"_qs, u"現金"_qs, u"仕入"_qs, 0);
    EXPECT_EQ(found(TaxCategoryId::Purchase10), (QStringList{u"文具"_qs, u"仕入"_qs}));
    form.SearchRow->clearSearch();
    EXPECT_EQ(form.ListView1->model()->rowCount(), 5);
}

TEST_F(EntryTaxTest, ADictionarySuggestionFillsTheCategoryOfTheEntryItLearnedFrom) {
    Add(u"消耗品費"_qs, u"現金"_qs, u"お茶代"_qs, 1);  // 8%（軽減） of its own
    Add(u"消耗品費"_qs, u"現金"_qs, u"コピー用紙"_qs, 0);
    const auto take = [&](const QString& typed) {
        ASSERT_FALSE(form.DescriptionSuggestions->find(typed).isEmpty());
        form.DescriptionSuggestions->take(0);
    };
    take(u"お茶"_qs);
    EXPECT_EQ(form.Combo1->currentText(), u"消耗品費");
    EXPECT_EQ(form.Combo4->currentText(), Name(TaxCategoryId::Purchase8));
    EXPECT_TRUE(form.Combo4->isOwn());
    take(u"コピー"_qs);
    EXPECT_EQ(form.Combo4->currentText(), Name(TaxCategoryId::Purchase10));
    EXPECT_FALSE(form.Combo4->isOwn());
}

TEST_F(EntryTaxTest, UnderTaxExclusiveAccountingAnEntryIsSplitAndKeptAsOne) {
    ctx.tax.accounting = TaxAccounting::Exclusive;
    ctx.tax.rounding = TaxRounding::Up;
    prompts.expectOk(
        u"税抜経理の消費税の勘定科目「仮払消費税」（流動資産、コード 1470）を追加しました。"_qs);
    form.Text1->setText(u"2024/04/01"_qs);  // a day of the 10 % rate
    Fill(u"消耗品費"_qs, u"現金"_qs);
    form.Text2->setText(u"1,234"_qs);  // 1,234 × 10/110 = 112.18 → 113 rounded up
    form.Text3->setText(u"1,234"_qs);
    form.Text4->setText(u"文具"_qs);
    form.Command5->click();
    ASSERT_TRUE(prompts.allConsumed());
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    const auto rows = [&] {
        QStringList out;
        for (const JournalEntry& e : ctx.book.journal) {
            out.push_back(e.debitAccount + u'|' + e.debitAmount + u'|' + e.creditAccount);
        }
        return out;
    };
    EXPECT_EQ(rows(), (QStringList{u"消耗品費|1,121|現金"_qs, u"仮払消費税|113|現金"_qs}));
    EXPECT_GE(ctx.book.findAccount(u"仮払消費税"_qs), 0);
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Purchase10));
    EXPECT_EQ(Column(1), Name(TaxCategoryId::OutOfScope));

    // 選択項目編集 on either row opens the voucher: deleted, both rows go.
    form.SelectJournalRow(2);
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<VoucherWindow&>(d);
        EXPECT_EQ(w.lineCount() >= 2, true);
        EXPECT_EQ(w.line(1).debitAccount->currentText(), u"仮払消費税");
        prompts.expectMessage(
            u"この振替伝票（伝票番号 1）の行をすべて削除してもよろしいでしょうか"_qs,
            Icon::Question, Buttons::YesNo, Answer::Yes, Answer::Yes);
        w.OnDelete();
        return d.result();
    });
    form.Command6->click();
    EXPECT_TRUE(ctx.book.journal.empty());
    form.OnUndo();
    EXPECT_EQ(rows(), (QStringList{u"消耗品費|1,121|現金"_qs, u"仮払消費税|113|現金"_qs}));

    // Saved and reopened it is still one voucher, its rows still classed.
    Save();
    Reopen();
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(ctx.book.journal.voucher(0), ctx.book.journal.voucher(1));
    EXPECT_EQ(Column(0), Name(TaxCategoryId::Purchase10));
}
