#pragma once

#include "cli/report_cli.h"

// --png FILE: the chart of a monthly trend as a PNG image. Qt Charts draws
// through widgets, so the executable makes a QApplication when it is asked for.
CliOutputOption PngCliOutputOption();
bool PngRequested(int argc, char** argv);
