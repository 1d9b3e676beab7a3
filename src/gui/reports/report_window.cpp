#include "gui/reports/report_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTableView>
#include <algorithm>
#include <functional>
#include <initializer_list>

#include "book/date_text.h"
#include "book/settings_file.h"
#include "companion/previous_year_report.h"
#include "gui/reports/print_target.h"
#include "gui/reports/report_output.h"
#include "gui/reports/report_request_builder.h"
#include "gui/reports/trend_chart_window.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/composition.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/printer_setup.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/text_limits.h"
#include "gui/widgets/up_down.h"
#include "ledger/closing_entries.h"
#include "ledger/find_account.h"
#include "ledger/report_catalogue.h"
#include "ledger/report_comparison.h"
#include "ledger/report_period_check.h"
#include "ledger/report_source.h"
#include "reports/print/printed_ledger.h"
#include "reports/print/printed_reports.h"
#include "reports/progress.h"
#include "reports/spreadsheet/libreoffice_app.h"

namespace {

// The list's column width when a report does not ask for one.
constexpr int kDefaultColumnTwips = 1440;

QString WorkbookFilter() {
    return QStringLiteral("Excelファイル(*.xls)|*.xls|すべてのファイル(*.*)|*.*");
}

// The office as the settings name it: [Office] Program= is its program folder.
LibreOfficeOptions OfficeOptions(const AppContext& ctx) {
    LibreOfficeOptions options;
    options.configuredProgramDir =
        ReadSetting(ctx.state.iniFile, QStringLiteral("Office"), QStringLiteral("Program"));
    return options;
}

// Without the office a workbook can still be saved as .xlsx, which we write.
QString XlsxFilter() {
    return QStringLiteral("Excelブック(*.xlsx)|*.xlsx");
}

// The target options refill Combo4 when the mouse is released over them,
// after the click has selected them; keyboard selection leaves Combo4 alone.
class TargetOption : public QRadioButton {
  public:
    TargetOption(const QString& caption, QWidget* parent) : QRadioButton(caption, parent) {}
    std::function<void()> onMouseRelease;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool over =
            event->button() == Qt::LeftButton && hitButton(event->position().toPoint());
        QRadioButton::mouseReleaseEvent(event);
        if (over && isChecked() && onMouseRelease) {
            onMouseRelease();
        }
    }
};

TargetOption* MakeTarget(QWidget* parent, const char* name, const QString& caption, int x, int y) {
    auto* option = new TargetOption(caption, parent);
    option->setObjectName(QString::fromLatin1(name));
    return Place(option, x, y);
}

// The longer option captions run past their frame's right edge at the
// window's font: both boxes take the largest smaller size at which each fits,
// so they stay alike. They keep their places.
void FitCaptionsInFrame(const QGroupBox* frame, std::initializer_list<QCheckBox*> boxes) {
    constexpr double kSmallestPoints = 6.0;
    const int right = frame->contentsRect().right();
    QFont font = (*boxes.begin())->font();
    auto fits = [&] {
        for (QCheckBox* box : boxes) {
            box->setFont(font);
            box->adjustSize();
            if (box->geometry().right() > right) {
                return false;
            }
        }
        return true;
    };
    while (!fits() && font.pointSizeF() > kSmallestPoints) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
    }
}

// A focus change that leaves the control for another one of this program; not
// the window losing the focus to another window or to a popup.
bool LeavesForAnotherControl(const QEvent* event) {
    if (event->type() != QEvent::FocusOut) {
        return false;
    }
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

// The prompts of one output run: while a question or a file dialog waits,
// the report list shows the table as far as the run has filled it (otherwise
// it stays empty until the run ends), and hides it again afterwards.
class ShowingPrompts : public Prompts {
  public:
    ShowingPrompts(Prompts& inner, std::function<void()> show, std::function<void()> hide)
        : inner_(inner), show_(std::move(show)), hide_(std::move(hide)) {}

    Answer message(const QString& text, Icon icon, Buttons buttons, Answer defaultButton) override {
        const Shown shown(*this);
        return inner_.message(text, icon, buttons, defaultButton);
    }
    std::optional<QString> openFile(const FileRequest& request) override {
        const Shown shown(*this);
        return inner_.openFile(request);
    }
    std::optional<QString> saveFile(const FileRequest& request) override {
        const Shown shown(*this);
        return inner_.saveFile(request);
    }
    bool printerSetup(QPrinter& printer) override {
        const Shown shown(*this);
        return inner_.printerSetup(printer);
    }
    int exec(QDialog& dialog) override {
        const Shown shown(*this);
        return inner_.exec(dialog);
    }

  private:
    struct Shown {
        explicit Shown(ShowingPrompts& p) : p_(p) { p_.show_(); }
        ~Shown() { p_.hide_(); }
        Shown(const Shown&) = delete;
        Shown& operator=(const Shown&) = delete;
        ShowingPrompts& p_;
    };
    Prompts& inner_;
    std::function<void()> show_;
    std::function<void()> hide_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Form12

Form12::Form12(AppContext& context, QWidget* owner)
    : QDialog(owner, Qt::Tool | kCaptionAndCloseOnly), ctx_(context) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("表示・印刷設定"));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(true);
    progress_ = new Form16(this);
    // The office is looked for when an output needs it, so a setting changed
    // meanwhile counts: [Office] Program= names its program folder.
    spreadsheetApp = [this] { return CreateLibreOfficeApp(OfficeOptions(ctx_)); };

    BuildTargetFrame();
    BuildPeriodFrame();
    BuildModeFrame();
    BuildOptionsAndPrinter();
    BuildExtrasRow();
    BuildList();

    resize(TwipsToPixels(14355), TwipsToPixels(8805));
    Load();
}

// The list must let go of the table before the table goes: hiding the
// window on its way out still asks the model for its headers.
Form12::~Form12() {
    ListView1->setModel(nullptr);
    delete model_;
}

void Form12::BuildTargetFrame() {
    Frame3 =
        Place(MakeFrame(this, "Frame3", QStringLiteral("表示・印刷対象")), 120, 120, 4335, 2535);
    TargetOption* targets[] = {
        MakeTarget(Frame3, "Option1", QStringLiteral("勘定科目(&K)"), 240, 360),
        MakeTarget(Frame3, "Option2", QStringLiteral("財務諸表(&Z)"), 240, 840),
        MakeTarget(Frame3, "Option6", QStringLiteral("仕訳帳(&B)"), 240, 1320),
        MakeTarget(Frame3, "Option10", QStringLiteral("総勘定元帳"), 240, 1800),
    };
    for (TargetOption* option : targets) {
        option->onMouseRelease = [this] { OnTargetChosen(); };
    }
    Option1 = targets[0];
    Option2 = targets[1];
    Option6 = targets[2];
    Option10 = targets[3];
    Option1->setChecked(true);
    Label5 = Place(Make<QLabel>(Frame3, "Label5", QStringLiteral("（印刷・保存のみ）")), 480, 2160);
    Label9 = Place(Make<QLabel>(Frame3, "Label9", QStringLiteral("項目選択")), 1800, 360);

    Combo4 = Make<ReportTargetBox>(Frame3, "Combo4");
    Place(Combo4, 1920, 600, 2055, 1620);
    Combo4->onDoubleClick = [this] { OnExecute(); };
    Combo4->edit()->installEventFilter(this);
    Combo4->list()->installEventFilter(this);
}

void Form12::BuildPeriodFrame() {
    Frame5 = Place(MakeFrame(this, "Frame5", QStringLiteral("期間設定")), 120, 2760, 2535, 2415);
    Option8 = Place(Make<QRadioButton>(Frame5, "Option8", QStringLiteral("すべて(&A)")), 240, 360);
    Option7 =
        Place(Make<QRadioButton>(Frame5, "Option7", QStringLiteral("任意の期間(&N)")), 240, 720);
    Option9 = Place(Make<QRadioButton>(Frame5, "Option9", QStringLiteral("期首から任意の日まで")),
                    240, 1080);
    Option8->setChecked(true);

    Text2 = Make<QLineEdit>(Frame5, "Text2");
    Place(Text2, 480, 1440, 1215, 270);
    UpDown2 = Make<UpDown>(Frame5, "UpDown2");
    Place(UpDown2, 1680, 1440, 255, 270);
    Label2 = Place(Make<QLabel>(Frame5, "Label2", QStringLiteral("から")), 2040, 1560);
    Text1 = Make<QLineEdit>(Frame5, "Text1");
    Place(Text1, 480, 1920, 1215, 270);
    UpDown1 = Make<UpDown>(Frame5, "UpDown1");
    Place(UpDown1, 1680, 1920, 255, 270);
    Label1 = Place(Make<QLabel>(Frame5, "Label1", QStringLiteral("まで")), 2040, 2040);
    for (QLineEdit* box : {Text1, Text2}) {
        box->setMaxLength(10);
        LimitNumberField(box, 10);
        box->installEventFilter(this);
    }
    ConnectDateStepping(UpDown2, Text2);
    ConnectDateStepping(UpDown1, Text1);

    for (QRadioButton* option : {Option8, Option7, Option9}) {
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            if (on) {
                OnPeriodChosen();
            }
        });
    }
}

void Form12::BuildModeFrame() {
    Frame1 =
        Place(MakeFrame(this, "Frame1", QStringLiteral("表示・印刷設定")), 2760, 3240, 1695, 1935);
    Option3 = Place(Make<QRadioButton>(Frame1, "Option3", QStringLiteral("表示(&H)")), 240, 360);
    Option11 =
        Place(Make<QRadioButton>(Frame1, "Option11", QStringLiteral("印刷(Bata版)")), 240, 720);
    Option4 =
        Place(Make<QRadioButton>(Frame1, "Option4", QStringLiteral("Excel印刷(&P)")), 240, 1080);
    Option5 =
        Place(Make<QRadioButton>(Frame1, "Option5", QStringLiteral("Excel保存(&S)")), 240, 1440);
    Option3->setChecked(true);

    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("実行(&E)"));
    Place(Command2, 3000, 2760, 1335, 375);
    Command2->setDefault(true);
    connect(Command2, &QPushButton::clicked, this, &Form12::OnExecute);
}

void Form12::BuildOptionsAndPrinter() {
    // A row taller than the design for 決算整理: what is below moves down by it.
    constexpr int kClosingRow = 330;
    Frame4 = Place(MakeFrame(this, "Frame4", QStringLiteral("オプション")), 120, 5280, 4335,
                   1215 + kClosingRow);
    Check1 = Place(Make<QCheckBox>(Frame4, "Check1",
                                   QStringLiteral("次期繰越処理を行う（勘定科目・総勘定元帳）")),
                   240, 360);
    Check2 = Place(
        Make<QCheckBox>(Frame4, "Check2",
                        QStringLiteral("期間中に繰越と仕訳がない科目も印刷する（総勘定元帳）")),
        240, 720);
    Check3 = Place(
        Make<QCheckBox>(Frame4, "Check3",
                        QStringLiteral("決算整理仕訳を除く（損益計算書・貸借対照表・試算表）")),
        240, 1050);
    FitCaptionsInFrame(Frame4, {Check1, Check2, Check3});

    Frame6 = Place(MakeFrame(this, "Frame6", QStringLiteral("プリンタ設定")), 120,
                   6600 + kClosingRow, 4335, 735);
    Command5 = Make<QPushButton>(Frame6, "Command5", QStringLiteral("プリンタを確認・変更"));
    Place(Command5, 240, 240, 3975, 375);
    connect(Command5, &QPushButton::clicked, this, &Form12::OnPrinterSetup);

    const QFont small = DesignFont(8.25);
    Label3 = Make<QLabel>(this, "Label3",
                          QStringLiteral("注意：この財務諸表では経過勘定の計算は一切行いません！"));
    Label4 = Make<QLabel>(this, "Label4",
                          QStringLiteral("厳密に計算を行いたい場合は仕訳を起こしてください。"));
    for (QLabel* label : {Label3, Label4}) {
        label->setFont(small);
    }
    Place(Label3, 120, 7560 + kClosingRow);
    Place(Label4, 360, 7800 + kClosingRow);
}

void Form12::BuildExtrasRow() {
    // A row of their own under the left column, level with the list's buttons.
    CheckCompare =
        Place(Make<QCheckBox>(this, "CheckCompare", QStringLiteral("前期比較(&Z)")), 120, 8310);
    CheckSameMonth =
        Place(Make<QCheckBox>(this, "CheckSameMonth", QStringLiteral("前年同月(&M)")), 1560, 8310);
    CheckComposition =
        Place(Make<QCheckBox>(this, "CheckComposition", QStringLiteral("構成比(&R)")), 3000, 8310);
    CheckCompare->setToolTip(QStringLiteral(
        "損益計算書・貸借対照表・合計残高試算表・月次推移表に前期・増減・増減率を付けます"));
    CheckSameMonth->setToolTip(QStringLiteral("月次推移表の各行の下に前年同月の行を付けます"));
    CheckComposition->setToolTip(
        QStringLiteral("損益計算書は売上高に対する、貸借対照表は資産合計に対する割合を付けます"));
}

ReportExtras Form12::ChosenExtras() const {
    ReportExtras extras;
    extras.previousYear = CheckCompare->isChecked();
    extras.sameMonth = CheckSameMonth->isChecked();
    extras.composition = CheckComposition->isChecked();
    return extras;
}

bool Form12::AddExtras(Prompts& prompts, const ReportRequest& request, ReportTable& table) {
    const auto refuse = [&prompts](const QString& text) {
        prompts.message(text, Prompts::Icon::Error, Prompts::Buttons::Ok, Prompts::Answer::Ok);
        return false;
    };
    PreviousBookOpen previous;
    const bool comparing = (request.extras.previousYear && KindTakesPreviousYear(request.kind)) ||
                           (request.extras.sameMonth && request.kind == ReportKind::MonthlyTrend);
    if (comparing) {
        // A carried-over book not saved yet compares with the book it came from.
        previous = OpenPreviousBook(ctx_.state.FilePath,
                                    ctx_.carriedFrom ? ctx_.carriedFrom->path : QString());
        if (previous.refusal == PreviousBookOpen::Refusal::NotRemembered) {
            return refuse(
                QStringLiteral("この帳簿には前期の帳簿が記録されていません。"
                               "「前期の帳簿を指定」で指定してください。"));
        }
        if (previous.refusal != PreviousBookOpen::Refusal::None) {
            return refuse(previous.message);
        }
        if (!previous.warning.isEmpty()) {
            prompts.inform(previous.warning, Prompts::Icon::Information);
        }
    }
    ReportRequest shown = request;
    shown.extras.previousYear = shown.extras.previousYear && KindTakesPreviousYear(request.kind);
    LedgerError error;
    if (!AddRequestedExtras(ctx_.book, shown, previous.book ? &*previous.book : nullptr, &table,
                            &error)) {
        return refuse(QStringLiteral("帳票を作成できませんでした。\r\n") + error.message());
    }
    return true;
}

void Form12::BuildList() {
    Frame2 = Place(MakeFrame(this, "Frame2", table_.caption()), 4560, 120, 9735, 8055);
    ListView1 = Make<QTableView>(Frame2, "ListView1");
    Place(ListView1, 120, 240, 9495, 7695);
    model_ = new ReportTableModel(table_, this);
    ListView1->setModel(model_);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 4);
    ListView1->horizontalHeader()->setDefaultSectionSize(TwipsToPixels(kDefaultColumnTwips));
    ListView1->horizontalHeader()->setHighlightSections(false);

    struct Button {
        QPushButton** member;
        const char* name;
        QString caption;
        int left;
        void (Form12::*command)();
    };
    const Button buttons[] = {
        {&Command6, "Command6", QStringLiteral("印刷"), 9480, &Form12::OnPrint},
        {&Command3, "Command3", QStringLiteral("Excel保存"), 10680, &Form12::OnExcelSave},
        {&Command4, "Command4", QStringLiteral("Excel印刷"), 11880, &Form12::OnExcelPrint},
        {&Command1, "Command1", QStringLiteral("閉じる(&C)"), 13080, nullptr},
        {&CommandChart, "CommandChart", QStringLiteral("グラフ"), 8280, &Form12::OnTrendChart},
    };
    for (const Button& b : buttons) {
        QPushButton* button = Make<QPushButton>(this, b.name, b.caption);
        Place(button, b.left, 8280, 1095, 375);
        if (b.command) {
            connect(button, &QPushButton::clicked, this, b.command);
        }
        *b.member = button;
    }
    // Esc is the cancel button: QDialog's reject closes the window.
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
}

void Form12::Load() {
    for (const Account& account : ctx_.book.accounts) {
        if (!account.isPlaceholder()) {
            Combo4->addItem(account.name);
        }
    }
    const QString today = FormatDate(QDate::currentDate());
    Text1->setText(today);
    Text2->setText(today);
    Text1->setEnabled(false);
    Text2->setEnabled(false);
    if (Combo4->count() > 0) {
        Combo4->setCurrentIndex(0);
    }
}

void Form12::OnTargetChosen() {
    Combo4->clear();
    Option3->setEnabled(true);
    Option7->setEnabled(true);
    Option9->setEnabled(true);
    if (Option1->isChecked()) {
        for (const Account& account : ctx_.book.accounts) {
            Combo4->addItem(account.name);
        }
        if (Combo4->count() == 0) {
            return;
        }
    } else if (Option2->isChecked() || Option6->isChecked() || Option10->isChecked()) {
        const ReportTargetGroup group = Option2->isChecked()   ? ReportTargetGroup::Statements
                                        : Option6->isChecked() ? ReportTargetGroup::Journal
                                                               : ReportTargetGroup::AllAccounts;
        for (const ReportCatalogueEntry& entry : ReportCatalogue()) {
            if (entry.group == group) {
                Combo4->addItem(entry.name);
            }
        }
    }
    if (Option10->isChecked()) {
        const bool wasDisplay = Option3->isChecked();
        Option3->setEnabled(false);
        if (wasDisplay) {
            Option5->setChecked(true);
        }
    }
    Combo4->setCurrentIndex(0);
}

void Form12::OnLeaveTargetBox() {
    const std::optional<ReportKind> kind = ReportKindNamed(Combo4->text());
    if (kind && ReportEntry(*kind).position) {
        Option7->setEnabled(false);
        if (Option7->isChecked()) {
            Option8->setChecked(true);
        }
    } else {
        Option7->setEnabled(true);
    }
}

void Form12::OnPeriodChosen() {
    if (Option8->isChecked()) {
        Text2->setEnabled(false);
        Text1->setEnabled(false);
    } else if (Option7->isChecked()) {
        Text2->setEnabled(true);
        Text1->setEnabled(true);
    } else if (Option9->isChecked()) {
        Text2->setEnabled(false);
        Text1->setEnabled(true);
    }
}

void Form12::CheckDateOnLeaving(QLineEdit* box) {
    if (checkingDate_ || !box->isEnabled() || IsValidDateText(box->text())) {
        return;
    }
    // The box takes the focus back; the focus changes that causes must not
    // start further checks.
    checkingDate_ = true;
    ctx_.prompts.inform(QStringLiteral("正しい日付を入力してください。"));
    box->setFocus(Qt::OtherFocusReason);
    checkingDate_ = false;
}

bool Form12::eventFilter(QObject* watched, QEvent* event) {
    if (LeavesForAnotherControl(event)) {
        if (watched == Text1 || watched == Text2) {
            CheckDateOnLeaving(static_cast<QLineEdit*>(watched));
        } else if (watched == Combo4->edit() || watched == Combo4->list()) {
            QWidget* next = QApplication::focusWidget();
            if (!next || !Combo4->isAncestorOf(next)) {
                OnLeaveTargetBox();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Form12::OnExecute() {
    CommitPendingComposition();
    // 1.-3. Period, dates and kind.
    ReportChoices choices;
    choices.period = Option9->isChecked()   ? ReportChoices::Period::UpToDate
                     : Option7->isChecked() ? ReportChoices::Period::Range
                     : Option8->isChecked() ? ReportChoices::Period::All
                                            : ReportChoices::Period::None;
    choices.fromText = Text2->text();
    choices.toText = Text1->text();
    choices.target = Combo4->text();
    choices.carryForward = Check1->isChecked();
    choices.printIdle = Check2->isChecked();
    const ReportRequestDraft draft = BuildReportRequest(ctx_.book, choices);
    if (!draft.request) {
        ctx_.prompts.message(draft.refusal,
                             draft.refusalIsError ? Prompts::Icon::Error : Prompts::Icon::None,
                             Prompts::Buttons::Ok, Prompts::Answer::Ok);
        return;
    }
    ReportRequest request = *draft.request;
    request.withoutClosing = Check3->isChecked() && LeavesOutClosingEntries(request.kind) ? 1 : 0;
    const QString& target = request.target;

    // 4. Output mode.
    const auto confirmBulkPrint = [this, &request] {
        return request.kind != ReportRequest::AllLedgers ||
               ctx_.prompts.message(QStringLiteral("大量に上を印刷しますが実行しますか？"),
                                    Prompts::Icon::Information, Prompts::Buttons::YesNo,
                                    Prompts::Answer::Yes) == Prompts::Answer::Yes;
    };
    if (Option3->isChecked()) {
        request.outputMode = ReportRequest::Display;
    } else if (Option4->isChecked()) {
        request.outputMode = ReportRequest::SpreadsheetPrint;
        if (!confirmBulkPrint() || !PrepareSpreadsheetApp(request.kind)) {
            return;
        }
    } else if (Option5->isChecked()) {
        request.outputMode = ReportRequest::SpreadsheetSave;
        if (!PrepareSpreadsheetApp(request.kind, true)) {
            return;
        }
        ctx_.dialog.filter = xlsxOnly_ ? XlsxFilter() : WorkbookFilter();
        ctx_.dialog.fileName = ReportFileName(target, QString());
        if (!ctx_.dialog.ShowSave()) {
            return;
        }
    } else if (Option11->isChecked()) {
        request.outputMode = ReportRequest::Print;
        if (!confirmBulkPrint()) {
            return;
        }
    } else {
        return;  // no output option selected: nothing to do
    }

    // 5.-7. The request, then the output over a cleared table.
    request.extras = ChosenExtras();
    ctx_.currentRequest = request;
    RunOutput(ctx_.currentRequest, request.outputMode, ctx_.dialog.fileName);

    // 8. The table now holds this report (complete, or as far as it got); the
    // buttons under the list go by it, and lastRequest records it.
    ctx_.currentRequest.rememberAsLast(&ctx_.lastRequest);
}

const ReportRequest& Form12::ShownRequest() const {
    return shown_ ? *shown_ : ctx_.currentRequest;
}

std::optional<ReportRequest> Form12::RequestToOutputAgain() {
    ReportRequest request = ShownRequest();
    if (shown_) {
        // The list's report, followed through the changes of the book since.
        const FollowedReport followed = FollowReport(ctx_.book, request, shownSource_);
        if (!followed.refusal.isEmpty()) {
            ctx_.prompts.message(followed.refusal, Prompts::Icon::Error, Prompts::Buttons::Ok,
                                 Prompts::Answer::Ok);
            return std::nullopt;
        }
        request = followed.request;
        if (!followed.renamedFrom.isEmpty()) {
            // The program's latest report is that ledger too: a window opened
            // anew outputs it under the account's name of today.
            for (ReportRequest* latest : {&ctx_.currentRequest, &ctx_.lastRequest}) {
                if (latest->kind == ReportKind::Ledger && latest->target == followed.renamedFrom) {
                    latest->target = request.target;
                }
            }
        }
    }
    // A ledger of no account would be an empty sheet under a name the book
    // no longer has.
    if (request.kind == ReportKind::Ledger && FindAccount(ctx_.book, request.target) == -1) {
        ctx_.prompts.message(QStringLiteral("「") + request.target +
                                 QStringLiteral("」は登録勘定科目ではありません。"),
                             Prompts::Icon::Error, Prompts::Buttons::Ok, Prompts::Answer::Ok);
        return std::nullopt;
    }
    return request;
}

bool Form12::ShownIsOutOfDate() const {
    return shown_ && BookStamp(ctx_.book) != shownSource_.bookStamp;
}

void Form12::OnExcelSave() {
    CommitPendingComposition();
    const std::optional<ReportRequest> request = RequestToOutputAgain();
    if (!request || !PrepareSpreadsheetApp(request->kind, true)) {
        return;
    }
    ctx_.dialog.filter = xlsxOnly_ ? XlsxFilter() : WorkbookFilter();
    ctx_.dialog.fileName = ReportFileName(request->target, QString());
    const std::optional<QString> path = ctx_.dialog.ShowSave();
    if (!path) {
        return;
    }
    RunOutput(*request, ReportRequest::SpreadsheetSave, *path);
}

void Form12::OnExcelPrint() {
    CommitPendingComposition();
    const std::optional<ReportRequest> request = RequestToOutputAgain();
    if (request && PrepareSpreadsheetApp(request->kind)) {
        RunOutput(*request, ReportRequest::SpreadsheetPrint, QString());
    }
}

bool Form12::PrepareSpreadsheetApp(ReportKind kind, bool saving) {
    preparedApp_.reset();
    xlsxOnly_ = false;
    // Before the office starts or a file is asked for.
    if (const QString refusal = WorkbookRefusal(kind); !refusal.isEmpty()) {
        ctx_.prompts.message(refusal, Prompts::Icon::Error, Prompts::Buttons::Ok,
                             Prompts::Answer::Ok);
        return false;
    }
    if (!spreadsheetApp) {
        return true;  // the output says there is none
    }
    try {
        preparedApp_ = spreadsheetApp();
    } catch (const SpreadsheetError& e) {
        // A save can still be an .xlsx: the file dialog asks for one.
        if (saving && e.message().startsWith(OfficeMissingMessage())) {
            preparedApp_ = CreateSpreadsheetAppFor(QStringLiteral(".xlsx"), OfficeOptions(ctx_));
            xlsxOnly_ = true;
            return true;
        }
        ctx_.prompts.message(SpreadsheetFailureMessage(e.message()), Prompts::Icon::Error,
                             Prompts::Buttons::Ok, Prompts::Answer::Ok);
        return false;
    }
    return true;
}

void Form12::OnPrint() {
    CommitPendingComposition();
    const std::optional<ReportRequest> request = RequestToOutputAgain();
    if (!request) {
        return;
    }
    if (!shown_ || request->kind == ReportRequest::AllLedgers || ShownIsOutOfDate()) {
        // No rows of that report in the list (a window opened anew, or the
        // all-accounts run, which leaves none), or rows the book no longer
        // gives: compute it again to print it.
        if (request->kind == ReportRequest::AllLedgers &&
            ctx_.prompts.message(QStringLiteral("大量に上を印刷しますが実行しますか？"),
                                 Prompts::Icon::Information, Prompts::Buttons::YesNo,
                                 Prompts::Answer::Yes) != Prompts::Answer::Yes) {
            return;
        }
        RunOutput(*request, ReportRequest::Print, QString());
        return;
    }
    shown_ = *request;  // under its account's name of today
    NoProgress quiet;
    const RunInputGuard guard(*progress_);
    PrintComputedReport(*request, OutputContext(ctx_.prompts, quiet));
}

// The chart of the monthly trend for the window's period: the fiscal year
// that holds its end (すべて: the latest entry's).
void Form12::OnTrendChart() {
    CommitPendingComposition();
    if (Option8->isChecked()) {
        TrendChartWindow::Open(ctx_, ReportRequest::All, OpenEndDate(), this);
        return;
    }
    const std::optional<QDate> end = ParseDateText(Text1->text());
    if (!end) {
        ctx_.prompts.inform(QStringLiteral("適切な日付を入力してください。"));
        return;
    }
    if (const QString problem = ReportPeriodProblem(PeriodKind::UpToDate, OpenStartDate(), *end);
        !problem.isEmpty()) {
        ctx_.prompts.inform(problem);
        return;
    }
    TrendChartWindow::Open(ctx_, ReportRequest::UpToDate, *end, this);
}

void Form12::OnPrinterSetup() {
    RunPrinterSetup(ctx_);
}

ReportOutputContext Form12::OutputContext(Prompts& prompts, ProgressSink& progress) {
    taxInputs_ = TaxReportInputsOf(ctx_.book, ctx_.tax);
    return ReportOutputContext{
        ctx_.book,
        table_,
        prompts,
        ctx_.printer,
        progress,
        spreadsheetApp ? SpreadsheetAppFactory([this] {
            // The one made before the file was asked for, else a new one.
            return preparedApp_ ? std::move(preparedApp_) : spreadsheetApp();
        })
                       : SpreadsheetAppFactory(),
        [this] {
            activateWindow();
            raise();
        },
        printerNames,
        templateFolders,
        &taxInputs_,
        &ctx_.vouchers.registry,
        [this, &prompts](const ReportRequest& request, ReportTable& table) {
            return AddExtras(prompts, request, table);
        },
    };
}

bool Form12::RunOutput(const ReportRequest& request, OutputMode mode, const QString& filePath) {
    // The progress window is for the outputs that report progress: the
    // workbooks and the all-accounts ledgers. Another output leaves a progress
    // window still open from an earlier run as it is, saying that run's end.
    const bool withProgress = mode == OutputMode::SpreadsheetPrint ||
                              mode == OutputMode::SpreadsheetSave ||
                              request.kind == ReportKind::AllLedgers;
    if (withProgress) {
        // One the user has closed starts afresh, with its design texts, as a
        // newly loaded one does; one still open is reused.
        if (!progress_->isVisible()) {
            delete progress_;
            progress_ = new Form16(this);
        }
        progress_->beginRun();
    }
    NoProgress quiet;
    ProgressSink& progress = withProgress ? static_cast<ProgressSink&>(*progress_) : quiet;
    model_->BeginChange();
    table_.clear();
    ShowingPrompts prompts(
        ctx_.prompts, [this] { ShowTable(); }, [this] { model_->BeginChange(); });
    // The list holds this report from here on, as far as the run gets, and
    // knows what of the book it was made from.
    shown_ = request;
    shownSource_ = SourceOf(ctx_.book, request);
    bool done = false;
    {
        const RunInputGuard guard(*progress_);
        done = RunReportOutput(request, mode, filePath, OutputContext(prompts, progress));
        // A 中止 that arrives now, as the guard takes the last input, comes
        // too late to change anything.
        progress.setStopEnabled(false);
    }
    if (withProgress) {
        progress_->endRun(done);
    }
    ShowTable();
    return done;
}

void Form12::ShowTable() {
    model_->EndChange();
    ShowCaption();
    QHeaderView* header = ListView1->horizontalHeader();
    for (int c = 0; c < table_.columnCount(); ++c) {
        const int width = table_.columns()[size_t(c)].widthTwips;
        header->resizeSection(
            c, TwipsToPixels(width == ReportTable::kDefaultWidth ? kDefaultColumnTwips : width));
    }
}

void Form12::ApplyResizeRule() {
    const QSize outer = frameGeometry().size();
    const int h = PixelsToTwips(outer.height());
    const int w = PixelsToTwips(outer.width());
    if (h > 1425 && w > 5010) {
        Frame2->resize(TwipsToPixels(w - 4770), TwipsToPixels(h - 1065));
        ListView1->resize(TwipsToPixels(w - 5010), TwipsToPixels(h - 1425));
    }
    if (h > 840 && w > 4905) {
        const int top = TwipsToPixels(h - 840);
        Command1->move(TwipsToPixels(w - 1305), top);
        Command3->move(TwipsToPixels(w - 3705), top);
        Command4->move(TwipsToPixels(w - 2505), top);
        Command6->move(TwipsToPixels(w - 4905), top);
        CommandChart->move(TwipsToPixels(w - 6105), top);
    }
}

void Form12::ShowCaption() {
    // The book changed after the list was made (an entry, an account): the
    // list says so until the report is made again, which every output does.
    Frame2->setTitle(ShownIsOutOfDate()
                         ? table_.caption() + QStringLiteral("（帳簿が変更されたため古い内容です）")
                         : table_.caption());
}

void Form12::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_) {
        ShowCaption();
    }
}

void Form12::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyResizeRule();
}
