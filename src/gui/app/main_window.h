#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QString>
#include <functional>

#include "companion/entry_templates.h"
#include "gui/app/recent_books.h"
#include "gui/widgets/entry_fields.h"
#include "gui/widgets/main_window_link.h"
#include "journal/description_dictionary.h"

struct AppContext;
class JournalFilterModel;
class JournalModel;
class JournalSearchRow;
class QAction;
class DescriptionCompleter;
class ElidedPathLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;
class QToolBar;
class TaxCategoryBox;
class UpDown;

// The main window: basic information, journal entry, balance inquiry, the
// journal list, the menus and the toolbar. Controls keep their design names,
// as members and as objectName.
class Form1 : public QMainWindow, public EntryFields, public MainWindowLink {
    Q_OBJECT
  public:
    explicit Form1(AppContext& context, QWidget* parent = nullptr);
    ~Form1() override;

    // MainWindowLink: what the other windows use of this one.
    AppContext& context() override { return ctx_; }
    JournalModel& journalModel() override { return *journalModel_; }
    QWidget& OwnerWidget() override { return *this; }
    void RefillAccountBoxes() override;
    void SetAccountBoxNames(const QStringList& names) override;
    void ClearAccountBoxes() override;
    // Label14/Label16/Label18 from book.company.
    void ShowBasicInfo() override;
    // Label12 and Label9.
    void ClearInquiryResult() override;
    void SetStatusPath(const QString& path) override;
    QString StatusPath() const override;
    int SelectedJournalRow() const override;
    void SelectJournalRow(int position) override;
    void BookOpened() override;
    void KeepAsTemplate(const std::vector<VoucherLine>& lines, QWidget* parent) override;

    // Outer size and place in twips, as the settings file keeps them.
    int OuterHeightTwips() const;
    int OuterWidthTwips() const;
    int OuterTopTwips() const;
    int OuterLeftTwips() const;
    void SetOuterHeightTwips(int twips);
    void SetOuterWidthTwips(int twips);
    void SetOuterTopTwips(int twips);
    void SetOuterLeftTwips(int twips);
    // 0 normal, 1 minimised, 2 maximised.
    int WindowStateCode() const;
    void SetWindowStateCode(int code);
    // The outer size and place the window has, or goes back to on restore-down
    // when it is maximised or minimised, in pixels.
    QRect NormalOuterGeometry() const;
    // Outer size and place in pixels; the size holds once the window is framed.
    void SetOuterGeometry(const QRect& outer);
    // Moves and, where it must, shrinks the window into the work area of the
    // screen it is on, so that all of it, its title bar included, can be reached.
    void FitIntoWorkArea();

    // Commands of the menus, toolbar and buttons.
    void OnAddEntry();        // Command5, Enter in the window
    void OnBalanceInquiry();  // Command1
    void OnOpen();            // open
    void OnOverwriteSave();   // uwagaki
    void OnSaveAs();          // namehozon
    void OnRestoreBackup();   // fukugen
    void OnPrinterSetup();    // menuPrintSet
    void OnOptions();         // menuOption
    void OnAbout();           // varsion
    void OnToolbarButton(const QString& key);
    // Windows of their own (new book, basic information, account list, report
    // window, entry correction) are connected here.
    void OnNewBook();        // new
    void OnBasicInfo();      // kiso
    void OnAccountList();    // kamoku
    void OnChoosePreviousBook();     // zenkiShitei
    void OnUpdateOpeningBalances();  // kishuKoushin
    void OnReportWindow();   // hyouji
    void OnTrendChart();     // trendChart: the monthly trend of the latest fiscal year
    void OnHistoryWindow();  // rireki
    void OnEntryHistory();   // the journal list's entryHistory
    void OnEditEntry();      // Command6, double-click on the list
    void OnVoucherWindow();  // furikae: a new 振替伝票
    void OnCopyEntry();      // fukusha: the selected entry into the entry panel, its date left
    void OnImportStatement();  // torikomi: a bank's or card's statement into the journal
    void OnUndo();             // modosu: the last change to the book taken back
    void OnRedo();             // yarinaoshi: the last change taken back put in again
    // shouhizeiKessan: the year-end consumption-tax voucher.
    void OnTaxSettlement();
    // 元に戻す and やり直し name what they would do, and are off when there is nothing.
    void RefreshUndoActions();
    void OnSaveTemplate();  // teikeiToroku: the panel's content kept under a name
    void OnTemplates();     // teikei: the list of 定型仕訳, to call one up, rename or delete
    // Template `index` into the entry panel (one line) or a new 振替伝票 (several).
    void ApplyTemplate(int index);
    // The book's 定型仕訳, in the order kept.
    std::vector<EntryTemplate>& templates() { return templates_; }

    // The books opened last, read from the settings file at start-up and
    // written back by the exit flow; listed in the ファイル menu.
    RecentBooks& recentBooks() { return recent_; }
    void RebuildRecentMenu();
    void OnRecentBook(const QString& path);
    // Whether the book has changes not yet in its file, as the title shows.
    bool HasUnsavedChanges() const;

    // The exit flow; true when the program may end.
    bool RunExitFlow();
    // Ends the program after a completed exit flow (quits the event loop);
    // tests replace it.
    std::function<void()> endProgram;

    // Resizes the list and its frame by the design's rule.
    void ApplyResizeRule();

    // Controls.
    QToolBar* Toolbar1 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QLabel *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr, *Label16 = nullptr,
           *Label17 = nullptr, *Label18 = nullptr;
    QGroupBox* Frame2 = nullptr;
    // Label1–Label7, Text1–Text4, UpDown1, Combo1, Combo2: EntryFields.
    QLabel* Label25 = nullptr;         // 税区分
    TaxCategoryBox* Combo4 = nullptr;  // the entry's 税区分, following its accounts
    QCheckBox* Check1 = nullptr;       // 決算整理: the entry is a year-end adjustment
    QPushButton* Command5 = nullptr;
    QPushButton* Command6 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel *Label21 = nullptr, *Label22 = nullptr, *Label24 = nullptr;
    QComboBox* Combo3 = nullptr;
    QLineEdit* Text5 = nullptr;
    UpDown* UpDown2 = nullptr;
    QPushButton* Command1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QLabel *Label8 = nullptr, *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr,
           *Label12 = nullptr, *Label19 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QTableView* ListView1 = nullptr;  // shows the journal through the search's filter
    JournalSearchRow* SearchRow = nullptr;
    // Height of the search row above the list, taken from the list's design height.
    static constexpr int kSearchRowTwips = 420;
    QStatusBar* StatusBar1 = nullptr;

    // Menus and their items.
    QMenu *fileMenu = nullptr, *insatsuMenu = nullptr, *optionMenu = nullptr, *helpMenu = nullptr;
    QMenu* shiwakeMenu = nullptr;
    QAction *newAction = nullptr, *openAction = nullptr, *uwagakiAction = nullptr,
            *namehozonAction = nullptr, *menuPrintSetAction = nullptr, *endAction = nullptr,
            *hyoujiAction = nullptr, *trendChartAction = nullptr, *kisoAction = nullptr,
            *kamokuAction = nullptr, *menuOptionAction = nullptr, *varsionAction = nullptr,
            *fukugenAction = nullptr, *rirekiAction = nullptr, *entryHistoryAction = nullptr,
            *furikaeAction = nullptr, *fukushaAction = nullptr, *modosuAction = nullptr,
            *yarinaoshiAction = nullptr, *teikeiTorokuAction = nullptr, *teikeiAction = nullptr;
    QAction* torikomiAction = nullptr;  // 明細の取込
    QAction *zenkiShiteiAction = nullptr, *kishuKoushinAction = nullptr;  // 前期の帳簿
    // 消費税の決算仕訳
    QAction* shouhizeiKessanAction = nullptr;
    DescriptionCompleter* DescriptionSuggestions = nullptr;  // under Text4

    // The entry panel filled with an entry's accounts, amount and 適用, as a
    // copy or a suggestion gives them; the date stays as it is.
    // `taxCategory` is the entry's own 税区分 (0: its accounts' default).
    void FillEntryPanel(const QString& debit, const QString& amount, const QString& credit,
                        const QString& description, std::uint8_t taxCategory = 0);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The caption: the book's file name, marked while it has unsaved changes.
    void RefreshTitle();
    void MarkBookChanged();
    void OnlyInThisWindow(QAction* action);
    void BuildMenus();
    void BuildToolbar(QWidget* client);
    void BuildBasicInfo(QWidget* client);
    void BuildEntryPanel(QWidget* client);
    void BuildInquiryPanel(QWidget* client);
    void BuildJournalList(QWidget* client);
    // Shorthand dates and codes, the credit amount following the debit, the
    // 摘要 dictionary, Enter from field to field and the copy command.
    void SetUpFastEntry();
    void RewriteTypedDate();
    // Enter in an entry field: on to the next field still to fill when this one
    // is complete, else 追加.
    void EnterInEntryField(QWidget* field);
    bool EntryFieldComplete(QWidget* field);
    QStringList DescriptionSuggestionLines(const QString& typed);
    void TakeDescriptionSuggestion(int row);
    void StepThroughChanges(bool back);
    // 税抜経理: the entry split into its net and tax rows as one voucher. Its
    // first row's 1-based place; 0 when nothing is split, -1 when refused.
    int AddSplitEntry(const EntryTexts& texts);
    // Templates are written beside the book at once when it has a file, else
    // with its first save; the templates of a book being opened are read.
    void PersistTemplates();
    void TemplatesAtPath(const QString& path);
    QSize FrameExtra() const;
    bool RunExitSteps();
    // An outer size set before the window system framed the window is applied
    // again once the frame is known, so a restored window does not grow by its
    // title bar on every run.
    void CorrectForFrame();
    QSize pendingOuter_;
    bool fitAfterFrame_ = false;

    AppContext& ctx_;
    JournalModel* journalModel_ = nullptr;
    JournalFilterModel* journalFilter_ = nullptr;
    ElidedPathLabel* statusText_ = nullptr;
    RecentBooks recent_;
    QAction* recentSeparator_ = nullptr;
    QList<QAction*> recentActions_;
    bool changedSinceSaved_ = false;
    // The credit amount is the user's own once typed differently from the debit.
    bool creditTyped_ = false;
    // Ended before the controls go, which move the focus as they do.
    QMetaObject::Connection focusWatch_;
    DescriptionDictionary dictionary_;
    bool dictionaryBuilt_ = false;
    std::vector<DescriptionSuggestion> suggestions_;
    std::vector<int> templateSuggestions_;  // the templates listed above them
    std::vector<EntryTemplate> templates_;
    QString templatesPath_;          // the book whose companion holds them as they are
    bool templatesPending_ = false;  // changed while the book had no file
    bool loadingBook_ = false;       // a book is being read: its own templates come with it
};
