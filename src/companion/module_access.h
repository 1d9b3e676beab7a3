#pragma once

#include <QString>
#include <functional>

#include "companion/companion_store.h"

// The one way the small modules beside a book read and write their tables,
// so each says only what it reads or writes.

// Opens the companion beside `bookPath` for reading and runs `read` on it when
// `module`'s tables are there and not newer than this program knows. No
// companion, or a companion without the module, is nothing to read: None.
// `read` returns false when what it read is not usable; the store's problem
// then names why (Damaged when the store saw nothing wrong).
CompanionProblem ReadCompanionModule(const QString& bookPath, const CompanionModule& module,
                                     const std::function<bool(CompanionStore&)>& read);

// Writes `module`'s tables in one transaction: the companion opened (made when
// missing, after the book), the module migrated, `write` run and committed;
// rolled back on any failure. None when everything was written.
CompanionProblem WriteCompanionModule(const QString& bookPath, const CompanionModule& module,
                                      const std::function<bool(CompanionStore&)>& write);
