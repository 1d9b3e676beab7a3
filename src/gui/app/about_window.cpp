#include "gui/app/about_window.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "book/app_state.h"
#include "gui/widgets/design_layout.h"

frmAbout::frmAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(ProgramTitle() + QStringLiteral("のバージョン情報"));
    setFixedSize(TwipsToPixels(5730), TwipsToPixels(1845));

    picIcon = Make<QLabel>(this, "picIcon");
    picIcon->setPixmap(QIcon(QStringLiteral(":/icons/torivo.svg")).pixmap(32, 32));
    Place(picIcon, 120, 120, 480, 480);

    lblTitle = MakeLabel(this, "lblTitle", ProgramTitle());
    QFont title = DesignFont(14.25);
    title.setBold(true);
    lblTitle->setFont(title);
    Place(lblTitle, 840, 90, 3000, 420);

    lblVersion = MakeLabel(this, "lblVersion", QStringLiteral("Ver. ") + ProgramVersion());
    Place(lblVersion, 840, 540, 3000, 270);

    Label1 =
        MakeLabel(this, "Label1", QStringLiteral("小規模企業・個人事業者向け向けの簡易会計ソフト"));
    Place(Label1, 840, 840, 4800, 270);

    // The program has no web home of its own to name, so the address line
    // of the design is left out rather than showing an invented one.

    cmdOK = Make<QPushButton>(this, "cmdOK", QStringLiteral("閉じる"));
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    Place(cmdOK, 4260, 1260, 1320, 420);
    // Enter clicks the default button; Esc rejects — both close the window.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    cmdOK->setFocus();
}
