#pragma once

class QLineEdit;

// Rewrites an amount field "#,##0" with ReformatAmount every time the focus
// leaves it (editingFinished misses exits without an edit).
void ReformatOnFocusOut(QLineEdit* field);
