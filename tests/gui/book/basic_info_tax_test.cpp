// The consumption-tax settings in 基礎情報入力: edited with the basic
// information, kept beside the book by the one save path, back when the book
// is opened again, and each change in the 訂正・削除履歴.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "book/book_file.h"
#include "companion/history_query.h"
#include "companion/tax_records.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/book_commands.h"

namespace {

using Icon = Prompts::Icon;
using Buttons = Prompts::Buttons;
using Answer = Prompts::Answer;

class BasicInfoTaxTest : public MainWindowTest {
  protected:
    BasicInfoTaxTest() {
        path = TempPath(u"book.trvo"_qs);
        EXPECT_EQ(WriteBookFile(SampleBook(), path).status, BookWriteStatus::Ok);
        EXPECT_TRUE(LoadBook(form, path));
    }
    // 基礎情報 from the menu, worked by `drive`.
    void Edit(const std::function<void(Form3&)>& drive) {
        prompts.expectDialog([&](QDialog& d) {
            auto& w = dynamic_cast<Form3&>(d);
            drive(w);
            return w.result();
        });
        form.kisoAction->trigger();
        EXPECT_TRUE(prompts.allConsumed());
    }
    static void Choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    QString path;
};

TEST_F(BasicInfoTaxTest, SettingsAreEditedSavedReopenedAndRecordedInTheHistory) {
    Edit([this](Form3& w) {
        // A new book's settings: 原則課税, 法人, 税込経理, nothing paid yet.
        EXPECT_EQ(w.Frame1->title(), u"消費税"_qs);
        EXPECT_EQ(w.Combo1->currentText(), u"原則課税（割戻し計算）"_qs);
        EXPECT_EQ(w.Combo2->currentText(), u"法人"_qs);
        EXPECT_EQ(w.Combo4->currentText(), u"税込経理"_qs);
        EXPECT_EQ(w.Combo5->currentText(), u"切り捨て"_qs);
        EXPECT_EQ(w.Text4->text(), u"0"_qs);
        // 事業区分 is 簡易課税's, 端数処理 税抜経理's.
        EXPECT_FALSE(w.Combo3->isEnabled());
        EXPECT_FALSE(w.Combo5->isEnabled());
        Choose(w.Combo1, u"簡易課税"_qs);
        EXPECT_TRUE(w.Combo3->isEnabled());
        Choose(w.Combo3, u"第2種"_qs);
        Choose(w.Combo2, u"個人事業者"_qs);
        Choose(w.Combo4, u"税抜経理"_qs);
        EXPECT_TRUE(w.Combo5->isEnabled());
        Choose(w.Combo5, u"四捨五入"_qs);
        w.Text4->setText(u"12,300"_qs);
        // A fraction of a yen is no interim payment: refused, nothing stored.
        w.Text5->setText(u"100.5"_qs);
        prompts.expectOk(u"中間納付の金額は、0以上の円単位の金額を半角数字で入力してください。"_qs);
        w.Command1->click();
        EXPECT_EQ(ctx.tax.accounting, TaxAccounting::Inclusive);
        EXPECT_TRUE(w.isVisible() || w.result() == 0);
        w.Text5->setText(u"3,400"_qs);
        w.Command1->click();
    });
    EXPECT_EQ(ctx.tax.method, TaxMethod::Simplified);
    EXPECT_EQ(ctx.tax.businessType, BusinessType::Individual);
    EXPECT_EQ(ctx.tax.businessKind, 2);
    EXPECT_EQ(ctx.tax.accounting, TaxAccounting::Exclusive);
    EXPECT_EQ(ctx.tax.rounding, TaxRounding::HalfUp);
    EXPECT_EQ(ctx.tax.interimNational, Yen(12300));
    EXPECT_EQ(ctx.tax.interimLocal, Yen(3400));
    EXPECT_EQ(ctx.state.Henkou, 1);

    ASSERT_EQ(SaveBook(form, SaveMode::Overwrite, path), SaveResult::Saved);
    ctx.tax.clear();
    prompts.expectMessage(u"編集中のファイルの内容が破棄されますがよろしいでしょうか？"_qs,
                          Icon::Question, Buttons::YesNo, Answer::No, Answer::Yes);
    ASSERT_TRUE(LoadBook(form, path));
    Edit([](Form3& w) {
        EXPECT_EQ(w.Combo1->currentText(), u"簡易課税"_qs);
        EXPECT_EQ(w.Combo2->currentText(), u"個人事業者"_qs);
        EXPECT_EQ(w.Combo3->currentText(), u"第2種"_qs);
        EXPECT_EQ(w.Combo4->currentText(), u"税抜経理"_qs);
        EXPECT_EQ(w.Combo5->currentText(), u"四捨五入"_qs);
        EXPECT_EQ(w.Text4->text(), u"12,300"_qs);
        EXPECT_EQ(w.Text5->text(), u"3,400"_qs);
        w.Command2->click();  // nothing changed: closes without asking
    });

    QStringList seen;
    const HistoryReadResult read = ReadHistory(path, HistoryFilter{});
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    for (const HistoryChange& ch : read.changes) {
        if (ch.subject == HistoryChange::Subject::Info) {
            seen.append(ch.after->description);
        }
    }
    EXPECT_EQ(seen, (QStringList{u"課税方式：簡易課税"_qs, u"事業者：個人事業者"_qs,
                                 u"簡易課税の事業区分：第2種"_qs, u"経理方式：税抜経理"_qs,
                                 u"端数処理：四捨五入"_qs, u"中間納付税額：12,300"_qs,
                                 u"中間納付譲渡割額：3,400"_qs}));
}

}  // namespace
