#include <gtest/gtest.h>

#include "ledger/report_period_check.h"

TEST(ReportPeriodCheck, RefusesPeriodsThatCannotBeAndNamesTheDates) {
    struct Case {
        PeriodKind kind;
        QDate start;
        QDate end;
        const char* message;  // empty: the period can be
    } const cases[] = {
        {PeriodKind::Range, QDate(2024, 4, 1), QDate(2024, 3, 31),
         "期間の開始日（2024/04/01）が終了日（2024/03/31）より後になっています。"},
        {PeriodKind::Range, QDate(2024, 4, 1), QDate(2024, 4, 1), ""},
        {PeriodKind::Range, QDate(1899, 12, 31), QDate(2024, 3, 31),
         "1900/01/01より前の日付（1899/12/31）は指定できません。"},
        {PeriodKind::Range, QDate(1900, 1, 1), QDate(1899, 12, 31),
         "1900/01/01より前の日付（1899/12/31）は指定できません。"},
        {PeriodKind::Range, QDate(1900, 1, 1), QDate(9999, 12, 31), ""},
        {PeriodKind::UpToDate, QDate(1900, 1, 1), QDate(1899, 1, 1),
         "1900/01/01より前の日付（1899/01/01）は指定できません。"},
        {PeriodKind::UpToDate, QDate(1900, 1, 1), QDate(1900, 1, 1), ""},
        // Only the end is the user's: a start left over is not looked at.
        {PeriodKind::UpToDate, QDate(2030, 1, 1), QDate(2024, 3, 31), ""},
        {PeriodKind::All, QDate(2030, 1, 1), QDate(1800, 1, 1), ""},
        {PeriodKind::Range, QDate(), QDate(2024, 3, 31), "期間の日付が正しくありません。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportPeriodProblem(c.kind, c.start, c.end), QString::fromUtf8(c.message))
            << int(c.kind) << " " << c.start.toString().toStdString() << " "
            << c.end.toString().toStdString();
        ReportRequest request;
        request.periodKind = c.kind;
        request.startDate = c.start;
        request.endDate = c.end;
        EXPECT_EQ(ReportPeriodProblem(request), QString::fromUtf8(c.message));
    }
}
