#pragma once

#include "cli/report_cli.h"

// torivo-report's "history": the correction and deletion history beside a book
// as a table (the history window's), filtered by the days of change.
CliCommand HistoryCliCommand();
