#include "companion/entry_templates.h"

#include "companion/module_access.h"

namespace {
const std::vector<const char*> kTablesV1 = {
    "CREATE TABLE entry_template (position INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE)",
    "CREATE TABLE entry_template_line (position INTEGER NOT NULL, line INTEGER NOT NULL,"
    " debit_account TEXT NOT NULL, debit_amount TEXT NOT NULL,"
    " credit_account TEXT NOT NULL, credit_amount TEXT NOT NULL,"
    " description TEXT NOT NULL, PRIMARY KEY (position, line))",
};

QString Problem(CompanionProblem problem) {
    return QStringLiteral("定型仕訳を読み書きできませんでした。") +
           CompanionProblemText(problem == CompanionProblem::None ? CompanionProblem::Other
                                                                  : problem);
}

TemplateReadResult ReadFailed(CompanionProblem problem) {
    TemplateReadResult r;
    r.ok = false;
    r.message = Problem(problem);
    return r;
}
}  // namespace

const CompanionModule& EntryTemplateModule() {
    static const CompanionModule module{"entry_templates", {{kTablesV1, nullptr}}};
    return module;
}

TemplateReadResult ReadEntryTemplates(const QString& bookPath) {
    TemplateReadResult result;
    const CompanionProblem problem =
        ReadCompanionModule(bookPath, EntryTemplateModule(), [&](CompanionStore& db) {
            CompanionStatement names =
                db.prepare("SELECT position, name FROM entry_template ORDER BY position");
            std::vector<qint64> positions;
            while (names.next()) {
                positions.push_back(names.int64(0));
                result.templates.push_back(EntryTemplate{names.text(1), {}});
            }
            CompanionStatement lines = db.prepare(
                "SELECT debit_account, debit_amount, credit_account, credit_amount, description"
                " FROM entry_template_line WHERE position = ? ORDER BY line");
            for (size_t i = 0; i < positions.size() && !names.failed(); ++i) {
                lines.reset();
                lines.bind(1, positions[i]);
                while (lines.next()) {
                    result.templates[i].lines.push_back(VoucherLine{
                        lines.text(0), lines.text(1), lines.text(2), lines.text(3), lines.text(4)});
                }
                if (lines.failed()) {
                    break;
                }
            }
            return !names.failed() && !lines.failed();
        });
    return problem == CompanionProblem::None ? result : ReadFailed(problem);
}

bool WriteEntryTemplates(const QString& bookPath, const std::vector<EntryTemplate>& templates,
                         QString* message) {
    const CompanionProblem problem =
        WriteCompanionModule(bookPath, EntryTemplateModule(), [&](CompanionStore& db) {
            bool ok = db.prepare("DELETE FROM entry_template_line").run() &&
                      db.prepare("DELETE FROM entry_template").run();
            CompanionStatement putName =
                db.prepare("INSERT INTO entry_template (position, name) VALUES (?, ?)");
            CompanionStatement putLine = db.prepare(
                "INSERT INTO entry_template_line (position, line, debit_account, debit_amount,"
                " credit_account, credit_amount, description) VALUES (?, ?, ?, ?, ?, ?, ?)");
            for (size_t i = 0; ok && i < templates.size(); ++i) {
                putName.reset();
                putName.bind(1, qint64(i + 1));
                putName.bind(2, templates[i].name);
                ok = putName.run();
                for (size_t l = 0; ok && l < templates[i].lines.size(); ++l) {
                    const VoucherLine& line = templates[i].lines[l];
                    putLine.reset();
                    putLine.bind(1, qint64(i + 1));
                    putLine.bind(2, qint64(l + 1));
                    putLine.bind(3, line.debitAccount);
                    putLine.bind(4, line.debitAmount);
                    putLine.bind(5, line.creditAccount);
                    putLine.bind(6, line.creditAmount);
                    putLine.bind(7, line.description);
                    ok = putLine.run();
                }
            }
            return ok;
        });
    if (problem != CompanionProblem::None) {
        if (message != nullptr) {
            *message = Problem(problem);
        }
        return false;
    }
    return true;
}
