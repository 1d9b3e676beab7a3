#pragma once

#include <QString>

class MainWindowLink;

// Moving the whole book between memory and a book file, with the questions and
// messages the user sees, and the three file commands of the main window.

enum class SaveMode { Overwrite, AskName };
enum class SaveResult { Saved, Failed, Cancelled };

// Loads the book at `path` into memory and shows it. Asks first when a book is
// open; reports a missing or unreadable file. A failed load leaves the book,
// FilePath and the status bar as they were. Henkou is left alone.
bool LoadBook(MainWindowLink& form, const QString& path);

// Writes the book and its companion to `path` (Overwrite, when that file
// exists) or to a file chosen in the save dialog. Cancelled is silent; Failed
// after the too-many-accounts message or a write error, whose cause goes to
// `failureCause` for the caller's message. A book saved while its companion
// or backup could not be written is Saved, after one message saying so.
// Henkou is left alone.
SaveResult SaveBook(MainWindowLink& form, SaveMode mode, const QString& path,
                    QString* failureCause = nullptr);

// Menu item `open` and the toolbar's "ファイルを開く".
void OpenBookCommand(MainWindowLink& form);
// Menu item `uwagaki` and the toolbar's "上書き保存".
void OverwriteSaveCommand(MainWindowLink& form);
// Menu item `namehozon`.
void SaveAsCommand(MainWindowLink& form);
// Menu item `fukugen`: the backups in a list with their times and books; the
// chosen one (book and companion) is loaded as an unsaved book without a
// file, so the next save asks for a name.
void RestoreBackupCommand(MainWindowLink& form);
