#include "gui/book/backup_restore_window.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/widgets/design_layout.h"

namespace {
QString SizeText(qint64 bytes) {
    return QLocale(QLocale::Japanese)
        .formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// To the second; backups made within one second (two quick saves) are told
// apart by their milliseconds, which are then shown for each of them.
QStringList TimeTexts(const std::vector<BookBackup>& backups) {
    const QString format = QStringLiteral("yyyy/MM/dd HH:mm:ss");
    QStringList seconds;
    for (const BookBackup& b : backups) {
        seconds << b.time.toString(format);
    }
    QStringList texts;
    for (qsizetype i = 0; i < seconds.size(); ++i) {
        texts << (seconds.count(seconds[i]) > 1
                      ? backups[size_t(i)].time.toString(format + QStringLiteral(".zzz"))
                      : seconds[i]);
    }
    return texts;
}
}  // namespace

BackupRestoreWindow::BackupRestoreWindow(std::vector<BookBackup> backups, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), backups_(std::move(backups)) {
    setObjectName(QStringLiteral("BackupRestoreWindow"));
    setWindowTitle(QStringLiteral("バックアップから復元"));
    QLabel* label =
        MakeLabel(this, "Label1",
                  QStringLiteral("復元するバックアップを選んでください。帳簿と訂正・削除履歴が"
                                 "保存前の状態で開かれ、保存するときに名前を付けます。"));
    label->setWordWrap(true);
    List1 = Make<QTreeWidget>(this, "List1");
    List1->setColumnCount(4);
    List1->setHeaderLabels({QStringLiteral("保存日時"), QStringLiteral("帳簿"),
                            QStringLiteral("履歴"), QStringLiteral("大きさ")});
    List1->setRootIsDecorated(false);
    List1->setSelectionMode(QAbstractItemView::SingleSelection);
    const QStringList times = TimeTexts(backups_);
    for (size_t i = 0; i < backups_.size(); ++i) {
        const BookBackup& b = backups_[i];
        auto* item = new QTreeWidgetItem(List1);
        item->setText(0, times[qsizetype(i)]);
        // The book's path as the backup records it; older copies know only the name.
        item->setText(1, b.bookPath.isEmpty() ? QFileInfo(b.path).fileName() : b.bookPath);
        item->setToolTip(1, b.path);
        item->setText(2, b.companion.isEmpty() ? QStringLiteral("なし") : QStringLiteral("あり"));
        item->setText(3, SizeText(b.size));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    }
    List1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    List1->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    List1->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    List1->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);

    Command1 = Make<QPushButton>(this, "Command1", QStringLiteral("復元"));
    Command1->setDefault(true);
    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("キャンセル"));
    Command1->setEnabled(false);
    connect(List1, &QTreeWidget::itemSelectionChanged, this,
            [this] { Command1->setEnabled(!List1->selectedItems().isEmpty()); });
    connect(List1, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
    if (!backups_.empty()) {
        List1->setCurrentItem(List1->topLevelItem(0));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(List1);
    layout->addLayout(ButtonRow({Command1, Command2}));
    resize(720, 360);
}

const BookBackup* BackupRestoreWindow::chosen() const {
    const int row =
        List1->currentItem() != nullptr ? List1->indexOfTopLevelItem(List1->currentItem()) : -1;
    return result() == QDialog::Accepted && row >= 0 && size_t(row) < backups_.size()
               ? &backups_[size_t(row)]
               : nullptr;
}
