#pragma once

#include <QString>
#include <vector>

#include "companion/companion_store.h"
#include "journal/statement_profile.h"

// The import profiles module of the companion file: the profiles of one book
// (how each bank's statement is read, into which account, with which rules),
// kept by name in their text form, so that what a profile file says and what
// the companion holds read the same way.

struct ImportProfilesLoad {
    std::vector<StatementProfile> profiles;  // in the order they were first saved
    CompanionProblem problem = CompanionProblem::None;
    QString message;  // what could not be read, for the user; empty when all was
};
// Reads only; a book without a companion, or without profiles, has none.
ImportProfilesLoad LoadImportProfiles(const QString& bookPath);

struct ImportProfileSave {
    bool ok = true;
    CompanionProblem problem = CompanionProblem::None;
    QString message;
};
// Keeps `profile` under its name, replacing one of the same name.
ImportProfileSave SaveImportProfile(const QString& bookPath, const StatementProfile& profile);

// The profile `from` kept under the name `to`; refused (ok false, told) when
// another profile has that name already.
ImportProfileSave RenameImportProfile(const QString& bookPath, const QString& from,
                                      const QString& to);
// The profile `name` no longer kept; one that is not there is no failure.
ImportProfileSave DeleteImportProfile(const QString& bookPath, const QString& name);
