#pragma once

class QComboBox;

// The suggestion list under an editable account box: the box's own
// completer shown as a list that never takes the keyboard (the box keeps the
// focus, so the input method keeps composing into the box). While the list is
// open the arrows, page keys and Esc work it; Enter or Tab on a highlighted
// suggestion takes it into the box and does nothing more. The list closes
// whenever the focus leaves the box, however it leaves, and never opens for a
// box that has lost the focus.
//
// Call it once the window's own key filters are in place: the list's keys
// come before them.
void ListSuggestions(QComboBox* box);
