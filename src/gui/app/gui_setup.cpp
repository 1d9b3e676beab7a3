#include "gui/app/gui_setup.h"

#include "gui/app/qt_texts_ja.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

void SetUpJapaneseEnvironment() {
    // Without these, fontconfig answers the Windows faces with DejaVu Sans and a
    // line mixes two fonts.
    const QStringList proportional = {QStringLiteral("IPAPGothic"), QStringLiteral("IPAexGothic"),
                                      QStringLiteral("IPAGothic")};
    const QStringList fixed = {QStringLiteral("IPAGothic"), QStringLiteral("IPAexGothic")};
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS PGothic"), proportional);
    QFont::insertSubstitutions(QStringLiteral("MS UI Gothic"), proportional);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ ゴシック"), fixed);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), fixed);
    QFont::insertSubstitutions(QStringLiteral("ＭＳ 明朝"), {QStringLiteral("IPAMincho")});

    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    static QTranslator qtBase;
    if (qtBase.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                    QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&qtBase);
    }
    static QtTextsJa missing;
    QCoreApplication::installTranslator(&missing);
    QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
}

LocaleEnvironment UseJapaneseSystemLocale() {
    LocaleEnvironment saved{qEnvironmentVariableIsSet("LC_ALL"), qgetenv("LC_ALL")};
    qputenv("LC_ALL", "ja_JP.UTF-8");
    return saved;
}

void RestoreLocaleEnvironment(const LocaleEnvironment& saved) {
    if (saved.hadLcAll) {
        qputenv("LC_ALL", saved.lcAll);
    } else {
        qunsetenv("LC_ALL");
    }
    // The application object set the C library's locale from the borrowed
    // value (which need not be installed); the user's comes back.
    std::setlocale(LC_ALL, "");
}
