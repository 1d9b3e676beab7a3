#include "app/report_cli.h"

// The output options beside --format: each writes a report its own way.
const std::vector<CliOutputOption>& CliOutputOptions() {
    static const std::vector<CliOutputOption> options = {};
    return options;
}
