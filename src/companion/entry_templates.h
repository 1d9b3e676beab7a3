#pragma once

#include <QString>
#include <vector>

#include "companion/companion_store.h"
#include "journal/voucher.h"

// 定型仕訳: entries the user keeps under a name (「家賃」「給与」) to call up
// instead of typing them again. Each is a voucher without a date: one line for
// the entry panel, several for the 振替伝票 window; an amount may be left empty
// for the user to give each time. They belong to the book and live in its
// companion file, in a table of their own.
struct EntryTemplate {
    QString name;
    std::vector<VoucherLine> lines;
};

struct TemplateReadResult {
    bool ok = true;
    QString message;                       // why they could not be read; empty when ok
    std::vector<EntryTemplate> templates;  // in the order the user keeps them
};

// The templates beside `bookPath`; none (and ok) when it has no companion yet
// or the companion has no templates.
TemplateReadResult ReadEntryTemplates(const QString& bookPath);

// Replaces the templates beside `bookPath` with `templates`; the message says
// why not when it returns false.
bool WriteEntryTemplates(const QString& bookPath, const std::vector<EntryTemplate>& templates,
                         QString* message);

const CompanionModule& EntryTemplateModule();
