#include "gui/reports/history_window.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "book/amount_text.h"
#include "book/date_text.h"
#include "gui/reports/print_target.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"
#include "reports/print/printed_history.h"

frmHistory::frmHistory(AppContext& context, std::optional<int> serial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), ctx_(context) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("訂正・削除履歴"));

    auto field = [this](const char* name, int maxLength) {
        auto* f = Make<QLineEdit>(this, name);
        f->setMaxLength(maxLength);
        return f;
    };
    Text1 = field("Text1", 10);
    Text2 = field("Text2", 10);
    Text3 = field("Text3", 10);
    Text4 = field("Text4", 10);
    Text5 = field("Text5", 20);
    Text6 = field("Text6", 20);
    Text7 = field("Text7", 30);
    Text8 = field("Text8", 10);
    if (serial) {
        Text8->setText(QString::number(*serial));
    }
    Check1 = new QCheckBox(QStringLiteral("最初の保存での登録も表示する"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Command1 = MakeButton(this, "Command1", QStringLiteral("検索"));
    Command1->setDefault(true);
    Command2 = MakeButton(this, "Command2", QStringLiteral("印刷"));
    Command3 = MakeButton(this, "Command3", QStringLiteral("閉じる"));
    connect(Command1, &QPushButton::clicked, this, &frmHistory::OnSearch);
    connect(Command2, &QPushButton::clicked, this, &frmHistory::OnPrint);
    connect(Command3, &QPushButton::clicked, this, &QDialog::reject);
    Label9 = MakeLabel(this, "Label9", QString());
    ListView1 = Make<QTableWidget>(this, "ListView1");
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->verticalHeader()->hide();
    ListView1->setWordWrap(false);

    auto* grid = new QGridLayout;
    auto range = [&](int row, const QString& caption, QLineEdit* from, QLineEdit* to) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("～"), this), row, 2);
        grid->addWidget(to, row, 3);
    };
    range(0, QStringLiteral("変更日"), Text1, Text2);
    range(1, QStringLiteral("仕訳の日付"), Text3, Text4);
    range(2, QStringLiteral("金額"), Text5, Text6);
    grid->addWidget(new QLabel(QStringLiteral("勘定科目・適用"), this), 3, 0);
    grid->addWidget(Text7, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("連番"), this), 4, 0);
    grid->addWidget(Text8, 4, 1);
    grid->addWidget(Check1, 4, 3);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(ButtonRow({Command1, Command2, Command3}));
    column->addWidget(Label9);
    column->addWidget(ListView1, 1);
    resize(TwipsToPixels(15000), TwipsToPixels(8000));
    OnSearch();
}

std::optional<HistoryFilter> frmHistory::ReadFilter() {
    HistoryFilter f;
    auto date = [this](QLineEdit* box, std::optional<QDate>* out) {
        if (box->text().isEmpty()) {
            return true;
        }
        *out = ParseDateText(box->text());
        if (!*out) {
            ctx_.prompts.inform(QStringLiteral("適切な日付を入力してください。"));
            box->setFocus();
            return false;
        }
        return true;
    };
    std::optional<QDate> changedFrom, changedTo;
    if (!date(Text1, &changedFrom) || !date(Text2, &changedTo) || !date(Text3, &f.entryFrom) ||
        !date(Text4, &f.entryTo)) {
        return std::nullopt;
    }
    // Days of change are whole days of local time.
    if (changedFrom) {
        f.changedFrom = QDateTime(*changedFrom, QTime(0, 0));
    }
    if (changedTo) {
        f.changedTo = QDateTime(changedTo->addDays(1), QTime(0, 0)).addMSecs(-1);
    }
    for (auto [box, out] : {std::pair{Text5, &f.amountMin}, std::pair{Text6, &f.amountMax}}) {
        if (box->text().isEmpty()) {
            continue;
        }
        *out = ParseAmount(box->text());
        if (!*out) {
            ctx_.prompts.inform(QStringLiteral("金額は数字で入力してください。"));
            box->setFocus();
            return std::nullopt;
        }
    }
    f.text = Text7->text();
    if (!Text8->text().isEmpty()) {
        bool ok = false;
        const int serial = Text8->text().toInt(&ok);
        if (!ok || serial < 1) {
            ctx_.prompts.inform(QStringLiteral("連番は1以上の数字で入力してください。"));
            Text8->setFocus();
            return std::nullopt;
        }
        f.serial = serial;
    }
    f.registrations = Check1->isChecked();
    return f;
}

void frmHistory::OnSearch() {
    const std::optional<HistoryFilter> filter = ReadFilter();
    if (!filter) {
        return;
    }
    table_.clear();
    changes_.clear();
    filter_ = *filter;
    const QString bookPath = ctx_.state.FilePath;
    if (bookPath.isEmpty()) {
        BuildHistoryTable({}, &table_);
        Label9->setText(QStringLiteral("帳簿がまだ保存されていないため、履歴はありません。"));
        ShowTable();
        return;
    }
    const HistoryReadResult read = ReadHistory(bookPath, *filter);
    if (!read.ok) {
        ctx_.prompts.inform(QStringLiteral("訂正・削除履歴を読めませんでした。") + read.message,
                            Prompts::Icon::Error);
    }
    changes_ = read.changes;
    BuildHistoryTable(changes_, &table_);
    Label9->setText(QStringLiteral("%1件の変更（保存した変更だけが履歴に記録されます）")
                        .arg(FormatCount(qint64(read.changes.size()))));
    ShowTable();
}

void frmHistory::ShowTable() {
    ListView1->clear();
    ListView1->setColumnCount(table_.columnCount());
    ListView1->setRowCount(table_.rowCount());
    QStringList headers;
    for (const ReportTable::Column& c : table_.columns()) {
        headers << c.header;
    }
    ListView1->setHorizontalHeaderLabels(headers);
    // The fields each row's correction changed, row by row as the table
    // lists the sides of each change (and the lines of a voucher's).
    const std::vector<std::vector<bool>> changed = ChangedFieldsByRow(changes_);
    // The entry's fields follow the serial, the time, the kind and the side.
    constexpr int kFirstField = 4;
    for (int c = 0; c < table_.columnCount(); ++c) {
        const ReportTable::Column& col = table_.columns()[size_t(c)];
        if (col.widthTwips > 0) {
            ListView1->setColumnWidth(c, TwipsToPixels(col.widthTwips));
        }
        const Qt::Alignment align = col.align == ReportTable::Align::Right    ? Qt::AlignRight
                                    : col.align == ReportTable::Align::Center ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft;
        for (int r = 0; r < table_.rowCount(); ++r) {
            auto* item = new QTableWidgetItem(table_.cell(r, c));
            item->setTextAlignment(align | Qt::AlignVCenter);
            const int field = c - kFirstField;
            if (size_t(r) < changed.size() && field >= 0 && field < kHistoryFieldCount &&
                changed[size_t(r)][size_t(field)]) {
                QFont font = item->font();
                font.setBold(true);
                font.setUnderline(true);
                item->setFont(font);
                item->setToolTip(QStringLiteral("訂正で変わった項目"));
            }
            ListView1->setItem(r, c, item);
        }
    }
}

void frmHistory::OnPrint() {
    if (table_.rowCount() == 0) {
        ctx_.prompts.inform(QStringLiteral("印刷する変更がありません。"));
        return;
    }
    PrintTargetOptions options;
    options.suggestedPdfName = QStringLiteral("訂正・削除履歴.pdf");
    options.jobName = QStringLiteral("訂正・削除履歴");
    RunPrintJob(
        ctx_.printer, ctx_.prompts,
        [this](PageDevice& device) {
            return PrintHistory(device, ctx_.book, changes_, filter_, QDate::currentDate());
        },
        options);
}
