#include "cli/pdf_cli_output.h"
#include "cli/png_cli_output.h"
#include "cli/report_cli.h"
#include "cli/xls_cli_output.h"

namespace {

std::vector<CliOutputOption>& Registered() {
    static std::vector<CliOutputOption> options = {
        PdfCliOutputOption(),
        XlsCliOutputOption(),
        PngCliOutputOption(),
    };
    return options;
}

}  // namespace

// The output options beside --format: each writes a report its own way.
const std::vector<CliOutputOption>& CliOutputOptions() {
    return Registered();
}

void AddCliOutputOption(const CliOutputOption& option) {
    for (const CliOutputOption& o : Registered()) {
        if (qstrcmp(o.name, option.name) == 0) {
            return;
        }
    }
    Registered().push_back(option);
}
