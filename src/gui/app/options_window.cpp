#include "gui/app/options_window.h"

#include <QDir>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "book/backup_setting.h"
#include "book/late_entry_setting.h"
#include "book/settings_file.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/design_layout.h"
#include "gui/widgets/prompts.h"

namespace {
// As far as a typed number goes in the backup count field.
constexpr int kBackupCountTypingLimit = 999999999;
}  // namespace

Form5::Form5(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | kCaptionAndCloseOnly), ctx_(context) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("動作設定"));

    struct Box {
        const char16_t* caption;
        const char* tag;
    };
    static const Box boxes[9] = {
        {u"日付", "szHiduke"},
        {u"借方勘定", "szKari"},
        {u"借方金額", "szKarikin"},
        {u"貸方勘定", "szKasi"},
        {u"貸方金額", "szKarikin"},
        {u"適用", "szTekiyou"},
        {u"前回のファイルを読み込む", "stLoad"},
        {u"終了する時警告する（推奨）", "edCoution"},
        {u"メイン画面の位置と大きさを保存する", "wdLAS"},
    };
    for (int i = 0; i < 9; ++i) {
        Check[size_t(i)] = new QCheckBox(QString::fromUtf16(boxes[i].caption), this);
        Check[size_t(i)]->setObjectName(QStringLiteral("Check(%1)").arg(i));
        Check[size_t(i)]->setProperty("Tag", QString::fromLatin1(boxes[i].tag));
        Check[size_t(i)]->setChecked(ctx_.options.on(i));
    }

    Label1 = MakeLabel(this, "Label1", QStringLiteral("プログラムの動作を設定できます"));
    auto frame = [this](const char* name, const QString& title) {
        QGroupBox* f = MakeFrame(this, name, title);
        f->setLayout(new QVBoxLayout);
        return f;
    };
    Frame1 = frame("Frame1", QStringLiteral("仕訳入力後値を残す項目"));
    Frame3 = frame("Frame3", QStringLiteral("起動"));
    Frame2 = frame("Frame2", QStringLiteral("終了"));
    Frame4 = frame("Frame4", QStringLiteral("画面"));
    for (int i = 0; i < 6; ++i) {
        Frame1->layout()->addWidget(Check[size_t(i)]);
    }
    Frame5 = frame("Frame5", QStringLiteral("バックアップ"));
    Label2 =
        MakeLabel(this, "Label2", QStringLiteral("保存のたびに残す以前の版の数（0で残さない）"));
    Label2->setWordWrap(true);
    Text1 = Make<QSpinBox>(this, "Text1");
    // Wider than what may be stored, so that a number out of range is shown
    // as typed (or as the settings file holds it) and refused at 設定, never
    // cut to fit or replaced by the default without a word.
    Text1->setRange(-kBackupCountTypingLimit, kBackupCountTypingLimit);
    Text1->setValue(StoredBackupCount(ctx_.state.iniFile).value_or(ReadBackupCount(ctx_.state.iniFile)));
    Frame5->layout()->addWidget(Label2);
    Frame5->layout()->addWidget(Text1);
    Frame3->layout()->addWidget(Check[6]);
    Frame2->layout()->addWidget(Check[7]);
    Frame4->layout()->addWidget(Check[8]);
    Frame6 = frame("Frame6", QStringLiteral("訂正・削除履歴"));
    LateDays = Make<QSpinBox>(this, "LateDays");
    LateDays->setRange(0, 9999);
    LateDays->setPrefix(QStringLiteral("日付から "));
    LateDays->setSuffix(QStringLiteral(" 日を超えた入力を遅延入力とする"));
    LateDays->setValue(LateEntryDays(ctx_.state.iniFile));
    Frame6->layout()->addWidget(LateDays);

    Command1 = Make<QPushButton>(this, "Command1", QStringLiteral("設定"));
    Command1->setDefault(true);
    Command2 = Make<QPushButton>(this, "Command2", QStringLiteral("キャンセル(&C)"));
    connect(Command1, &QPushButton::clicked, this, &Form5::OnSet);
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Frame1, 1, 0, 4, 1);
    grid->addWidget(Frame3, 1, 1);
    grid->addWidget(Frame2, 2, 1);
    grid->addWidget(Frame4, 3, 1);
    grid->addWidget(Frame5, 4, 1);
    grid->addWidget(Frame6, 5, 0, 1, 2);
    auto* buttons = ButtonRow({Command1, Command2});
    grid->addLayout(buttons, 6, 0, 1, 2);
    grid->setRowStretch(4, 1);

    // The design size, or more where the texts need it.
    const QSize design(TwipsToPixels(5565), TwipsToPixels(3795));
    setFixedSize(design.expandedTo(sizeHint()));
}

QString OptionsNotKeptMessage(const QString& iniFile) {
    return QStringLiteral(
               "設定ファイル「%1」に書き込めませんでした。"
               "この設定は今回だけ使われ、次の起動には引き継がれません。")
        .arg(QDir::toNativeSeparators(iniFile));
}

void Form5::OnSet() {
    if (!IsBackupCount(Text1->value())) {
        ctx_.prompts.inform(
            QStringLiteral("バックアップの数は0から%1までの数で入力してください。").arg(kMaxBackupCount));
        Text1->setFocus();
        Text1->selectAll();
        return;
    }
    std::vector<SettingEntry> entries;
    for (int i = 0; i < 9; ++i) {
        const std::uint8_t value = Check[size_t(i)]->isChecked() ? 1 : 0;
        entries.push_back(
            SettingEntry{QStringLiteral("Option"), QString::number(i), QString::number(value)});
        ctx_.options.values[size_t(i)] = value;
    }
    // Keys of the program's own, after the nine options.
    entries.push_back(BackupCountEntry(Text1->value()));
    entries.push_back(LateEntryDaysEntry(LateDays->value()));
    if (!WriteSettings(ctx_.state.iniFile, entries)) {
        // The options hold for this run; the user learns they were not kept.
        ctx_.prompts.inform(OptionsNotKeptMessage(ctx_.state.iniFile), Prompts::Icon::Error);
    }
    accept();
}
