#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>

struct AppContext;
class MainWindowLink;
class Form2;
class Form3;
class QGroupBox;
class QPushButton;
class QRadioButton;

// The new-book window: an empty book, or one that takes over the accounts and
// basic information of a previous book file with the closing balances of its
// balance-sheet accounts as opening balances.
class Form4 : public QDialog {
    Q_OBJECT
  public:
    explicit Form4(QWidget* parent = nullptr);

    // As newly opened: an empty book chosen.
    void Reset();

    QGroupBox* Frame1 = nullptr;
    QRadioButton* Option1 = nullptr;  // take over from a previous file
    QRadioButton* Option2 = nullptr;  // an empty book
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

    AppContext& ctx_;
    MainWindowLink& main_;
    QPointer<Form4> form4_;
    QPointer<Form3> form3_;
    QPointer<Form2> form2_;
    bool ending_ = false;
};

// Menu item `new`: asks, empties the book and the main window, and starts the
// new-book sequence. A new book has no file until it is saved.
void NewBookCommand(MainWindowLink& main);

// The take-over: loads `path` with LoadBook; when it loaded, every
// balance-sheet account's opening balance becomes its balance over the whole
// journal. The journal and the remembered file name are emptied and FilePath
// is "" whether or not the load succeeded. False, after its message, when a
// journal row of the loaded book could not be read (the book then stays as
// loaded).
bool TakeOverPreviousBook(MainWindowLink& main, const QString& path);
