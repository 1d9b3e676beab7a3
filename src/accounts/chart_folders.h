#pragma once

#include <QStringList>

// Where charts of accounts are looked for: "charts" beside the program, then in
// the installed data folder (share/torivo), then the user's own
// ($XDG_DATA_HOME/torivo/charts), where a user or an accounting office adds
// theirs.
QStringList ChartFolders();

// The user's own chart folder ($XDG_DATA_HOME/torivo/charts).
QString UserChartFolder();
