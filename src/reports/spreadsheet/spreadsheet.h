#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// The spreadsheet application as the report writers see it: an application
// that opens template workbooks, a workbook of worksheets, and rectangles of
// cells with values and formats. The writers know nothing else, so the same
// code fills the workbook LibreOffice Calc saves or prints (filled in memory
// from the template's flat text, flat_workbook.h) or the one the tests read.
//
// Rows and columns are 1-based (A = 1). Sheet indices are 1-based.
//
// Errors: every operation that fails throws SpreadsheetError, whose message
// is a complete Japanese sentence for the user naming the cause. Nothing else
// leaves an implementation. The output driver catches it and ends the output.

class SpreadsheetError : public std::runtime_error {
  public:
    explicit SpreadsheetError(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// Thrown by saveAs and printSheets when the hand-over check kept the finished
// workbook back: nothing was written in the target's place, nothing printed.
class SpreadsheetStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "kept back before the hand-over"; }
};

// A cell's content: empty, a number, or literal text (never a formula).
// Keep, inside a block of values, leaves that cell as it is.
struct CellValue {
    enum class Kind { Empty, Number, Text, Keep };
    Kind kind = Kind::Empty;
    double number = 0;
    QString text;

    static CellValue Empty() { return {}; }
    static CellValue Number(double value) { return {Kind::Number, value, {}}; }
    static CellValue Text(const QString& value) { return {Kind::Text, 0, value}; }
    static CellValue Keep() { return {Kind::Keep, 0, {}}; }

    bool isEmpty() const { return kind == Kind::Empty; }
    friend bool operator==(const CellValue&, const CellValue&) = default;
};

// A rectangle of cells, first and last row and column inclusive.
struct CellRange {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;

    static CellRange Cell(int row, int column) { return {row, column, row, column}; }
    static CellRange Row(int row, int firstColumn, int lastColumn) {
        return {row, firstColumn, row, lastColumn};
    }
    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastColumn - firstColumn + 1; }
    bool contains(int row, int column) const {
        return row >= firstRow && row <= lastRow && column >= firstColumn && column <= lastColumn;
    }
    friend bool operator==(const CellRange&, const CellRange&) = default;
};

// The formats the writers use, with the values the automation interface of
// the original design gave them.
enum class HorizontalAlignment { Center = -4108, Distributed = -4117 };
enum class VerticalAlignment { Center = -4108 };
enum class LineStyle { None = 0, Continuous = 1, Double = -4119 };
enum class LineWeight { Default = 0, Hairline = 1, Thin = 2 };
enum class BorderEdge { Top = 8, Bottom = 9 };

// One border line. Its colour is always the automatic one (-4105).
struct BorderLine {
    LineStyle style = LineStyle::None;
    LineWeight weight = LineWeight::Default;  // Default: the style's own weight
    friend bool operator==(const BorderLine&, const BorderLine&) = default;
};

class Worksheet {
  public:
    virtual ~Worksheet();

    virtual QString name() const = 0;
    // Refused names (see SheetNameProblem) throw; the sheet keeps its name.
    virtual void setName(const QString& name) = 0;

    // Writes a block of values with its top left cell at (row, column);
    // values[r][c] goes to (row + r, column + c). Rows may differ in length.
    // Cells given as Keep are left as they are.
    virtual void setValues(int row, int column,
                           const std::vector<std::vector<CellValue>>& values) = 0;
    void setValue(int row, int column, const CellValue& value) {
        setValues(row, column, {{value}});
    }
    virtual CellValue value(int row, int column) const = 0;

    virtual void setShrinkToFit(const CellRange& range) = 0;
    virtual void setHorizontalAlignment(const CellRange& range, HorizontalAlignment align) = 0;
    virtual void setVerticalAlignment(const CellRange& range, VerticalAlignment align) = 0;
    virtual void setIndent(const CellRange& range) = 0;  // one indent level
    // Distributed, vertically centred and indented at once: the account cells.
    virtual void setDistributedIndented(const CellRange& range) = 0;
    virtual void merge(const CellRange& range) = 0;

    // The whole border collection: the outline and every line between cells.
    virtual void setBorders(const CellRange& range, const BorderLine& line) = 0;
    // One outer edge of each range only (each range on its own, as if one
    // after the other).
    virtual void setBorderEdge(const std::vector<CellRange>& ranges, BorderEdge edge,
                               const BorderLine& line) = 0;
    void setBorderEdge(const CellRange& range, BorderEdge edge, const BorderLine& line) {
        setBorderEdge(std::vector<CellRange>{range}, edge, line);
    }

    // Makes this the active sheet, then selects one of its cells.
    virtual void activate() = 0;
    virtual void selectCell(int row, int column) = 0;
};

class Workbook {
  public:
    virtual ~Workbook();

    virtual int sheetCount() const = 0;
    // The names of all sheets, in order.
    virtual QStringList sheetNames() const = 0;
    // A handle to the sheet now at `index`; it keeps naming that same sheet
    // when others are inserted or removed. Throws when there is no such sheet.
    virtual std::unique_ptr<Worksheet> sheet(int index) = 0;
    // Inserts a copy of `source` right after `after` (names are the
    // application's own until renamed).
    virtual void copySheetAfter(const Worksheet& source, const Worksheet& after) = 0;
    virtual void deleteSheet(const Worksheet& sheet) = 0;

    // Adds a link to a place inside the workbook at the selected cell of the
    // active sheet. `subAddress` is "<sheet name>!A1" (the name unquoted);
    // the external address is always empty. The cell shows `textToDisplay`.
    virtual void addHyperlinkAtSelection(const QString& subAddress,
                                         const QString& textToDisplay) = 0;

    // Prints the given sheets, in workbook order, each with its own page
    // set-up, as one print job; the other sheets are not printed.
    virtual void printSheets(const std::vector<int>& indices) = 0;

    // Writes the whole workbook to `path` in the format its extension names
    // (".xls" and anything else: Excel 97; ".xlsx"; ".ods"), replacing a file
    // that is there. The template it came from is never written.
    virtual void saveAs(const QString& path) = 0;

    // Asked once by saveAs and printSheets, at the last point where nothing
    // has left the program: the finished file is not yet in the target's
    // place, the office's printing does not have the job. False keeps it back
    // (SpreadsheetStopped is thrown). Unset: always handed over.
    void setHandOverCheck(std::function<bool()> check) { handOverCheck_ = std::move(check); }

  protected:
    // Throws SpreadsheetStopped when the check keeps the workbook back.
    void checkHandOver() const {
        if (handOverCheck_ && !handOverCheck_()) {
            throw SpreadsheetStopped();
        }
    }

  private:
    std::function<bool()> handOverCheck_;
};

// Where a spreadsheet print goes: the named printer queue (empty: the
// default one), or, when `pdfPath` is set, a PDF file instead of a printer.
struct SpreadsheetPrintTarget {
    QString printerName;
    QString pdfPath;
    QString jobName;  // the print job's name: the report's title
};

class SpreadsheetApp {
  public:
    virtual ~SpreadsheetApp();

    virtual void setDisplayAlerts(bool on) = 0;
    virtual void setVisible(bool on) = 0;
    virtual void setPrintTarget(const SpreadsheetPrintTarget& target) = 0;
    // Opens an untitled copy of the template, which itself is never written.
    virtual Workbook& openTemplate(const QString& path) = 0;
    // Told before the template opens when the workbook will be saved at
    // `path`, so an application can make that format its own way.
    virtual void setSaveTarget(const QString& path) { (void)path; }
    // Ends the application without saving or asking. Safe to call twice; an
    // implementation also ends itself when destroyed.
    virtual void quit() = 0;
};

// Why the spreadsheet application would refuse `name` for a sheet, as a
// message for the user, or the empty text when the name is acceptable: empty,
// longer than 31 characters, containing one of : \ / ? * [ ], or already used
// by another sheet (letter case ignored).
QString SheetNameProblem(const QString& name, const QStringList& otherSheetNames);

// `name` when a sheet can bear it; otherwise a name it can: the characters
// : \ / ? * [ ] (and a leading or trailing "'") replaced by "_", cut to 31
// characters, and, where another sheet has it already (letter case ignored),
// made unique with " (2)", " (3)", ... An empty name becomes "科目".
QString UsableSheetName(const QString& name, const QStringList& otherSheetNames);

// The rows of an Excel 97 sheet.
constexpr int kXlsRows = 65536;

// The rows a sheet has in the format `path`'s extension names: 65,536 for
// Excel 97 (".xls" and anything else), 0 for no limit that matters.
int SaveFormatRows(const QString& path);

// Why a workbook whose sheets use rows up to `lastRow` cannot be written to
// `path` in the format its extension names (an .xls sheet ends at row
// 65,536, and a longer one would be cut short), or the empty text.
QString SaveFormatProblem(const QString& path, int lastRow);

// Why a workbook must not be written at `path`, or the empty text: its folder
// is missing or cannot be written, it exists and is not a regular file (a
// folder, a device, a named pipe: ResolveOutputTarget), it is read-only (no
// write permission for anyone, or none for this user), or LibreOffice holds it
// open (its lock file ".~lock.NAME#" lies beside it; the message says whose it
// is). A lock that an office of this machine left when it crashed (the lock
// names this host, the office's profile is this user's, and no process has
// the file open) holds nothing: it is no problem, and ReplaceFileWith removes
// it. A link is judged by the file it points to.
QString SaveTargetProblem(const QString& path);

// The message of a save that found no room on the disk of `path`'s folder.
QString DiskFullMessage(const QString& path);

// A pattern for QTemporaryDir in the temporary folder, for the work of the
// office: its profile and the documents handed to it or made by it. The name
// carries this process's id, so the next office started clears away what a
// killed program left.
QString OfficeTemporaryFolderPattern();

// Writes a workbook file in place of `path` without ever leaving it half
// written: `write` gets a new empty file beside the target to fill (briefly:
// the office writes into a work folder of its own first), which then
// takes the target's place (keeping an existing file's permissions; a new one
// gets what the umask gives). A link is followed, so it stays a link. Throws
// SpreadsheetError when SaveTargetProblem refuses the target or the file
// cannot be put in place; whatever `write` throws passes through, and the
// temporary file is gone either way.
// `keep`, when given, is asked after `write` and before the file takes the
// target's place: false removes it and throws SpreadsheetStopped.
void ReplaceFileWith(const QString& path,
                     const std::function<void(const QString& temporary)>& write,
                     const std::function<bool()>& keep = {});

// A template the application cannot open as a workbook, or one without the
// sheet a writer fills: "ひな形ファイルが壊れています。" and the file.
QString TemplateDamagedMessage(const QString& path);
