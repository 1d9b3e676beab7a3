#include "gui/widgets/description_completer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStringListModel>

DescriptionCompleter::DescriptionCompleter(QLineEdit* field)
    : QObject(field), field_(field), list_(new QListView), model_(new QStringListModel(this)) {
    list_->setObjectName(field->objectName() + QStringLiteral("Suggestions"));
    list_->setParent(field, Qt::ToolTip | Qt::FramelessWindowHint);
    list_->setAttribute(Qt::WA_ShowWithoutActivating);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setModel(model_);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setFont(field->font());
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& i) { Take(i.row()); });
    connect(field_, &QLineEdit::textEdited, this, [this] { refresh(); });
    connect(qApp, &QApplication::focusChanged, this, [this] {
        if (list_ != nullptr && QApplication::focusWidget() != field_) {
            close();
        }
    });
    field_->installEventFilter(this);
    field_->window()->installEventFilter(this);
}

bool DescriptionCompleter::isOpen() const {
    return list_ != nullptr && list_->isVisible();
}

void DescriptionCompleter::close() {
    if (list_ != nullptr) {
        list_->hide();
    }
}

void DescriptionCompleter::refresh() {
    if (taking_) {
        return;
    }
    const QStringList lines =
        find && !field_->text().isEmpty() ? find(field_->text()) : QStringList();
    model_->setStringList(lines);
    if (lines.isEmpty() || !field_->hasFocus()) {
        close();
        return;
    }
    list_->setCurrentIndex(QModelIndex());
    list_->clearSelection();
    Place();
    list_->show();
}

void DescriptionCompleter::Place() {
    const int rows = std::min(model_->rowCount(), 10);
    const int rowHeight = std::max(list_->sizeHintForRow(0), field_->fontMetrics().height());
    const int width = std::max(field_->width() * 2, list_->sizeHintForColumn(0) + 24);
    list_->resize(width, rowHeight * rows + 2 * list_->frameWidth() + 2);
    QPoint at = field_->mapToGlobal(QPoint(0, field_->height()));
    if (const QScreen* screen = field_->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + list_->height() > area.bottom()) {
            at.setY(field_->mapToGlobal(QPoint(0, 0)).y() - list_->height());
        }
        at.setX(std::max(area.left(), std::min(at.x(), area.right() - list_->width())));
    }
    list_->move(at);
}

void DescriptionCompleter::Take(int row) {
    close();
    if (row < 0 || row >= model_->rowCount() || !take) {
        return;
    }
    taking_ = true;
    take(row);
    taking_ = false;
}

bool DescriptionCompleter::OnKey(int key) {
    const int rows = model_->rowCount();
    const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
    switch (key) {
        case Qt::Key_Down:
            list_->setCurrentIndex(model_->index(std::min(current + 1, rows - 1)));
            return true;
        case Qt::Key_Up:
            if (current <= 0) {
                list_->setCurrentIndex(QModelIndex());
                list_->clearSelection();
            } else {
                list_->setCurrentIndex(model_->index(current - 1));
            }
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            if (current < 0) {
                close();
                return false;  // nothing highlighted: the key does what it always does
            }
            Take(current);
            return true;
        default:
            return false;
    }
}

bool DescriptionCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (!isOpen()) {
        return false;
    }
    if (watched == field_) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (event->type() == QEvent::ShortcutOverride) {
                // The list's keys are the field's while it is open.
                if (key == Qt::Key_Escape || key == Qt::Key_Up || key == Qt::Key_Down) {
                    event->accept();
                    return true;
                }
                return false;
            }
            return OnKey(key);
        }
        if (event->type() == QEvent::FocusOut) {
            close();
        }
        return false;
    }
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowDeactivate:
        case QEvent::Hide:
            close();
            break;
        default:
            break;
    }
    return false;
}
