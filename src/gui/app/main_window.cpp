#include "gui/app/main_window.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QWindow>

#include "book/app_state.h"
#include "gui/widgets/account_code_completion.h"
#include "gui/widgets/amount_field.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/elided_path_label.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/journal_search_row.h"
#include "gui/widgets/suggestion_list.h"
#include "gui/widgets/tax_category_box.h"
#include "gui/widgets/text_limits.h"
#include "gui/widgets/up_down.h"

namespace {
// The keys a text box edits with: the menus' Ctrl+X (終了) and Ctrl+A (名前を
// つけて保存) give way to them there.
bool IsTextEditingKey(const QKeyEvent& key) {
    for (QKeySequence::StandardKey k :
         {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::SelectAll}) {
        if (key.matches(k)) {
            return true;
        }
    }
    return false;
}

// The font of the entry fields, the account boxes and the inquiry's results.
QFont EntryFont() {
    return DesignFont(11.25);
}

// The main window's account boxes: the entry font, and suggestions in a list
// below the box, never completed into the typed text: what stands in the box
// is exactly what the user typed or chose.
QComboBox* Suggesting(QComboBox* box) {
    box->setFont(EntryFont());
    // The box must be editable: QComboBox has a completer only together with its line edit, and
    // the pointer is used unchecked.
    QCompleter* completer = box->completer();
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    // Matching from the start keeps the list short: typing 現 offers 現金 but not 小口現金.
    completer->setFilterMode(Qt::MatchStartsWith);
    return box;
}

QLineEdit* InEntryFont(QLineEdit* field) {
    field->setFont(EntryFont());
    return field;
}

// Field rows of a frame: label column at 240, field column at 1200.
constexpr int kLabelX = 240;
constexpr int kLabelW = 930;
constexpr int kFieldX = 1200;
constexpr int kRowH = 345;
}  // namespace

Form1::Form1(AppContext& context, QWidget* parent) : QMainWindow(parent), ctx_(context) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(ctx_.state.AppName);
    setWindowIcon(QIcon(QStringLiteral(":/icons/torivo.svg")));
    endProgram = [] { QCoreApplication::quit(); };

    BuildMenus();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    BuildToolbar(client);
    BuildBasicInfo(client);
    BuildEntryPanel(client);
    BuildInquiryPanel(client);
    BuildJournalList(client);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(TwipsToPixels(375));
    statusText_ = new ElidedPathLabel(StatusBar1);
    statusText_->setObjectName(QStringLiteral("StatusBar1Text"));
    statusText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusBar1->addWidget(statusText_, 1);
    setStatusBar(StatusBar1);

    // Menu shortcuts act inside the text boxes too, and Enter runs the button
    // of the panel it is pressed in: 表示 in the balance inquiry, else the
    // default button Command5.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        if (!SearchRow->isAncestorOf(edit)) {  // Enter in the search adds nothing
            edit->installEventFilter(this);
        }
    }
    // Enter in an account box reaches the box past the filter above (the box,
    // not its line edit, has the keyboard), as does Enter that the open
    // suggestion list hands back.
    for (QComboBox* box : {Combo1, Combo2}) {
        connect(box->lineEdit(), &QLineEdit::returnPressed, this,
                [this, box] { EnterInEntryField(box); });
    }
    connect(Combo3->lineEdit(), &QLineEdit::returnPressed, this, &Form1::OnBalanceInquiry);
    for (QComboBox* box : {Combo1, Combo2, Combo3}) {
        ListSuggestions(box);
    }
    SetUpFastEntry();

    Text1->setFocus();

    // The design's outer size and place; a little taller where the menu bar
    // and the status bar, which sit outside the frames' area here, need it.
    const int needed =
        menuBar()->sizeHint().height() + TwipsToPixels(6480 + 3255 + 120) + StatusBar1->height();
    resize(TwipsToPixels(15240), std::max(TwipsToPixels(10185), needed));
    move(TwipsToPixels(60), TwipsToPixels(630));
    ApplyResizeRule();
}

Form1::~Form1() {
    disconnect(focusWatch_);
}

void Form1::OnlyInThisWindow(QAction* action) {
    // A window shortcut would also act from the report window (a tool window
    // of this one): Ctrl+A there opened the save dialog behind it. The
    // shortcut belongs to this window's widgets only, so it acts only while
    // this window is the active one.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
}

void Form1::BuildMenus() {
    QMenuBar* bar = menuBar();
    auto item = [this](QMenu* menu, const char* name, const QString& caption,
                       const QKeySequence& key, void (Form1::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            OnlyInThisWindow(a);
        }
        connect(a, &QAction::triggered, this, [this, slot] {
            CommitPendingComposition();
            (this->*slot)();
        });
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    fileMenu = bar->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->setObjectName(QStringLiteral("file"));
    newAction = item(fileMenu, "new", QStringLiteral("新規作成"),
                     QKeySequence(Qt::CTRL | Qt::Key_N), &Form1::OnNewBook);
    openAction = item(fileMenu, "open", QStringLiteral("ファイルを開く"),
                      QKeySequence(Qt::CTRL | Qt::Key_O), &Form1::OnOpen);
    separator(fileMenu, "kugiri0");
    uwagakiAction = item(fileMenu, "uwagaki", QStringLiteral("上書き保存"),
                         QKeySequence(Qt::CTRL | Qt::Key_S), &Form1::OnOverwriteSave);
    namehozonAction = item(fileMenu, "namehozon", QStringLiteral("名前をつけて保存"),
                           QKeySequence(Qt::CTRL | Qt::Key_A), &Form1::OnSaveAs);
    fukugenAction = item(fileMenu, "fukugen", QStringLiteral("バックアップから復元..."),
                         QKeySequence(), &Form1::OnRestoreBackup);
    separator(fileMenu, "kugiri2");
    menuPrintSetAction = item(fileMenu, "menuPrintSet", QStringLiteral("印刷設定"), QKeySequence(),
                              &Form1::OnPrinterSetup);
    separator(fileMenu, "kugiri1");
    // The books opened last come between these two separators.
    recentSeparator_ = fileMenu->addSeparator();
    recentSeparator_->setObjectName(QStringLiteral("kugiriRecent"));
    recentSeparator_->setVisible(false);
    endAction = fileMenu->addAction(QStringLiteral("終了"));
    endAction->setObjectName(QStringLiteral("end"));
    endAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    OnlyInThisWindow(endAction);
    connect(endAction, &QAction::triggered, this, &QWidget::close);

    shiwakeMenu = bar->addMenu(QStringLiteral("仕訳(&J)"));
    shiwakeMenu->setObjectName(QStringLiteral("shiwake"));
    // In a text field Ctrl+Z and Ctrl+Y stay the field's own, as everywhere.
    modosuAction = item(shiwakeMenu, "modosu", QStringLiteral("元に戻す"),
                        QKeySequence(Qt::CTRL | Qt::Key_Z), &Form1::OnUndo);
    yarinaoshiAction = item(shiwakeMenu, "yarinaoshi", QStringLiteral("やり直し"),
                            QKeySequence(Qt::CTRL | Qt::Key_Y), &Form1::OnRedo);
    yarinaoshiAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(shiwakeMenu, &QMenu::aboutToShow, this, &Form1::RefreshUndoActions);
    separator(shiwakeMenu, "kugiriModosu");
    teikeiTorokuAction = item(shiwakeMenu, "teikeiToroku", QStringLiteral("定型仕訳として登録..."),
                              QKeySequence(), &Form1::OnSaveTemplate);
    teikeiAction = item(shiwakeMenu, "teikei", QStringLiteral("定型仕訳..."),
                        QKeySequence(Qt::CTRL | Qt::Key_T), &Form1::OnTemplates);
    separator(shiwakeMenu, "kugiriTeikei");
    furikaeAction = item(shiwakeMenu, "furikae", QStringLiteral("振替伝票入力"),
                         QKeySequence(Qt::CTRL | Qt::Key_J), &Form1::OnVoucherWindow);
    fukushaAction = item(shiwakeMenu, "fukusha", QStringLiteral("複写"),
                         QKeySequence(Qt::CTRL | Qt::Key_D), &Form1::OnCopyEntry);
    torikomiAction = item(shiwakeMenu, "torikomi", QStringLiteral("明細の取込..."), QKeySequence(),
                          &Form1::OnImportStatement);
    shouhizeiKessanAction =
        item(shiwakeMenu, "shouhizeiKessan", QStringLiteral("消費税の決算仕訳..."), QKeySequence(),
             &Form1::OnTaxSettlement);

    insatsuMenu = bar->addMenu(QStringLiteral("表示・印刷・Excel保存(&P)"));
    insatsuMenu->setObjectName(QStringLiteral("insatsu"));
    hyoujiAction = item(insatsuMenu, "hyouji", QStringLiteral("表示・印刷・Excel保存"),
                        QKeySequence(Qt::CTRL | Qt::Key_P), &Form1::OnReportWindow);
    trendChartAction = item(insatsuMenu, "trendChart", QStringLiteral("月次推移グラフ"),
                            QKeySequence(), &Form1::OnTrendChart);
    rirekiAction = item(insatsuMenu, "rireki", QStringLiteral("訂正・削除履歴"), QKeySequence(),
                        &Form1::OnHistoryWindow);

    optionMenu = bar->addMenu(QStringLiteral("設定(&O)"));
    optionMenu->setObjectName(QStringLiteral("option"));
    kisoAction = item(optionMenu, "kiso", QStringLiteral("基礎情報設定"),
                      QKeySequence(Qt::CTRL | Qt::Key_B), &Form1::OnBasicInfo);
    kamokuAction = item(optionMenu, "kamoku", QStringLiteral("勘定科目設定"),
                        QKeySequence(Qt::CTRL | Qt::Key_K), &Form1::OnAccountList);
    zenkiShiteiAction = item(optionMenu, "zenkiShitei", QStringLiteral("前期の帳簿を指定..."),
                             QKeySequence(), &Form1::OnChoosePreviousBook);
    kishuKoushinAction = item(optionMenu, "kishuKoushin", QStringLiteral("期首残高の更新..."),
                              QKeySequence(), &Form1::OnUpdateOpeningBalances);
    separator(optionMenu, "kugiri3");
    menuOptionAction = item(optionMenu, "menuOption", QStringLiteral("動作設定"), QKeySequence(),
                            &Form1::OnOptions);

    helpMenu = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->setObjectName(QStringLiteral("help"));
    varsionAction = item(helpMenu, "varsion", QStringLiteral("バージョン情報"), QKeySequence(),
                         &Form1::OnAbout);
}

void Form1::BuildToolbar(QWidget* client) {
    Toolbar1 = Make<QToolBar>(client, "Toolbar1");
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setIconSize(QSize(20, 20));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    Place(Toolbar1, 0, 0, 15240, 420);
    struct Button {
        const char16_t* key;
        const char* theme;
        const char* file;
    };
    static const Button buttons[] = {
        {u"上書き保存", "document-save", ":/icons/save.svg"},
        {u"ファイルを開く", "document-open", ":/icons/open.svg"},
        {u"表示・印刷・保存", "document-print-preview", ":/icons/report.svg"},
        {u"振替伝票", "x-office-spreadsheet", ":/icons/voucher.svg"},
    };
    for (const Button& b : buttons) {
        const QString key = QString::fromUtf16(b.key);
        QAction* a = Toolbar1->addAction(
            QIcon::fromTheme(QString::fromLatin1(b.theme), QIcon(QString::fromLatin1(b.file))),
            key);
        a->setData(key);
        a->setToolTip(key);
        connect(a, &QAction::triggered, this, [this, key] {
            CommitPendingComposition();
            OnToolbarButton(key);
        });
    }
}

void Form1::BuildBasicInfo(QWidget* client) {
    Frame5 = MakeFrame(client, "Frame5", QStringLiteral("基礎情報"));
    Place(Frame5, 240, 720, 4935, 1575);
    Label17 = MakeLabel(Frame5, "Label17", QStringLiteral("年度"));
    Label18 = MakeLabel(Frame5, "Label18", QString());
    Label13 = MakeLabel(Frame5, "Label13", QStringLiteral("会社名"));
    Label14 = MakeLabel(Frame5, "Label14", QString());
    Label15 = MakeLabel(Frame5, "Label15", QStringLiteral("決算期"));
    Label16 = MakeLabel(Frame5, "Label16", QString());
    const std::pair<QLabel*, QLabel*> rows[] = {
        {Label17, Label18}, {Label13, Label14}, {Label15, Label16}};
    // Three rows, 390 apart, start at 360, 750 and 1140; the last ends at 1440, inside the frame's
    // height of 1575. The value labels stay empty until ShowBasicInfo fills them.
    int y = 360;
    for (const auto& [caption, value] : rows) {
        Place(caption, kLabelX, y, kLabelW, 300);
        Place(value, kFieldX, y, 3600, 300);
        y += 390;
    }
}

void Form1::BuildEntryPanel(QWidget* client) {
    Frame2 = MakeFrame(client, "Frame2", QStringLiteral("仕訳入力"));
    Place(Frame2, 240, 2520, 4935, 3735);

    // The entry date is read as typed (4/7, R7/4/1, 令和7年4月1日) and rewritten.
    BuildEntryFields(Frame2, limits::kTypedDate);
    for (QLineEdit* field : {Text1, Text2, Text3, Text4}) {
        InEntryFont(field);
    }
    Suggesting(Combo1);
    Suggesting(Combo2);
    // Before the suggestion lists are made: they work these completers.
    SuggestCodesAndNames(Combo1);
    SuggestCodesAndNames(Combo2);

    // The rows stand a little closer than in the other frames: the 税区分 row
    // shares the frame's height with them.
    constexpr int kStep = 405;
    int y = 360;
    Place(Label1, kLabelX, y, kLabelW, kRowH);
    Place(Text1, kFieldX, y, 1560, kRowH);
    Place(UpDown1, kFieldX + 1560, y, 255, kRowH);
    Place(Label2, kFieldX + 1890, y, 1800, kRowH);
    y += kStep;
    Place(Label3, kLabelX, y, kLabelW, kRowH);
    Place(Combo1, kFieldX, y, 2400, kRowH + 15);
    y += kStep;
    Place(Label4, kLabelX, y, kLabelW, kRowH);
    Place(Text2, kFieldX, y, 2400, kRowH);
    y += kStep;
    Place(Label5, kLabelX, y, kLabelW, kRowH);
    Place(Combo2, kFieldX, y, 2400, kRowH + 15);
    y += kStep;
    Place(Label6, kLabelX, y, kLabelW, kRowH);
    Place(Text3, kFieldX, y, 2400, kRowH);
    // Beside the credit amount, where the shorter fields leave room.
    Check1 = Make<QCheckBox>(Frame2, "Check1", QStringLiteral("決算整理(&K)"));
    Check1->setToolTip(
        QStringLiteral("決算整理仕訳として登録します（月次推移表では決算整理の列に出ます）"));
    Place(Check1, kFieldX + 2415, y, 1290, kRowH);
    y += kStep;
    Place(Label7, kLabelX, y, kLabelW, kRowH);
    Place(Text4, kFieldX, y, 3480, kRowH);
    y += kStep;
    Label25 = MakeLabel(Frame2, "Label25", QStringLiteral("税区分"));
    Place(Label25, kLabelX, y, kLabelW, kRowH);
    Combo4 = new TaxCategoryBox(ctx_, Frame2);
    Combo4->setObjectName(QStringLiteral("Combo4"));
    Place(Combo4, kFieldX, y, 3480, kRowH + 15);
    for (QComboBox* box : {Combo1, Combo2}) {
        connect(box, &QComboBox::editTextChanged, this,
                [this] { Combo4->followAccounts(Combo1->currentText(), Combo2->currentText()); });
    }

    y += 465;
    Command5 = Make<QPushButton>(Frame2, "Command5", QStringLiteral("追加(&A)"));
    Command5->setDefault(true);
    Place(Command5, kFieldX, y, 1500, 420);
    connect(Command5, &QPushButton::clicked, this, &Form1::OnAddEntry);
    Command6 = Make<QPushButton>(Frame2, "Command6", QStringLiteral("選択項目編集(&C)"));
    Place(Command6, kFieldX + 1620, y, 1860, 420);
    connect(Command6, &QPushButton::clicked, this, &Form1::OnEditEntry);
}

void Form1::BuildInquiryPanel(QWidget* client) {
    Frame4 = MakeFrame(client, "Frame4", QStringLiteral("総勘定元帳残高表示"));
    Place(Frame4, 240, 6480, 4935, 3255);

    int y = 360;
    Label22 = MakeLabel(Frame4, "Label22", QStringLiteral("勘定科目"));
    Place(Label22, kLabelX, y, kLabelW, kRowH);
    Combo3 = Suggesting(MakeAccountBox(Frame4, "Combo3"));
    Place(Combo3, kFieldX, y, 2400, kRowH + 15);
    y += 450;
    Label21 = MakeLabel(Frame4, "Label21", QStringLiteral("日付"));
    Place(Label21, kLabelX, y, kLabelW, kRowH);
    Text5 = InEntryFont(MakeNumberField(Frame4, "Text5", limits::kDate));
    Place(Text5, kFieldX, y, 1560, kRowH);
    UpDown2 = Make<UpDown>(Frame4, "UpDown2");
    Place(UpDown2, kFieldX + 1560, y, 255, kRowH);
    ConnectDateStepping(UpDown2, Text5);
    Label24 = MakeLabel(Frame4, "Label24", QStringLiteral("例：2004/01/10"));
    Place(Label24, kFieldX + 1890, y, 1800, kRowH);

    y += 450;
    Command1 = Make<QPushButton>(Frame4, "Command1", QStringLiteral("表示(&H)"));
    Place(Command1, kFieldX, y, 1500, 420);
    connect(Command1, &QPushButton::clicked, this, &Form1::OnBalanceInquiry);

    // The result frame is a child of the inquiry frame, so its coordinates count from there: it
    // starts at 1740, below the button that ends at 1680. The labels created without text here are
    // filled by OnBalanceInquiry.
    Frame3 = MakeFrame(Frame4, "Frame3", QStringLiteral("表示結果"));
    Place(Frame3, 120, 1740, 4695, 1395);
    Label19 = MakeLabel(Frame3, "Label19", QStringLiteral("勘定科目・・・・・・・"));
    Place(Label19, 120, 330, 1860, 330);
    Label12 = MakeLabel(Frame3, "Label12", QString());
    Label12->setFont(EntryFont());
    Place(Label12, 2040, 330, 2520, 330);
    Label11 = MakeLabel(Frame3, "Label11", QString());
    Place(Label11, 120, 690, 2400, 330);
    Label10 = MakeLabel(Frame3, "Label10", QStringLiteral("時点の残高"));
    Place(Label10, 120, 1020, 1050, 330);
    Label8 = MakeLabel(Frame3, "Label8", QStringLiteral("・・・"));
    Place(Label8, 1200, 1020, 600, 330);
    Label9 = MakeLabel(Frame3, "Label9", QString());
    Label9->setFont(EntryFont());
    Label9->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Place(Label9, 1860, 1020, 2700, 330);
}

void Form1::BuildJournalList(QWidget* client) {
    Frame1 = MakeFrame(client, "Frame1", QStringLiteral("仕訳帳"));
    Place(Frame1, 5280, 720, 9855, 9015);
    journalModel_ = new JournalModel(ctx_.book, this);
    journalModel_->SetVouchers(&ctx_.vouchers.registry);
    journalModel_->SetTaxRecords(&ctx_.tax);
    journalFilter_ = new JournalFilterModel(ctx_.book, this);
    journalFilter_->setSourceModel(journalModel_);
    journalFilter_->setVouchers(&ctx_.vouchers.registry);
    journalFilter_->setTaxRecords(&ctx_.tax);
    SearchRow = new JournalSearchRow(*journalFilter_, Frame1);
    Place(SearchRow, 5400 - 5280, 960 - 720, 9615, kSearchRowTwips - 60);
    ListView1 = Make<QTableView>(Frame1, "ListView1");
    Place(ListView1, 5400 - 5280, 960 - 720 + kSearchRowTwips, 9615, 8655 - kSearchRowTwips);
    ListView1->setModel(journalFilter_);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(journalModel_, signal, this, &Form1::MarkBookChanged);
    }
    connect(journalModel_, &QAbstractItemModel::modelReset, this, &Form1::MarkBookChanged);
    connect(journalModel_, &QAbstractItemModel::dataChanged, this, &Form1::MarkBookChanged);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setAlternatingRowColors(true);
    ListView1->setSortingEnabled(false);  // the journal is already in 優先番号 order
    QHeaderView* rows = ListView1->verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(ListView1->fontMetrics().height() + 6);
    QHeaderView* columns = ListView1->horizontalHeader();
    columns->setHighlightSections(false);
    columns->setStretchLastSection(false);
    for (int c = 0; c < JournalModel::ColumnCount; ++c) {
        columns->resizeSection(c, TwipsToPixels(JournalModel::DesignWidthTwips(c)));
    }
    ListView1->setColumnHidden(JournalModel::PriorityKey, true);
    // A new row is brought into view wherever its date puts it.
    connect(journalFilter_, &QAbstractItemModel::rowsInserted, ListView1,
            [this](const QModelIndex&, int first, int) {
                ListView1->scrollTo(journalFilter_->index(first, 0));
            });
    // The history of the selected entry, from the list's context menu.
    entryHistoryAction = new QAction(QStringLiteral("この仕訳の訂正・削除履歴"), ListView1);
    entryHistoryAction->setObjectName(QStringLiteral("entryHistory"));
    ListView1->addAction(entryHistoryAction);
    ListView1->addAction(fukushaAction);
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(entryHistoryAction, &QAction::triggered, this, &Form1::OnEntryHistory);
    connect(ListView1, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) {
            OnEditEntry();
        }
    });
}

void Form1::RefillAccountBoxes() {
    loadingBook_ = true;  // the status path that follows is the book's own file
    // Only a book read from a file refills the boxes: the search of the book
    // before does not carry over to it.
    SearchRow->clearSearch();
    QStringList names;
    for (const Account& a : ctx_.book.accounts) {
        if (!a.isPlaceholder()) {
            names.push_back(a.name);
        }
    }
    SetAccountBoxNames(names);
}

void Form1::SetAccountBoxNames(const QStringList& names) {
    MarkBookChanged();
    for (QComboBox* box : {Combo1, Combo2, Combo3}) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    for (QComboBox* box : {Combo1, Combo2}) {
        SetCodeSuggestions(box, ctx_.book.accounts);
    }
    Combo4->setMark(kNoTaxMark);
    Combo4->followAccounts(QString(), QString());
    Check1->setChecked(false);
    journalModel_->RefreshTaxColumn();
    RefreshUndoActions();
    SearchRow->setAccounts(names);
}

void Form1::ClearAccountBoxes() {
    // A new book starts without templates.
    templates_.clear();
    templatesPath_.clear();
    templatesPending_ = false;
    SearchRow->clearSearch();
    for (QComboBox* box : {Combo1, Combo2, Combo3}) {
        box->clear();
        box->setEditText(QString());
    }
    for (QComboBox* box : {Combo1, Combo2}) {
        SetCodeSuggestions(box, {});
    }
    SearchRow->setAccounts({});
}

void Form1::ClearInquiryResult() {
    Label12->clear();
    Label9->clear();
}

void Form1::ShowBasicInfo() {
    Label14->setText(ctx_.book.company.companyName);
    Label16->setText(ctx_.book.company.closingPeriod);
    Label18->setText(ctx_.book.company.fiscalYear);
    MarkBookChanged();
}

void Form1::SetStatusPath(const QString& path) {
    // Saved under a name, or a book without a file (a new one, a restored
    // backup): either way what the history saw changes.
    if (path.isEmpty()) {
        ctx_.undo.clear();
    } else {
        ctx_.undo.bookSaved();
    }
    RefreshUndoActions();
    TemplatesAtPath(path);
    statusText_->setPath(path);
    ctx_.state.FilePath = path;
    // The book was read from or written to this file just now (or has no
    // file): nothing is unsaved in it.
    changedSinceSaved_ = false;
    if (!path.isEmpty()) {
        ctx_.dialog.folder = QFileInfo(path).absolutePath();
        recent_.Add(path);
        RebuildRecentMenu();
    }
    RefreshTitle();
}

// Gives the full path that was set, not the shortened text on the screen.
QString Form1::StatusPath() const {
    return statusText_->path();
}

// Returns the position in the journal counted from 1, with 0 for no selection. If the search shows
// only the journal's fifth row, that row is 0 in the table and 4 in the journal model, and the
// result is 5.
int Form1::SelectedJournalRow() const {
    const QModelIndexList rows = ListView1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return 0;
    }
    // The list may be filtered: the journal row is the one behind the shown row.
    return journalFilter_->mapToSource(rows.constFirst()).row() + 1;
}

void Form1::SelectJournalRow(int position) {
    // The list shows the journal through the search's filter: journal row
    // and shown row differ whenever a search is in force.
    const QModelIndex at = journalFilter_->mapFromSource(journalModel_->index(position - 1, 0));
    if (!at.isValid()) {
        // Hidden by the search (the count line says so): no other row may
        // stand selected in its place.
        ListView1->selectionModel()->clearSelection();
        ListView1->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
        return;
    }
    ListView1->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    ListView1->scrollTo(at);
}

// Fits the journal frame, search row and list to the outer size, while the panels on the left keep
// theirs. At a width of 15240 the list gets 9495 and the frame 9735: the 240 between them is a
// margin of 120 on each side.
void Form1::ApplyResizeRule() {
    const int h = OuterHeightTwips();
    const int w = OuterWidthTwips();
    // At or below these limits the list's width or height would come out as zero or less, so the
    // last usable sizes stay. A minimized window says nothing about the size wanted.
    if (h <= 2340 || w <= 5745 || isMinimized()) {
        return;
    }
    // The search row takes the top of the list's place.
    SearchRow->resize(TwipsToPixels(w - 5745), TwipsToPixels(kSearchRowTwips - 60));
    ListView1->resize(TwipsToPixels(w - 5745), TwipsToPixels(h - 2340 - kSearchRowTwips));
    Frame1->resize(TwipsToPixels(w - 5505), TwipsToPixels(h - 1980));
}

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Toolbar1->resize(centralWidget()->width(), Toolbar1->height());
    ApplyResizeRule();
    CorrectForFrame();
}

// Reached from the close box, the menu and a log-off alike. Ignoring the event keeps the window
// open and makes close() return false, which main uses to cancel the log-off.
void Form1::closeEvent(QCloseEvent* event) {
    if (!RunExitFlow()) {
        event->ignore();
        return;
    }
    event->accept();
    if (endProgram) {
        endProgram();
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // A text box takes its editing keys (cut, copy, paste, select all)
        // for itself, as in every program; the menus' other shortcuts win in
        // this window over what a text box would make of them.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (IsTextEditingKey(*key)) {
            return false;
        }
        const QKeySequence pressed(key->keyCombination());
        for (QAction* a :
             {newAction, openAction, uwagakiAction, namehozonAction, endAction, hyoujiAction,
              kisoAction, kamokuAction, furikaeAction, fukushaAction, teikeiAction}) {
            if (a->isEnabled() && a->shortcut() == pressed) {
                event->ignore();
                return true;
            }
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (watched == Text5 || watched == Combo3->lineEdit()) {
                OnBalanceInquiry();
            } else {
                EnterInEntryField(qobject_cast<QWidget*>(watched));
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
