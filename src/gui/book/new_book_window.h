#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <vector>

#include "accounts/chart_file.h"

struct AppContext;
class MainWindowLink;
class Form2;
class Form3;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The new-book window: an empty book (without accounts or with a chart of
// accounts from a chart file), or one that takes over the accounts and basic
// information of a previous book file with the closing balances of its
// balance-sheet accounts as opening balances and the year's profit in equity.
class Form4 : public QDialog {
    Q_OBJECT
  public:
    explicit Form4(QWidget* parent = nullptr);

    // As newly opened: an empty book chosen. The chart chosen stays.
    void Reset();

    // The charts Combo1 offers after its first item, 科目なし; chart files
    // that do not read are said in Label2, their problems in its tooltip.
    void SetCharts(const std::vector<ChartListing>& charts, const QStringList& problems = {});
    // The file of the chart chosen for an empty book; empty for none.
    QString ChosenChartPath() const;

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // take over from a previous file
    QRadioButton* Option2 = nullptr;  // an empty book
    QLabel* Label1 = nullptr;         // 科目表
    QComboBox* Combo1 = nullptr;      // the chart an empty book starts with
    QLabel* Label2 = nullptr;         // chart files that do not read
    QPushButton* Command2 = nullptr;  // 次へ
    QPushButton* Command3 = nullptr;  // キャンセル
};

// The new-book sequence Form4 → Form3 → Form2, each window shown beside the
// main window without blocking it; 戻る goes one window back. The sequence
// is a child of the main window and ends (its windows with it) on the last
// window's 完了 or on any キャンセル.
class NewBookSequence : public QObject {
    Q_OBJECT
  public:
    NewBookSequence(AppContext& context, MainWindowLink& main);
    ~NewBookSequence() override;

    // The running sequence of this main window, or nullptr.
    static NewBookSequence* Of(MainWindowLink& main);

    Form4* form4() const { return form4_; }
    Form3* form3() const { return form3_; }
    Form2* form2() const { return form2_; }

    // Shows Form4 as newly opened; FilePath becomes "".
    void ShowForm4();

    // Where the charts of accounts are looked for (ChartFolders() unless set).
    void SetChartFolders(const QStringList& folders) { chartFolders_ = folders; }

    void OnForm4Next();    // Form4 次へ
    void OnForm4Cancel();  // Form4 キャンセル
    void OnForm3Next();    // Form3 次へ
    void OnForm3Back();    // Form3 戻る
    void OnForm2Back();    // Form2 戻る

  private:
    // reload: the fields from the book, else as the user left them.
    void ShowForm3(bool reload);
    void DiscardForm2();
    // Ends the sequence: every window of it closes.
    void End();
    // The chosen chart's accounts into the book; false after its message when
    // the file no longer reads.
    bool TakeChart(const QString& path);
    // Back to the empty book of the new-book command, Form4 still open.
    void ForgetTakeOver();

    AppContext& ctx_;
    MainWindowLink& main_;
    QPointer<Form4> form4_;
    QPointer<Form3> form3_;
    QPointer<Form2> form2_;
    QStringList chartFolders_;
    bool ending_ = false;
};

// Menu item `new`: asks, empties the book and the main window, and starts the
// new-book sequence. A new book has no file until it is saved.
void NewBookCommand(MainWindowLink& main);

// The take-over: loads `path` with LoadBook; when it loaded, shows what the
// carry-over books (the profit into equity, 年度 and 決算期) and asks; on Yes
// every balance-sheet account opens with its balance over the whole journal,
// the equity account with the profit, the income-statement accounts at zero,
// with the next 年度 and 決算期. The journal and the remembered file name are
// emptied and FilePath is "" whether or not the load succeeded. Failed, after
// its message, when a journal row of the loaded book could not be read (the
// book then stays as loaded); Declined when the user said No (the book is as
// loaded).
enum class TakeOverResult { CarriedOver, Failed, Declined };
TakeOverResult TakeOverPreviousBook(MainWindowLink& main, const QString& path);
