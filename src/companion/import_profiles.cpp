/*
 * Keeps named import profiles in a table of the companion file beside a book, each as a name and a
 * text form. Loading turns the texts back into profiles, while saving, renaming and deleting each
 * make one write through the companion module. Renaming loads the stored profiles first to check
 * both names. Failures come back as a problem code with a message for the user.
 */
#include "companion/import_profiles.h"

#include <QFileInfo>
#include <algorithm>

#include "companion/module_access.h"

namespace {

// The unique name is what lets saving replace a profile on conflict, and the id gives the order in
// which profiles are listed.
const std::vector<const char*> kTablesV1 = {
    // One row per profile: its name and its text form.
    "CREATE TABLE import_profile (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " body TEXT NOT NULL)",
};

const CompanionModule& ImportProfileModule() {
    static const CompanionModule module{"import_profiles", {{kTablesV1, nullptr}}};
    return module;
}

QString CannotMessage(const char16_t* what, CompanionProblem problem) {
    return QString::fromUtf16(what) + CompanionProblemText(problem);
}

}  // namespace

// A profile whose text cannot be read is skipped with a line in `message`, and the others still
// load. `problem` stays None in that case, so a caller has to look at `message` as well.
ImportProfilesLoad LoadImportProfiles(const QString& bookPath) {
    ImportProfilesLoad result;
    const CompanionProblem problem =
        ReadCompanionModule(bookPath, ImportProfileModule(), [&](CompanionStore& db) {
            CompanionStatement rows =
                db.prepare("SELECT name, body FROM import_profile ORDER BY id");
            while (rows.next()) {
                const QString name = rows.text(0);
                const StatementProfileRead read = ReadStatementProfile(rows.text(1).toUtf8());
                if (!read.profile) {
                    result.message += u"取込設定「"_qs + name + u"」を読めません: "_qs +
                                      read.problem.text() + u'\n';
                    continue;
                }
                result.profiles.push_back(*read.profile);
            }
            // `next()` returning false ends the loop both after the last row and on an error; this
            // tells the two apart.
            return !rows.failed();
        });
    if (problem != CompanionProblem::None) {
        result.problem = problem;
        result.message += CannotMessage(u"取込設定を読めません: ", problem);
    }
    return result;
}

// Inserts a new name, or replaces the text of an existing one while its row keeps its id and so
// its place in the list.
ImportProfileSave SaveImportProfile(const QString& bookPath, const StatementProfile& profile) {
    ImportProfileSave result;
    const CompanionProblem problem =
        WriteCompanionModule(bookPath, ImportProfileModule(), [&](CompanionStore& db) {
            CompanionStatement put = db.prepare(
                "INSERT INTO import_profile (name, body) VALUES (?1, ?2)"
                " ON CONFLICT (name) DO UPDATE SET body = excluded.body");
            if (!put.ok()) {
                return false;
            }
            put.bind(1, profile.name);
            put.bind(2, WriteStatementProfile(profile));
            return put.run();
        });
    if (problem != CompanionProblem::None) {
        result.ok = false;
        result.problem = problem;
        result.message = CannotMessage(u"取込設定を保存できません: ", problem);
    }
    return result;
}

// Any message from loading stops the rename, even one about a different profile that cannot be
// read, because its name could not be compared with `to`.
ImportProfileSave RenameImportProfile(const QString& bookPath, const QString& from,
                                      const QString& to) {
    ImportProfilesLoad stored = LoadImportProfiles(bookPath);
    if (!stored.message.isEmpty()) {
        return ImportProfileSave{false, stored.problem, stored.message};
    }
    auto named = [&](const QString& name) {
        return std::find_if(stored.profiles.begin(), stored.profiles.end(),
                            [&](const StatementProfile& p) { return p.name == name; });
    };
    const auto it = named(from);
    // An unknown `from` or an unchanged name writes nothing and returns the same default result as
    // a successful rename.
    if (it == stored.profiles.end() || from == to) {
        return {};
    }
    // Checked ahead of the update, which the unique name column would reject, so that the user
    // gets a message naming the conflict.
    if (named(to) != stored.profiles.end()) {
        return ImportProfileSave{
            false, CompanionProblem::None,
            u"取込設定「"_qs + to + u"」はもうあります。別の名前にしてください。"_qs};
    }
    // The name also lives in the text form, which is where loading takes it from, so the body has
    // to be written anew together with the name column.
    StatementProfile renamed = *it;
    renamed.name = to;
    ImportProfileSave result;
    const CompanionProblem problem =
        WriteCompanionModule(bookPath, ImportProfileModule(), [&](CompanionStore& db) {
            // In place, so the profile keeps its position in the list.
            CompanionStatement put =
                db.prepare("UPDATE import_profile SET name = ?2, body = ?3 WHERE name = ?1");
            if (!put.ok()) {
                return false;
            }
            put.bind(1, from);
            put.bind(2, to);
            put.bind(3, WriteStatementProfile(renamed));
            return put.run();
        });
    if (problem != CompanionProblem::None) {
        result.ok = false;
        result.problem = problem;
        result.message = CannotMessage(u"取込設定の名前を変えられません: ", problem);
    }
    return result;
}

// Deleting a name that is not stored matches no row and still counts as success.
ImportProfileSave DeleteImportProfile(const QString& bookPath, const QString& name) {
    ImportProfileSave result;
    // Without a companion file there is nothing to delete, so no write is started.
    if (!QFileInfo(CompanionPathFor(bookPath)).isFile()) {
        return result;
    }
    const CompanionProblem problem =
        WriteCompanionModule(bookPath, ImportProfileModule(), [&](CompanionStore& db) {
            CompanionStatement drop = db.prepare("DELETE FROM import_profile WHERE name = ?1");
            if (!drop.ok()) {
                return false;
            }
            drop.bind(1, name);
            return drop.run();
        });
    if (problem != CompanionProblem::None) {
        result.ok = false;
        result.problem = problem;
        result.message = CannotMessage(u"取込設定を削除できません: ", problem);
    }
    return result;
}
