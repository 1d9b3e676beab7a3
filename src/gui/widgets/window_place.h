#pragma once

#include <QSize>

class QWidget;

// A window hidden and shown again (the new-book sequence's 戻る and 次へ)
// comes back where it was, where the user may have moved it: re-centred over
// its owner at every show, it crept down by its title bar each time.
void KeepPlaceAcrossShows(QWidget* window);

// A fixed dialog of the design's size, or larger where its texts need it:
// not resizable and without a maximise button, also after its fonts and
// style are applied at the first show.
void FixDialogSize(QWidget* dialog, QSize design);
