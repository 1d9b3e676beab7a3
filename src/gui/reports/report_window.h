#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

#include "gui/reports/report_output.h"
#include "gui/reports/report_table_model.h"
#include "gui/reports/report_target_box.h"
#include "ledger/report_source.h"
#include "ledger/report_table.h"
#include "ledger/tax_report_inputs.h"
#include "reports/spreadsheet/spreadsheet_output.h"

struct AppContext;
class Form16;
class ProgressSink;
class Prompts;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;
class UpDown;

// 表示・印刷設定 — the report window. The user picks a report, a period, an
// output mode and the two ledger options; 実行 fills the shared current
// request, computes the report into the window's table and shows, prints or
// saves it. The buttons under the list print or export again the report the list
// shows.
// Modeless beside the main window; closing it deletes it, the two requests
// stay in the AppContext.
class Form12 : public QDialog {
    Q_OBJECT

  public:
    explicit Form12(AppContext& context, QWidget* owner = nullptr);
    ~Form12() override;

    ReportTable& table() { return table_; }
    Form16& progressWindow() { return *progress_; }

    // The spreadsheet application of the Excel outputs (LibreOffice Calc in
    // the program; tests put an in-memory one here).
    SpreadsheetAppFactory spreadsheetApp;
    // Installed printers; nullopt asks the system. Tests pass an empty list so
    // that nothing ever reaches a real printer.
    std::optional<QStringList> printerNames;
    // Folders searched for the templates; empty: the usual ones.
    QStringList templateFolders;

    // The buttons' commands.
    void OnExecute();       // Command2 実行, Enter, double-click in Combo4
    void OnExcelSave();     // Command3 Excel保存
    void OnExcelPrint();    // Command4 Excel印刷
    void OnPrint();         // Command6 印刷
    void OnPrinterSetup();  // Command5 プリンタを確認・変更
    void OnTrendChart();    // CommandChart グラフ: the chart of the monthly trend

    // The target options as a mouse release over them changes them: Combo4 is
    // refilled for the selected target.
    void OnTargetChosen();
    // Leaving Combo4.
    void OnLeaveTargetBox();
    // The resize rule, from the outer size.
    void ApplyResizeRule();

    // Controls, named as in the design.
    QGroupBox* Frame3 = nullptr;
    QRadioButton *Option1 = nullptr, *Option2 = nullptr, *Option6 = nullptr, *Option10 = nullptr;
    QLabel *Label5 = nullptr, *Label9 = nullptr;
    ReportTargetBox* Combo4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QRadioButton *Option8 = nullptr, *Option7 = nullptr, *Option9 = nullptr;
    QLineEdit* Text2 = nullptr;
    UpDown* UpDown2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    UpDown* UpDown1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QRadioButton *Option3 = nullptr, *Option11 = nullptr, *Option4 = nullptr, *Option5 = nullptr;
    QPushButton* Command2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QCheckBox *Check1 = nullptr, *Check2 = nullptr;
    QCheckBox* Check3 = nullptr;  // 決算整理仕訳を除く (the statements and the trial balance)
    QGroupBox* Frame6 = nullptr;
    QPushButton* Command5 = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QTableView* ListView1 = nullptr;
    QPushButton *Command6 = nullptr, *Command3 = nullptr, *Command4 = nullptr, *Command1 = nullptr;
    QPushButton* CommandChart = nullptr;
    // 前期比較, 前年同月 and 構成比: columns and rows added to the statements.
    QCheckBox *CheckCompare = nullptr, *CheckSameMonth = nullptr, *CheckComposition = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildTargetFrame();
    void BuildPeriodFrame();
    void BuildModeFrame();
    void BuildOptionsAndPrinter();
    void BuildList();
    void BuildExtrasRow();
    ReportExtras ChosenExtras() const;
    // The request's extras into the table: last year's book opened only to
    // be read, a change since the carry-over told. False after a box.
    bool AddExtras(Prompts& prompts, const ReportRequest& request, ReportTable& table);
    void Load();
    void OnPeriodChosen();
    // A date box left with a text that is no date: says so and goes back.
    void CheckDateOnLeaving(QLineEdit* box);
    // Clears the table, runs the output, shows the result.
    bool RunOutput(const ReportRequest& request, OutputMode mode, const QString& filePath);
    // Makes the spreadsheet application of the next output before a file or
    // printer is asked for: without the office the question would be for
    // nothing. False after an error box saying why.
    // False, told, for a report without a workbook or when the office cannot start.
    // For a save (`saving`) without the office, the application of our own
    // .xlsx writer instead, and the file dialog asks for an .xlsx.
    bool PrepareSpreadsheetApp(ReportKind kind, bool saving = false);
    // The report the buttons under the list output again: the one whose run
    // filled the list; in a window that has run none, the latest report of the
    // program's run.
    const ReportRequest& ShownRequest() const;
    // ShownRequest as the buttons under the list output it now: a ledger
    // under its account's name of today. nullopt after an error box when the
    // account is gone.
    std::optional<ReportRequest> RequestToOutputAgain();
    // The list holds a report made before the book last changed.
    bool ShownIsOutOfDate() const;
    ReportOutputContext OutputContext(Prompts& prompts, ProgressSink& progress);
    void ShowTable();
    void ShowCaption();

    AppContext& ctx_;
    ReportTable table_;
    ReportTableModel* model_ = nullptr;
    Form16* progress_ = nullptr;
    bool checkingDate_ = false;
    std::optional<ReportRequest> shown_;           // the request of the latest run into the list
    ReportSource shownSource_;                     // what of the book that run read
    std::unique_ptr<SpreadsheetApp> preparedApp_;  // made by PrepareSpreadsheetApp
    bool xlsxOnly_ = false;                        // no office: only an .xlsx can be saved
    TaxReportInputs taxInputs_;                    // taken anew for every output
};
