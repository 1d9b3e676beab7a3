#include "gui/widgets/journal_search_row.h"

#include <algorithm>

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "book/amount_text.h"
#include "book/book.h"
#include "gui/widgets/text_limits.h"

JournalFilterModel::JournalFilterModel(const Book& book, QObject* parent)
    : QSortFilterProxyModel(parent), book_(book) {
    // Rows stay in journal order; the filter is re-run only when the search changes
    // or a row is added, not for every repaint.
    setDynamicSortFilter(false);
}

void JournalFilterModel::setSourceModel(QAbstractItemModel* source) {
    QSortFilterProxyModel::setSourceModel(source);
    // The matcher remembers what it read by the texts' storage; once rows come
    // or go, storage may be reused for other texts, so it starts afresh.
    const auto forget = [this] { matcher_ = JournalSearchMatcher(matcher_.search()); };
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, forget);
}

void JournalFilterModel::setSearch(const JournalSearch& search) {
    matcher_ = JournalSearchMatcher(search);
    // A full re-filter: rows dropped range by range would cost a signal and a
    // shift of the mapping per range, far too slow on a large journal.
    invalidate();
}

bool JournalFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    if (sourceParent.isValid() || matcher_.search().isEmpty()) {
        return true;
    }
    if (sourceRow < 0 || size_t(sourceRow) >= book_.journal.size()) {
        return false;
    }
    if (matcher_.search().taxCategory && tax_ != nullptr && !matcher_.hasTaxClassifier()) {
        // Made for the journal as it is now: rows added since start the matcher afresh.
        matcher_.setTaxClassifier(TaxInputsClassifier(book_, TaxReportInputsOf(book_, *tax_)));
    }
    return matcher_.matches(book_.journal, sourceRow);
}

namespace {

QLineEdit* MakeBox(QWidget* parent, const char* name, const QString& placeholder, int width) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setPlaceholderText(placeholder);
    // A box shrunk below its placeholder still says what it searches.
    box->setToolTip(placeholder);
    box->setClearButtonEnabled(false);
    box->setMinimumWidth(width);
    return box;
}

}  // namespace

JournalSearchRow::JournalSearchRow(JournalFilterModel& filter, QWidget* parent)
    : QWidget(parent), filter_(filter) {
    setObjectName(QStringLiteral("JournalSearchRow"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    auto* caption = new QLabel(QStringLiteral("検索"), this);
    SearchText = MakeBox(this, "SearchText", QStringLiteral("適用"), 40);
    SearchAccount = new QComboBox(this);
    SearchAccount->setObjectName(QStringLiteral("SearchAccount"));
    SearchAccount->setEditable(true);
    SearchAccount->setInsertPolicy(QComboBox::NoInsert);
    SearchAccount->lineEdit()->setPlaceholderText(QStringLiteral("勘定科目"));
    SearchAccount->setToolTip(QStringLiteral("勘定科目"));
    SearchAccount->setMinimumWidth(60);
    SearchAmountFrom = MakeBox(this, "SearchAmountFrom", QStringLiteral("金額から"), 40);
    SearchAmountTo = MakeBox(this, "SearchAmountTo", QStringLiteral("金額まで"), 40);
    SearchDateFrom = MakeBox(this, "SearchDateFrom", QStringLiteral("日付から"), 40);
    SearchDateTo = MakeBox(this, "SearchDateTo", QStringLiteral("日付まで"), 40);
    SearchVoucher = MakeBox(this, "SearchVoucher", QStringLiteral("伝票番号"), 40);
    SearchTax = new QComboBox(this);
    SearchTax->setObjectName(QStringLiteral("SearchTax"));
    SearchTax->setToolTip(QStringLiteral("税区分"));
    SearchTax->addItem(QStringLiteral("税区分"));
    for (const TaxCategory& c : TaxCategories()) {
        SearchTax->addItem(QString::fromUtf16(c.name));
    }
    SearchTax->setMinimumWidth(60);
    SearchTax->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    SearchTax->setMinimumContentsLength(3);
    // Dates and amounts are typed as in the entry fields: without the input
    // method, full-width digits taken as half-width.
    LimitNumberField(SearchAmountFrom, limits::kAmount);
    LimitNumberField(SearchAmountTo, limits::kAmount);
    LimitNumberField(SearchDateFrom, limits::kDate);
    LimitNumberField(SearchDateTo, limits::kDate);
    LimitNumberField(SearchVoucher, 9);
    // The date boxes take no more than a whole date: the room left goes to the
    // boxes whose placeholders it shows whole. On a narrow row they give way
    // like the others, to leave the count its room.
    for (QLineEdit* box : {SearchDateFrom, SearchDateTo}) {
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000/00/00")) +
                             14);
    }
    SearchClear = new QPushButton(QStringLiteral("クリア"), this);
    SearchClear->setObjectName(QStringLiteral("SearchClear"));
    SearchClear->setAutoDefault(false);
    SearchClear->setFixedWidth(SearchClear->fontMetrics().horizontalAdvance(SearchClear->text()) +
                               20);
    SearchCount = new QLabel(this);
    SearchCount->setObjectName(QStringLiteral("SearchCount"));
    SearchCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for the count of a million-row book from the start, so that the
    // boxes are laid out once and the count never runs past the row's edge.
    countRoom_ = SearchCount->fontMetrics().horizontalAdvance(
                     QStringLiteral("0,000,000件 / 全0,000,000件")) +
                 2 * SearchCount->margin() + 2;
    SearchCount->setMinimumWidth(countRoom_);

    // The row must fit the list's width at the design size, with the count of
    // a million-row journal: the boxes shrink, their placeholders name them.
    layout->addWidget(caption);
    layout->addWidget(SearchText, 2);
    layout->addWidget(SearchAccount, 2);
    layout->addWidget(SearchAmountFrom, 2);
    layout->addWidget(SearchAmountTo, 2);
    layout->addWidget(SearchDateFrom);
    layout->addWidget(SearchDateTo);
    layout->addWidget(SearchVoucher, 1);
    layout->addWidget(SearchTax, 1);
    layout->addWidget(SearchClear);
    layout->addWidget(SearchCount);

    for (QLineEdit* box : {SearchText, SearchAccount->lineEdit(), SearchAmountFrom, SearchAmountTo,
                           SearchDateFrom, SearchDateTo, SearchVoucher}) {
        connect(box, &QLineEdit::textChanged, this, &JournalSearchRow::apply);
        box->installEventFilter(this);
    }
    connect(SearchTax, &QComboBox::currentIndexChanged, this, &JournalSearchRow::apply);
    SearchTax->installEventFilter(this);
    connect(SearchClear, &QPushButton::clicked, this, &JournalSearchRow::clearSearch);
    // The filter drops a row before the journal has lost it: the count follows
    // the journal model's own signals, which come after.
    if (QAbstractItemModel* source = filter_.sourceModel()) {
        // The filter has taken the new rows by now (it was connected first).
        connect(source, &QAbstractItemModel::rowsInserted, this,
                [this, source](const QModelIndex&, int first, int last) {
                    for (int row = first; row <= last; ++row) {
                        if (!filter_.mapFromSource(source->index(row, 0)).isValid()) {
                            hiddenNew_ = true;
                        }
                    }
                    updateCount();
                });
        connect(source, &QAbstractItemModel::rowsRemoved, this, &JournalSearchRow::updateCount);
        connect(source, &QAbstractItemModel::modelReset, this, [this] {
            hiddenNew_ = false;
            updateCount();
        });
    }
    updateCount();
}

void JournalSearchRow::setAccounts(const QStringList& names) {
    const QString typed = SearchAccount->currentText();
    clearing_ = true;
    SearchAccount->clear();
    SearchAccount->addItems(names);
    SearchAccount->setCurrentIndex(-1);
    SearchAccount->setEditText(typed);
    clearing_ = false;
    apply();
}

void JournalSearchRow::clearSearch() {
    clearing_ = true;
    for (QLineEdit* box : {SearchText, SearchAmountFrom, SearchAmountTo, SearchDateFrom,
                           SearchDateTo, SearchVoucher}) {
        box->clear();
    }
    SearchAccount->setCurrentIndex(-1);
    SearchAccount->setEditText(QString());
    SearchTax->setCurrentIndex(0);
    clearing_ = false;
    apply();
}

void JournalSearchRow::apply() {
    if (clearing_) {
        return;
    }
    JournalSearch search = MakeJournalSearch(SearchText->text(), SearchAccount->currentText(),
                                             SearchAmountFrom->text(), SearchAmountTo->text(),
                                             SearchDateFrom->text(), SearchDateTo->text());
    // A 伝票番号 stands for the voucher its rows carry; one given to no
    // voucher (or since deleted) finds nothing.
    if (const std::optional<int> number = VoucherNumberOf(SearchVoucher->text())) {
        const int id = filter_.vouchers() ? filter_.vouchers()->idOfNumber(*number) : 0;
        search.voucher = id > 0 ? id : -1;
    }
    if (SearchTax->currentIndex() > 0) {
        search.taxCategory = TaxCategoryId(SearchTax->currentIndex() - 1);
    }
    filter_.setSearch(search);
    hiddenNew_ = false;  // a new search shows what it finds
    updateCount();
}

void JournalSearchRow::updateCount() {
    const QAbstractItemModel* source = filter_.sourceModel();
    const int all = source ? source->rowCount() : 0;
    QString text =
        QStringLiteral("%1件 / 全%2件").arg(FormatCount(filter_.rowCount()), FormatCount(all));
    const QString problems = JournalSearchProblems(SearchAmountFrom->text(), SearchAmountTo->text(),
                                                   SearchDateFrom->text(), SearchDateTo->text());
    if (!problems.isEmpty()) {
        text += QStringLiteral("（") + problems + QStringLiteral("）");
    }
    if (hiddenNew_ && !filter_.search().isEmpty()) {
        text += QStringLiteral("（追加・変更した仕訳は検索条件外のため非表示）");
    }
    SearchCount->setText(text);
    // The boxes give way to the count, never the count to the boxes.
    SearchCount->setMinimumWidth(std::max(countRoom_, SearchCount->sizeHint().width()));
}

bool JournalSearchRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        clearSearch();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
