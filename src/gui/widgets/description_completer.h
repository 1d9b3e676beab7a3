#pragma once

#include <QListView>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

class QLineEdit;
class QStringListModel;

// Suggestions under a text field as it is typed into (the 適用 of an entry:
// past entries and templates). The list never takes the keyboard, so the
// input method keeps composing into the field; while it is open the arrows
// move in it, Enter or Tab on a highlighted suggestion takes it, Esc closes
// it. It closes whenever the focus leaves the field.
class DescriptionCompleter : public QObject {
    Q_OBJECT
  public:
    explicit DescriptionCompleter(QLineEdit* field);

    // The suggestions for a text (shown lines, best first); set by the owner.
    std::function<QStringList(const QString& typed)> find;
    // Suggestion `row` of the last list was taken.
    std::function<void(int row)> take;

    QListView* list() const { return list_; }
    bool isOpen() const;
    // Shows the suggestions for the field's text now.
    void refresh();
    void close();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool OnKey(int key);
    void Place();
    void Take(int row);

    QLineEdit* field_;
    QPointer<QListView> list_;  // a child of the field, which may go first
    QStringListModel* model_;
    bool taking_ = false;
};
