// The one read and write path of the small modules beside a book: nothing to
// read is no failure, a newer module is named and left unread, a failed write
// leaves the module as it was.
#include "companion/module_access.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

const CompanionModule kV1{"access_test", {{{"CREATE TABLE access_test (n INTEGER)"}, nullptr}}};
const CompanionModule kV2{"access_test",
                          {{{"CREATE TABLE access_test (n INTEGER)"}, nullptr}, {{}, nullptr}}};

bool Put(CompanionStore& db, int n) {
    CompanionStatement put = db.prepare("INSERT INTO access_test (n) VALUES (?)");
    put.bind(1, qint64(n));
    return put.run();
}

// The numbers the module holds; -1 when the read was refused.
std::vector<int> Numbers(const QString& book, const CompanionModule& module,
                         CompanionProblem* problem) {
    std::vector<int> out;
    bool called = false;
    *problem = ReadCompanionModule(book, module, [&](CompanionStore& db) {
        called = true;
        CompanionStatement rows = db.prepare("SELECT n FROM access_test ORDER BY n");
        while (rows.next()) {
            out.push_back(int(rows.int64(0)));
        }
        return !rows.failed();
    });
    if (!called) {
        out.push_back(-1);
    }
    return out;
}

TEST(CompanionModuleAccess, ReadsWritesAndRefusesAsTheModuleStands) {
    QTemporaryDir dir;
    const QString book = dir.filePath(u"book.trvo"_qs);
    {
        QFile f(book);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CompanionProblem problem = CompanionProblem::Other;
    // No companion yet: nothing to read, and no failure.
    EXPECT_EQ(Numbers(book, kV1, &problem), std::vector<int>{-1});
    EXPECT_EQ(problem, CompanionProblem::None);

    EXPECT_EQ(WriteCompanionModule(book, kV1, [](CompanionStore& db) { return Put(db, 7); }),
              CompanionProblem::None);
    EXPECT_EQ(Numbers(book, kV1, &problem), std::vector<int>{7});
    EXPECT_EQ(problem, CompanionProblem::None);

    // A write that fails half way is rolled back whole, and reported as failed
    // even when the store itself saw nothing wrong.
    const CompanionProblem failed =
        WriteCompanionModule(book, kV1, [](CompanionStore& db) { return Put(db, 8) && false; });
    EXPECT_NE(failed, CompanionProblem::None);
    EXPECT_EQ(Numbers(book, kV1, &problem), std::vector<int>{7});

    // Tables a newer program wrote are named, never read as if they were ours.
    EXPECT_EQ(WriteCompanionModule(book, kV2, [](CompanionStore&) { return true; }),
              CompanionProblem::None);
    EXPECT_EQ(Numbers(book, kV1, &problem), std::vector<int>{-1});
    EXPECT_EQ(problem, CompanionProblem::NewerVersion);

    // A companion that is no database at all.
    QFile companion(CompanionPathFor(book));
    ASSERT_TRUE(companion.open(QIODevice::WriteOnly | QIODevice::Truncate));
    companion.write(QByteArray(4096, 'x'));
    companion.close();
    EXPECT_EQ(Numbers(book, kV1, &problem), std::vector<int>{-1});
    EXPECT_NE(problem, CompanionProblem::None);
}

}  // namespace
