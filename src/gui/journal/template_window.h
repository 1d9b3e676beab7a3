#pragma once

#include <QDialog>
#include <functional>
#include <vector>

#include "companion/entry_templates.h"

struct AppContext;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Asks for the name a 定型仕訳 is kept under.
class TemplateNameWindow : public QDialog {
    Q_OBJECT
  public:
    TemplateNameWindow(const QString& title, const QString& name, QWidget* parent);
    QString name() const;

    QLineEdit* Text1 = nullptr;
    QPushButton* Command1 = nullptr;  // OK
    QPushButton* Command2 = nullptr;  // キャンセル
};

// The book's 定型仕訳: listed in the order kept, called up (double-click,
// Enter or 呼出), renamed and deleted. Changes go to `templates` at once and
// are handed to `changed` so that they are stored.
class TemplateWindow : public QDialog {
    Q_OBJECT
  public:
    TemplateWindow(AppContext& context, std::vector<EntryTemplate>& templates, QWidget* parent);

    // The template chosen with 呼出; -1 when the window was closed without one.
    int chosen() const { return chosen_; }
    std::function<void()> changed;

    void OnCall();
    void OnRename();
    void OnDelete();

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;  // 呼出
    QPushButton* Command2 = nullptr;  // 名前の変更
    QPushButton* Command3 = nullptr;  // 削除
    QPushButton* Command4 = nullptr;  // 閉じる

  private:
    void Fill(int current);
    int Current() const;

    AppContext& ctx_;
    std::vector<EntryTemplate>& templates_;
    int chosen_ = -1;
};

// What a template holds, for its line in lists: 「家賃　地代家賃／普通預金　150,000」.
QString DescribeTemplate(const EntryTemplate& t);

// The name the user gives a new template, or rename: empty when cancelled or
// refused (with the reason told). `except` is the template being renamed (-1: none).
QString AskTemplateName(AppContext& context, const std::vector<EntryTemplate>& templates,
                        const QString& title, const QString& proposed, int except, QWidget* parent,
                        int* replaces = nullptr);
