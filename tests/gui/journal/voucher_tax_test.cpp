// The 税区分 of a 振替伝票's lines: each line's box follows its account, a
// chosen category goes to the rows the line posts, comes back on reopening
// the voucher after a save, and a correction of it is undone as one.
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>

#include "book/book_file.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/journal/voucher_window.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/tax_category_box.h"

namespace {
using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class VoucherTaxTest : public MainWindowTest {
  protected:
    void SetUp() override {
        Book b = SampleBook();
        b.accounts.push_back(MakeAccount(u"仕入高", u"費用", u"売上原価", "711", 0));
        path = TempPath(u"book.trvo"_qs);
        ASSERT_EQ(WriteBookFile(b, path).status, BookWriteStatus::Ok);
        ASSERT_TRUE(LoadBook(form, path));
    }
    void Drive(const std::function<void()>& open,
               const std::function<void(VoucherWindow&)>& drive) {
        prompts.expectDialog([&](QDialog& d) {
            drive(dynamic_cast<VoucherWindow&>(d));
            return d.result();
        });
        open();
        EXPECT_TRUE(prompts.allConsumed());
    }
    static void FillLine(VoucherWindow& w, int i, const QString& debit, const QString& debitAmount,
                         const QString& credit, const QString& creditAmount) {
        const VoucherWindow::LineCells& c = w.line(i);
        c.debitAccount->setEditText(debit);
        c.debitAmount->setText(debitAmount);
        c.creditAccount->setEditText(credit);
        c.creditAmount->setText(creditAmount);
        c.description->setText(u"仕入れ"_qs);
    }
    static void PickNext(TaxCategoryBox* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    }
    QStringList Column() {
        QStringList out;
        JournalModel& m = form.journalModel();
        for (int r = 0; r < m.rowCount(); ++r) {
            const QModelIndex at = m.index(r, JournalModel::TaxCategory);
            out.push_back(at.data().toString() + (at.data(Qt::FontRole).value<QFont>().italic()
                                                      ? u"（既定）"_qs
                                                      : QString()));
        }
        return out;
    }

    QString path;
};

const QString P10 = TaxCategoryName(TaxCategoryId::Purchase10);
const QString P08 = TaxCategoryName(TaxCategoryId::Purchase8);
}  // namespace

TEST_F(VoucherTaxTest, EachLinesCategoryGoesToTheRowsItPostsAndComesBack) {
    Drive([&] { OpenNewVoucher(form); },
          [&](VoucherWindow& w) {
              w.Text1->setText(u"2004/04/01"_qs);
              FillLine(w, 0, u"消耗品費"_qs, u"1,080"_qs, QString(), QString());
              FillLine(w, 1, u"仕入高"_qs, u"2,200"_qs, QString(), QString());
              FillLine(w, 2, QString(), QString(), u"現金"_qs, u"3,280"_qs);
              // Each line's box shows its account's default, as such.
              EXPECT_EQ(w.line(0).taxCategory->currentText(), P10);
              EXPECT_EQ(w.line(2).taxCategory->currentText(),
                        TaxCategoryName(TaxCategoryId::OutOfScope));
              EXPECT_TRUE(w.line(1).taxCategory->font().italic());
              PickNext(w.line(0).taxCategory);  // 8%（軽減）
              w.Command1->click();
              w.reject();
          });
    ASSERT_EQ(ctx.book.journal.size(), 2u);
    EXPECT_EQ(Column(), (QStringList{P08, P10 + u"（既定）"_qs}));

    ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, path), SaveResult::Saved);
    if (ctx.state.Henkou == 1) {
        prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                              Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    }
    ASSERT_TRUE(LoadBook(form, path));
    EXPECT_EQ(Column(), (QStringList{P08, P10 + u"（既定）"_qs}));

    // Reopened, the voucher's lines have their categories again; the second
    // line is changed and the voucher corrected.
    Drive([&] { ASSERT_TRUE(OpenVoucherOfRow(form, 1)); },
          [&](VoucherWindow& w) {
              EXPECT_EQ(w.line(0).taxCategory->currentText(), P08);
              EXPECT_TRUE(w.line(0).taxCategory->isOwn());
              EXPECT_FALSE(w.line(1).taxCategory->isOwn());
              EXPECT_FALSE(w.line(2).taxCategory->isOwn());
              PickNext(w.line(1).taxCategory);
              w.Command1->click();
          });
    EXPECT_EQ(Column(), (QStringList{P08, P08}));
    form.OnUndo();
    EXPECT_EQ(Column(), (QStringList{P08, P10 + u"（既定）"_qs}));
    form.OnRedo();
    EXPECT_EQ(Column(), (QStringList{P08, P08}));
}

TEST_F(VoucherTaxTest, ACategoryChangedAloneIsAnEditNotDroppedWithoutAsking) {
    Drive([&] { OpenNewVoucher(form); },
          [&](VoucherWindow& w) {
              PickNext(w.line(0).taxCategory);
              prompts.expectMessage(u"入力した内容は反映されません。閉じてよろしいですか？"_qs,
                                    Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
              w.reject();
          });
}
