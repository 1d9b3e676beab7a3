/*
 * Opens the companion store for one module at a time and hands it to a callback, turning each
 * outcome, a thrown std::exception included, into one CompanionProblem. Reading checks the file,
 * then the module's stored version, and only then runs the callback; writing goes through begin,
 * migrate, callback and commit in that order.
 */
#include "companion/module_access.h"

#include <QFileInfo>
#include <exception>

CompanionProblem ReadCompanionModule(const QString& bookPath, const CompanionModule& module,
                                     const std::function<bool(CompanionStore&)>& read) {
    const QString path = CompanionPathFor(bookPath);
    if (bookPath.isEmpty() || !QFileInfo(path).isFile()) {
        return CompanionProblem::None;
    }
    try {
        CompanionStore db(path, CompanionStore::Access::Read);
        if (!db.ok()) {
            return db.problem();
        }
        const int version = db.moduleVersion(module.name);
        if (!db.ok()) {
            return db.problem();
        }
        // Version 0 counts as a module not stored here, so `read` is not run: its SELECTs would
        // name tables that need not exist.
        if (version == 0) {
            return CompanionProblem::None;
        }
        if (version > module.version()) {
            return CompanionProblem::NewerVersion;
        }
        const bool usable = read(db);
        // The store's problem is looked at before `usable`, so a `read` that returned false
        // because of it reports that cause and not Damaged.
        if (!db.ok()) {
            return db.problem();
        }
        return usable ? CompanionProblem::None : CompanionProblem::Damaged;
    } catch (const std::exception&) {
        return CompanionProblem::Damaged;
    }
}

CompanionProblem WriteCompanionModule(const QString& bookPath, const CompanionModule& module,
                                      const std::function<bool(CompanionStore&)>& write) {
    try {
        CompanionStore db(CompanionPathFor(bookPath), CompanionStore::Access::Write, bookPath);
        if (!db.ok() || !db.begin() || !db.migrate(module)) {
            return db.problem();
        }
        if (!write(db) || !db.commit()) {
            // A statement that failed without the store noticing is still a failure.
            const CompanionProblem problem = db.ok() ? CompanionProblem::Other : db.problem();
            // The problem is taken before this call, so the rollback cannot alter what is
            // reported.
            db.rollback();
            return problem;
        }
    } catch (const std::exception&) {
        return CompanionProblem::Damaged;
    }
    return CompanionProblem::None;
}
