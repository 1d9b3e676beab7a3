#include "gui/book/new_book_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "accounts/chart_folders.h"
#include "gui/accounts/account_list_window.h"
#include "gui/book/basic_info_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/journal_model.h"
#include "gui/widgets/main_window_link.h"
#include "gui/widgets/prompts.h"
#include "gui/widgets/window_place.h"
#include "ledger/carry_over.h"

namespace {
void ClearCompany(MainWindowLink& main) {
    main.context().book.company = CompanyInfo{};
    main.ShowBasicInfo();
}

void ClearJournal(MainWindowLink& main) {
    // A new book starts a history of its own when it is first saved.
    main.journalModel().ResetWith([&main] {
        main.context().book.journal.clear();
        main.context().history = HistoryState{};
        main.context().vouchers.clear();
        main.context().tax.clear();
        main.context().closing = ClosingMarksState{};
    });
}
}  // namespace

Form4::Form4(QWidget* parent) : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("新規作成"));

    Frame1 = MakeFrame(this, "Frame1", QStringLiteral("作成方法選択"));
    Option2 = Make<QRadioButton>(Frame1, "Option2", QStringLiteral("新規作成(&N)"));
    Option1 =
        Make<QRadioButton>(Frame1, "Option1", QStringLiteral("以前のファイルから情報を取得(&O)"));
    Label1 = Make<QLabel>(Frame1, "Label1", QStringLiteral("科目表(&K)"));
    Combo1 = Make<QComboBox>(Frame1, "Combo1");
    Label1->setBuddy(Combo1);
    Label2 = Make<QLabel>(Frame1, "Label2", QStringLiteral("読み込めない科目表があります"));
    Label2->setWordWrap(true);
    SetCharts({});
    auto* chart = new QHBoxLayout;
    chart->setContentsMargins(20, 0, 0, 0);
    chart->addWidget(Label1);
    chart->addWidget(Combo1, 1);
    auto* options = new QVBoxLayout(Frame1);
    options->addWidget(Option2);
    options->addLayout(chart);
    options->addWidget(Label2);
    options->addWidget(Option1);
    // A chart is chosen for an empty book only.
    connect(Option2, &QRadioButton::toggled, Combo1, &QWidget::setEnabled);
    connect(Option2, &QRadioButton::toggled, Label1, &QWidget::setEnabled);

    // Alt+N belongs to the option 新規作成 in this window.
    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("次へ(&G)"));
    Command2->setDefault(true);
    Command3 = Make<QPushButton>(this, "Command3", QStringLiteral("キャンセル(&C)"));
    Command3->setAutoDefault(false);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = ButtonRow({Command2, Command3});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    Reset();
    FixDialogSize(this, QSize(TwipsToPixels(3735), TwipsToPixels(2010)));
    KeepPlaceAcrossShows(this);
}

void Form4::Reset() {
    Option2->setChecked(true);
    Combo1->setEnabled(true);
    Label1->setEnabled(true);
    Command2->setFocus();
}

void Form4::SetCharts(const std::vector<ChartListing>& charts, const QStringList& problems) {
    // A chart file of one's own with a mistake would otherwise be missing
    // from the list without a word.
    Label2->setVisible(!problems.isEmpty());
    Label2->setToolTip(problems.join(u'\n'));
    const QString chosen = ChosenChartPath();
    Combo1->clear();
    Combo1->addItem(QStringLiteral("（科目なし）"), QString());
    for (const ChartListing& c : charts) {
        Combo1->addItem(c.name, c.path);
        Combo1->setItemData(Combo1->count() - 1, c.path, Qt::ToolTipRole);
    }
    const int again = Combo1->findData(chosen);
    Combo1->setCurrentIndex(again < 0 ? 0 : again);
}

QString Form4::ChosenChartPath() const {
    return Combo1->currentData().toString();
}

TakeOverResult TakeOverPreviousBook(MainWindowLink& main, const QString& path) {
    AppContext& ctx = main.context();
    // The accounts' 税区分 and the tax settings go on into the new year; the
    // entries' own and the interim payments stay with theirs.
    BookTaxRecords carried;
    // Taken before the old book is read, so that a change after it is noticed.
    std::optional<PreviousBookLink> carriedFrom = FingerprintPreviousBook(path);
    if (LoadBook(main, path)) {
        carried = TaxRecordsForNextYear(ctx.tax);
        CarryOverPlan plan;
        LedgerError error;
        if (!PlanCarryOver(ctx.book, &plan, &error)) {
            ctx.prompts.inform(error.message(), Prompts::Icon::Error);
            return TakeOverResult::Failed;
        }
        QString summary = CarryOverSummary(plan, ctx.book.company);
        summary.replace(u'\n', QStringLiteral("\r\n"));
        const Prompts::Answer answer = ctx.prompts.message(
            QStringLiteral("前期の帳簿から次のとおり繰り越します。\r\n\r\n") + summary +
                QStringLiteral("\r\n\r\nこの内容で繰り越しますか？"),
            Prompts::Icon::Question, Prompts::Buttons::YesNo, Prompts::Answer::Yes);
        if (answer != Prompts::Answer::Yes) {
            return TakeOverResult::Declined;
        }
        ClearJournal(main);
        ApplyCarryOver(plan, &ctx.book);
        main.ShowBasicInfo();
        // The old book is not the one being edited: another program may open it.
        ctx.bookLock.release();
        ctx.carriedFrom = std::move(carriedFrom);
    }
    ClearJournal(main);
    ctx.tax = std::move(carried);
    ctx.dialog.fileName.clear();
    main.SetStatusPath(QString());
    return TakeOverResult::CarriedOver;
}

namespace {
// Whether the book in memory may give way to a new one. Unsaved changes are
// offered to be saved first, as on exit; otherwise the user confirms the discard.
bool MayDiscardForNewBook(MainWindowLink& main) {
    AppContext& ctx = main.context();
    if (ctx.state.Henkou != 1) {
        return ctx.prompts.message(
                   QStringLiteral("編集中のデータが破棄されますが新規作成しますか？"),
                   Prompts::Icon::Question, Prompts::Buttons::YesNo,
                   Prompts::Answer::No) == Prompts::Answer::Yes;
    }
    const Prompts::Answer answer = ctx.prompts.message(
        QStringLiteral("ファイルを上書き保存してから新規作成しますか？"), Prompts::Icon::Question,
        Prompts::Buttons::YesNoCancel, Prompts::Answer::Yes);
    if (answer == Prompts::Answer::Cancel) {
        return false;
    }
    if (answer == Prompts::Answer::Yes) {
        const SaveResult saved = SaveBook(main, SaveMode::Overwrite, ctx.state.FilePath);
        if (saved == SaveResult::Failed) {
            ctx.prompts.inform(
                QStringLiteral("申し訳ありません。ファイルが保存できませんでした。"));
            return false;
        }
        if (saved == SaveResult::Cancelled) {
            return false;
        }
    }
    return true;
}
}  // namespace

void NewBookCommand(MainWindowLink& main) {
    AppContext& ctx = main.context();
    if (!MayDiscardForNewBook(main)) {
        return;
    }
    ctx.carriedFrom.reset();
    main.journalModel().ResetWith([&ctx] {
        ctx.book.journal.clear();
        ctx.book.resetAccounts();
        ctx.history = HistoryState{};
        ctx.vouchers.clear();
        ctx.tax.clear();
        ctx.closing = ClosingMarksState{};
    });
    main.ClearAccountBoxes();
    ClearCompany(main);
    main.ClearInquiryResult();
    ctx.dialog.fileName.clear();
    main.SetStatusPath(QString());
    // A sequence still open from an earlier command starts over.
    delete NewBookSequence::Of(main);
    auto* sequence = new NewBookSequence(ctx, main);
    sequence->ShowForm4();
}

NewBookSequence::NewBookSequence(AppContext& context, MainWindowLink& main)
    : QObject(&main.OwnerWidget()), ctx_(context), main_(main), chartFolders_(ChartFolders()) {
    setObjectName(QStringLiteral("NewBookSequence"));
}

NewBookSequence::~NewBookSequence() {
    ending_ = true;
    delete form2_.data();
    delete form3_.data();
    delete form4_.data();
}

NewBookSequence* NewBookSequence::Of(MainWindowLink& main) {
    return main.OwnerWidget().findChild<NewBookSequence*>(QString(), Qt::FindDirectChildrenOnly);
}

void NewBookSequence::ShowForm4() {
    if (!form4_) {
        form4_ = new Form4(&main_.OwnerWidget());
        connect(form4_->Command2, &QPushButton::clicked, this, &NewBookSequence::OnForm4Next);
        connect(form4_, &QDialog::rejected, this, &NewBookSequence::OnForm4Cancel);
    }
    // A chart file added meanwhile shows too.
    QStringList problems;
    const std::vector<ChartListing> charts = ListCharts(chartFolders_, &problems);
    form4_->SetCharts(charts, problems);
    form4_->Reset();
    main_.SetStatusPath(QString());
    form4_->show();
    form4_->raise();
    form4_->activateWindow();
}

void NewBookSequence::OnForm4Next() {
    const bool takeOver = form4_->Option1->isChecked();
    if (takeOver) {
        ctx_.dialog.filter = BookFileFilter();
        const std::optional<QString> chosen = ctx_.dialog.ShowOpen();
        if (!chosen) {
            End();
            return;
        }
        // An account list kept from before stands for accounts the take-over
        // has replaced.
        DiscardForm2();
        switch (TakeOverPreviousBook(main_, *chosen)) {
            case TakeOverResult::Failed:
                End();
                return;
            case TakeOverResult::Declined:
                ForgetTakeOver();
                return;
            case TakeOverResult::CarriedOver:
                break;
        }
    } else if (const QString chart = form4_->ChosenChartPath(); !chart.isEmpty()) {
        if (!TakeChart(chart)) {
            return;
        }
    }
    main_.SetStatusPath(QString());
    ShowForm3(takeOver);
    form4_->hide();
}

bool NewBookSequence::TakeChart(const QString& path) {
    const ChartReadResult read = ReadChartFile(path);
    if (!read.chart) {
        ctx_.prompts.inform(QStringLiteral("科目表を読み込めませんでした。\r\n") + read.problem,
                            Prompts::Icon::Error);
        return false;
    }
    // A list kept from before holds other accounts than the chart's.
    DiscardForm2();
    ctx_.book.accounts = ChartBookAccounts(*read.chart);
    return true;
}

void NewBookSequence::ForgetTakeOver() {
    main_.journalModel().ResetWith([this] {
        ctx_.book.journal.clear();
        ctx_.book.resetAccounts();
        ctx_.history = HistoryState{};
        ctx_.vouchers.clear();
        ctx_.tax.clear();
        ctx_.closing = ClosingMarksState{};
    });
    main_.ClearAccountBoxes();
    ClearCompany(main_);
    main_.ClearInquiryResult();
    ctx_.dialog.fileName.clear();
    ctx_.state.FilePath.clear();
    main_.SetStatusPath(QString());
    // The declined book's lock is not kept for a book that was never taken.
    ctx_.bookLock.release();
    form4_->show();
}

void NewBookSequence::OnForm4Cancel() {
    if (ending_) {
        return;
    }
    main_.SetStatusPath(QString());
    ClearJournal(main_);
    main_.ClearAccountBoxes();
    ClearCompany(main_);
    main_.ClearInquiryResult();
    End();
}

void NewBookSequence::ShowForm3(bool reload) {
    if (!form3_) {
        reload = true;
        form3_ = new Form3(ctx_, main_, Form3::Kind::NewBook, &main_.OwnerWidget());
        KeepPlaceAcrossShows(form3_);
        connect(form3_, &Form3::nextRequested, this, &NewBookSequence::OnForm3Next);
        connect(form3_, &Form3::backRequested, this, &NewBookSequence::OnForm3Back);
        connect(form3_, &QDialog::finished, this, &NewBookSequence::End);
    }
    // The book's basic information of this moment when a take-over may have
    // brought other texts; else what the user typed before going back stays.
    if (reload) {
        form3_->LoadFields();
    }
    form3_->show();
    form3_->raise();
    form3_->activateWindow();
}

void NewBookSequence::OnForm3Next() {
    if (!form2_) {
        form2_ = new Form2(ctx_, main_, Form2::Kind::NewBook, &main_.OwnerWidget());
        KeepPlaceAcrossShows(form2_);
        connect(form2_, &Form2::backRequested, this, &NewBookSequence::OnForm2Back);
        connect(form2_, &QDialog::finished, this, &NewBookSequence::End);
    }
    form2_->show();
    form2_->raise();
    form2_->activateWindow();
    form3_->StoreFields();
    form3_->hide();
}

void NewBookSequence::OnForm3Back() {
    ShowForm4();
    form3_->hide();
}

void NewBookSequence::OnForm2Back() {
    ShowForm3(true);
}

void NewBookSequence::DiscardForm2() {
    if (form2_) {
        form2_->disconnect(this);
        form2_->hide();
        form2_->deleteLater();
        form2_ = nullptr;
    }
}

void NewBookSequence::End() {
    if (ending_) {
        return;
    }
    ending_ = true;
    for (QWidget* w : {static_cast<QWidget*>(form2_.data()), static_cast<QWidget*>(form3_.data()),
                       static_cast<QWidget*>(form4_.data())}) {
        if (w != nullptr) {
            w->hide();
            w->deleteLater();
        }
    }
    // No longer the main window's running sequence, from this moment on.
    setParent(nullptr);
    deleteLater();
}
