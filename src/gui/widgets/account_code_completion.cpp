#include "gui/widgets/account_code_completion.h"

#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>

namespace {
// What the list matches the typed text against: the code or the name.
constexpr int kKeyRole = Qt::UserRole + 1;
// What a chosen suggestion puts into the box.
constexpr int kNameRole = Qt::UserRole;

QStandardItemModel* SuggestionModel(QComboBox* box) {
    return box->findChild<QStandardItemModel*>(QStringLiteral("codeSuggestions"),
                                               Qt::FindDirectChildrenOnly);
}
}  // namespace

void SuggestCodesAndNames(QComboBox* box) {
    auto* model = new QStandardItemModel(box);
    model->setObjectName(QStringLiteral("codeSuggestions"));
    QCompleter* old = box->completer();
    auto* completer = new QCompleter(model, box);
    completer->setCompletionRole(kKeyRole);
    completer->setCompletionMode(old != nullptr ? old->completionMode()
                                                : QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    completer->setFilterMode(Qt::MatchStartsWith);
    completer->setMaxVisibleItems(box->maxVisibleItems());
    box->setCompleter(completer);  // the box's first completer goes with the box
    // A click on a suggestion: the line edit takes the matched key (perhaps a
    // code), the box its own idea of the row; the name wins once both are done.
    QObject::connect(completer, qOverload<const QModelIndex&>(&QCompleter::activated), box,
                     [box](const QModelIndex& index) {
                         const QString name = index.data(kNameRole).toString();
                         QMetaObject::invokeMethod(
                             box, [box, name] { box->setEditText(name); }, Qt::QueuedConnection);
                     });
}

void SetCodeSuggestions(QComboBox* box, const std::vector<Account>& accounts) {
    QStandardItemModel* model = SuggestionModel(box);
    if (model == nullptr) {
        return;
    }
    model->clear();
    for (const Account& a : accounts) {
        if (a.isPlaceholder()) {
            continue;
        }
        const QString shown = a.code + QStringLiteral("　") + a.name;
        // One row found by the name, one by the code, both showing both.
        for (const QString& key : {a.name, a.code}) {
            auto* item = new QStandardItem(shown);
            item->setData(key, kKeyRole);
            item->setData(a.name, kNameRole);
            item->setEditable(false);
            model->appendRow(item);
        }
    }
}

QStringList AccountNamesWithCode(const std::vector<Account>& accounts, const QString& code) {
    QStringList names;
    if (code.isEmpty()) {
        return names;
    }
    for (const Account& a : accounts) {
        if (!a.isPlaceholder() && a.code == code) {
            names.push_back(a.name);
        }
    }
    return names;
}

bool TakeAccountByCode(QComboBox* box, const std::vector<Account>& accounts) {
    const QString text = box->currentText();
    for (const Account& a : accounts) {
        if (a.name == text) {
            return false;  // a name stays a name, even one that looks like a code
        }
    }
    const QStringList names = AccountNamesWithCode(accounts, text);
    if (names.size() != 1) {
        return false;  // no such code, or one that two accounts share: the list shows them
    }
    box->setEditText(names.front());
    return true;
}
