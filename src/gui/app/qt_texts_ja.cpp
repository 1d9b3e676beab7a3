#include "gui/app/qt_texts_ja.h"

#include <cstring>

namespace {
struct Text {
    const char* context;
    const char* source;
    const char16_t* japanese;
};

// Found by listing every text Qt 6.4's file, print and print-properties
// dialogs ask for that qtbase_ja does not answer.
constexpr Text kTexts[] = {
    {"QAbstractFileIconProvider", "Folder", u"フォルダ"},
    {"QAbstractFileIconProvider", "File", u"ファイル"},
    {"QAbstractFileIconProvider", "%1 File", u"%1 ファイル"},
    {"QAbstractFileIconProvider", "Drive", u"ドライブ"},
    {"QAbstractFileIconProvider", "Unknown", u"不明"},
    {"QPrintSettingsOutput", "Pages", u"ページ指定"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
     "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     u"印刷するページまたは範囲をカンマで区切って指定します。範囲は 2 つの数字をハイフンで"
     u"つなぎます。例: 3,5-7,9 は 3、5、6、7、9 ページを印刷します。"},
    {"QPrintSettingsOutput", "Double Sided Printing", u"両面印刷"},
    {"QPrintSettingsOutput", "Off", u"しない（片面）"},
    {"QPrintSettingsOutput", "Long side binding", u"長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", u"短辺綴じ"},
    {"QPrintSettingsOutput", "All Pages", u"すべてのページ"},
    {"QPrintSettingsOutput", "Odd Pages", u"奇数ページ"},
    {"QPrintSettingsOutput", "Even Pages", u"偶数ページ"},
    {"QPrintSettingsOutput", "Pages Per Sheet", u"シートごとのページ数"},
    {"QPrintDialog", "Invalid Pages Definition", u"ページ指定が正しくありません"},
    {"QPrintDialog", "%1 is not a valid page definition",
     u"「%1」はページ指定として正しくありません"},
    {"QPrintDialog", "Conflicting options", u"両立しない設定"},
    {"QPrintDialog", "Print current page", u"現在のページを印刷"},
    {"QPrintDialog", "Print selection", u"選択した部分を印刷"},
    {"QPrintDialog", "Print range", u"印刷範囲"},
    {"QPrintPropertiesDialog", "Page Setup Conflicts", u"ページ設定の競合"},
    {"QPrintPropertiesDialog", "Advanced Option Conflicts", u"詳細設定の競合"},
    {"QPrintPropertiesDialog", "There are conflicts in some options. Do you want to fix them?",
     u"いくつかの設定が両立しません。修正しますか？"},
    {"QPrintPropertiesWidget", "Advanced", u"詳細"},
};
}  // namespace

QString QtTextsJa::translate(const char* context, const char* sourceText, const char*, int) const {
    if (context == nullptr || sourceText == nullptr) {
        return QString();
    }
    for (const Text& t : kTexts) {
        if (std::strcmp(t.context, context) == 0 && std::strcmp(t.source, sourceText) == 0) {
            return QString::fromUtf16(t.japanese);
        }
    }
    return QString();
}
