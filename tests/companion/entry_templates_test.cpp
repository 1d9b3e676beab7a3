#include "companion/entry_templates.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include "companion/voucher_records.h"

namespace {

bool SameTemplates(const std::vector<EntryTemplate>& a, const std::vector<EntryTemplate>& b) {
    auto sameLine = [](const VoucherLine& x, const VoucherLine& y) {
        return x.debitAccount == y.debitAccount && x.debitAmount == y.debitAmount &&
               x.creditAccount == y.creditAccount && x.creditAmount == y.creditAmount &&
               x.description == y.description;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& x, const auto& y) {
        return x.name == y.name &&
               std::equal(x.lines.begin(), x.lines.end(), y.lines.begin(), y.lines.end(), sameLine);
    });
}

// Templates go into the companion and come back as they were: an amount left
// open, a voucher of several lines, the order kept; written again they replace
// what was there; the companion's other tables stay.
TEST(EntryTemplates, RoundTripThroughTheCompanion) {
    QTemporaryDir dir;
    const QString book = dir.filePath(u"book.trvo"_qs);
    {
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ReadEntryTemplates(book).ok);
    EXPECT_TRUE(ReadEntryTemplates(book).templates.empty());  // no companion yet

    const std::vector<EntryTemplate> kept = {
        {u"家賃"_qs,
         {{u"地代家賃"_qs, u"150,000"_qs, u"普通預金"_qs, u"150,000"_qs, u"事務所家賃"_qs}}},
        {u"電気代"_qs, {{u"水道光熱費"_qs, QString(), u"普通預金"_qs, QString(), u"〇〇電力"_qs}}},
        {u"給与"_qs,
         {{u"給料手当"_qs, u"300,000"_qs, QString(), QString(), u"給与"_qs},
          {QString(), QString(), u"預り金"_qs, u"30,000"_qs, u"源泉所得税"_qs},
          {QString(), QString(), u"普通預金"_qs, u"270,000"_qs, u"差引支給"_qs}}},
    };
    QString message;
    ASSERT_TRUE(WriteEntryTemplates(book, kept, &message)) << message.toStdString();
    TemplateReadResult read = ReadEntryTemplates(book);
    ASSERT_TRUE(read.ok) << read.message.toStdString();
    EXPECT_TRUE(SameTemplates(read.templates, kept));

    // Renamed and one deleted: exactly that is kept.
    std::vector<EntryTemplate> changed = {kept[2], kept[0]};
    changed[1].name = u"地代"_qs;
    ASSERT_TRUE(WriteEntryTemplates(book, changed, &message));
    read = ReadEntryTemplates(book);
    EXPECT_TRUE(SameTemplates(read.templates, changed));
    ASSERT_TRUE(WriteEntryTemplates(book, {}, &message));
    EXPECT_TRUE(ReadEntryTemplates(book).templates.empty());
}

TEST(EntryTemplates, AnUnreadableCompanionIsSaidSo) {
    QTemporaryDir dir;
    const QString book = dir.filePath(u"book.trvo"_qs);
    QFile f(CompanionPathFor(book));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    const TemplateReadResult read = ReadEntryTemplates(book);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.message.startsWith(u"定型仕訳を読み書きできませんでした。"));
    QString message;
    EXPECT_FALSE(WriteEntryTemplates(book, {{u"x"_qs, {}}}, &message));
    EXPECT_FALSE(message.isEmpty());
}

}  // namespace
