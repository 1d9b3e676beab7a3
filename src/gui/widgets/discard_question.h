#pragma once

#include <QString>

class Prompts;

// The question a window with edits of its own asks before キャンセル, Esc or
// its close box throws them away (four Esc presses meant for the input method
// must not drop a chart of accounts typed in).
QString DiscardEditsQuestion();
// True when the user lets the edits go; the default answer keeps them.
bool MayDiscardEdits(Prompts& prompts);
