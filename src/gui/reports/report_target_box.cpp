#include "gui/reports/report_target_box.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>

ReportTargetBox::ReportTargetBox(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), list_(new QListWidget(this)) {
    edit_->setObjectName(QStringLiteral("Combo4Text"));
    list_->setObjectName(QStringLiteral("Combo4List"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusProxy(edit_);
    QObject::connect(list_, &QListWidget::currentRowChanged, edit_, [this](int row) {
        if (row >= 0) {
            edit_->setText(list_->item(row)->text());
        }
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        edit_->setText(item->text());
        if (onDoubleClick) {
            onDoubleClick();
        }
    });
    edit_->installEventFilter(this);
}

bool ReportTargetBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
        if (step != 0 && key->modifiers() == Qt::NoModifier && count() > 0) {
            const int row = std::clamp(currentIndex() + step, 0, count() - 1);
            setCurrentIndex(row);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ReportTargetBox::resizeEvent(QResizeEvent*) {
    const int editHeight = edit_->sizeHint().height();
    edit_->setGeometry(0, 0, width(), editHeight);
    list_->setGeometry(0, editHeight, width(), std::max(0, height() - editHeight));
}

QString ReportTargetBox::text() const {
    return edit_->text();
}
void ReportTargetBox::setText(const QString& text) {
    edit_->setText(text);
}

void ReportTargetBox::clear() {
    list_->clear();
    edit_->clear();
}

void ReportTargetBox::addItem(const QString& text) {
    list_->addItem(text);
}
int ReportTargetBox::count() const {
    return list_->count();
}

QString ReportTargetBox::itemText(int index) const {
    const QListWidgetItem* item = list_->item(index);
    return item ? item->text() : QString();
}

void ReportTargetBox::setCurrentIndex(int index) {
    list_->setCurrentRow(index);
    if (const QListWidgetItem* item = list_->item(index)) {
        edit_->setText(item->text());
    }
}

int ReportTargetBox::currentIndex() const {
    return list_->currentRow();
}
