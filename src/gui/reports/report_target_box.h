#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QListWidget;

// Combo4: an editable box whose list is always open below its text. Picking
// an entry of the list puts it into the text; Up and Down in the text move
// through the list.
class ReportTargetBox : public QWidget {
  public:
    explicit ReportTargetBox(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QListWidget* list() const { return list_; }

    QString text() const;
    void setText(const QString& text);
    void clear();
    void addItem(const QString& text);
    int count() const;
    QString itemText(int index) const;
    // Selects entry `index` and shows it in the text.
    void setCurrentIndex(int index);
    int currentIndex() const;

    // A double-click on an entry of the list.
    std::function<void()> onDoubleClick;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QLineEdit* edit_;
    QListWidget* list_;
};
