// The history window over a book whose voucher of three lines was corrected:
// the voucher's change as its lines before and after, the changed fields
// marked line by line, and its print.
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include "companion/voucher_history_fixture.h"
#include "gui/app/main_window_fixture.h"
#include "gui/book/book_commands.h"
#include "gui/reports/history_window.h"

namespace {

class HistoryWindowVouchersTest : public MainWindowTest {
  protected:
    void SetUp() override {
        QString why;
        ASSERT_TRUE(book.make(&why)) << why.toStdString();
        book.lock.release();
        ASSERT_TRUE(LoadBook(form, book.path));
    }
    voucher_history::Fixture book;
};

TEST_F(HistoryWindowVouchersTest, ShowsAndPrintsEveryLineOfTheCorrectedVoucher) {
    const QString pdf = TempPath(u"history.pdf"_qs);
    prompts.expectDialog([&](QDialog& d) {
        auto& w = dynamic_cast<frmHistory&>(d);
        QTableWidget* list = w.ListView1;
        EXPECT_EQ(list->horizontalHeaderItem(12)->text(), u"伝票番号"_qs);
        EXPECT_EQ(list->horizontalHeaderItem(13)->text(), u"行"_qs);
        // The correction's six lines first: 前 1-3, 後 1-3.
        QStringList sides;
        for (int r = 0; r < 6; ++r) {
            EXPECT_EQ(list->item(r, 2)->text(), u"伝票訂正"_qs) << r;
            EXPECT_EQ(list->item(r, 12)->text(), u"2"_qs) << r;
            sides << list->item(r, 3)->text() + list->item(r, 13)->text();
        }
        EXPECT_EQ(sides,
                  (QStringList{u"前1"_qs, u"前2"_qs, u"前3"_qs, u"後1"_qs, u"後2"_qs, u"後3"_qs}));
        // Marked where a line differs from the same line on the other side:
        // the second line's amount and 適用, the third's amount; not the first.
        const auto marked = [&](int row, int column) {
            return list->item(row, column)->font().bold();
        };
        for (const int row : {1, 4}) {
            EXPECT_TRUE(marked(row, 8)) << row;  // 貸方金額
            EXPECT_TRUE(marked(row, 9)) << row;  // 適用
            EXPECT_FALSE(marked(row, 7)) << row;
        }
        for (const int row : {2, 5}) {
            EXPECT_TRUE(marked(row, 8)) << row;
            EXPECT_FALSE(marked(row, 9)) << row;
        }
        for (int c = 4; c < 10; ++c) {
            EXPECT_FALSE(marked(0, c)) << c;
            EXPECT_FALSE(marked(3, c)) << c;
        }
        // The rows the correction produced follow, with the number.
        EXPECT_EQ(list->item(6, 2)->text(), u"訂正"_qs);
        EXPECT_EQ(list->item(6, 12)->text(), u"2"_qs);

        prompts.expectSaveFile(pdf);
        w.Command2->click();
        return 0;
    });
    form.rirekiAction->trigger();
    ASSERT_TRUE(prompts.allConsumed());

    QProcess text;
    text.start(u"pdftotext"_qs, {pdf, u"-"_qs});
    ASSERT_TRUE(text.waitForFinished(30000));
    QString printed = QString::fromUtf8(text.readAllStandardOutput());
    printed.removeIf([](QChar c) { return c.isSpace(); });
    for (const char16_t* word : {u"伝票2", u"伝票訂正", u"前1", u"前2", u"前3", u"後1", u"後2",
                                 u"後3", u"源泉所得税・住民税", u"45,000", u"40,000", u"5,000",
                                 u"10,000", u"伝票削除", u"振込手数料"}) {
        EXPECT_TRUE(printed.contains(QString::fromUtf16(word)))
            << QString::fromUtf16(word).toStdString();
    }
}

}  // namespace
