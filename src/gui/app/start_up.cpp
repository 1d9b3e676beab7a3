#include "gui/app/start_up.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <algorithm>

#include "accounts/class_table.h"
#include "book/date_text.h"
#include "book/settings_file.h"
#include "gui/app/main_window.h"
#include "gui/book/book_commands.h"
#include "gui/widgets/app_context.h"
#include "gui/widgets/common_dialog.h"
#include "gui/widgets/design_layout.h"

QString CommandLineBook(const QStringList& arguments, const QString& extension) {
    QString argument = arguments.join(u' ');
    argument.remove(u'"');
    if (argument.isEmpty() || !argument.endsWith(extension, Qt::CaseInsensitive)) {
        return {};
    }
    return argument;
}

namespace {
// A damaged or hand-edited file may hold any number: one near the int limits
// would overflow the conversion to pixels, so values are held to a million
// pixels either way (far beyond any screen).
constexpr int kMaxSettingTwips = 15 * 1000000;

std::optional<int> SettingNumber(const QString& iniFile, const char* key) {
    bool ok = false;
    const int value = ReadSetting(iniFile, QStringLiteral("FormSize"), QString::fromLatin1(key))
                          .trimmed()
                          .toInt(&ok);
    return ok ? std::optional<int>(std::clamp(value, -kMaxSettingTwips, kMaxSettingTwips))
              : std::nullopt;
}

// The largest size any screen offers: a window bigger than that cannot be
// painted (its backing store cannot be allocated) and crashed the program.
QSize LargestScreenTwips() {
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens()) {
        largest = largest.expandedTo(screen->availableGeometry().size());
    }
    return largest.isEmpty()
               ? QSize(kMaxSettingTwips, kMaxSettingTwips)
               : QSize(PixelsToTwips(largest.width()), PixelsToTwips(largest.height()));
}

// Below this a restored size is no size at all (a damaged or hand-edited
// file): the design's stays.
constexpr int kSmallestTwips = 1500;

// Whether enough of the window's top edge is on some screen to grab and move it.
bool Reachable(const QRect& frame) {
    const QRect topEdge(frame.topLeft(), QSize(frame.width(), 24));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(topEdge);
        if (seen.height() >= 8 && seen.width() >= std::min(64, frame.width())) {
            return true;
        }
    }
    return QGuiApplication::screens().isEmpty();
}

// The keys of the size and place: those of the last exit, or for a window
// that was left maximised the ones it had before, which restore-down goes
// back to (older files lack them: the maximised ones then stand in, fitted).
struct PlaceKeys {
    const char *height, *width, *top, *left;
};
constexpr PlaceKeys kOuterKeys{"Height", "Width", "Top", "Left"};
constexpr PlaceKeys kNormalKeys{"NormalHeight", "NormalWidth", "NormalTop", "NormalLeft"};

// Step 8: the window's size, place and state of the last exit. Each value that
// is missing, no number or no usable size keeps the design's, and nothing else
// depends on it: a damaged entry must not cost the user the book they asked for.
// True when a size and place were restored.
bool RestoreWindow(Form1& form, const QString& iniFile) {
    const int state = SettingNumber(iniFile, "WindowState").value_or(0);
    if (state == 1) {
        return false;  // closed minimised: the design size and place stay
    }
    const PlaceKeys keys =
        state == 2 && SettingNumber(iniFile, kNormalKeys.height) ? kNormalKeys : kOuterKeys;
    const QSize largest = LargestScreenTwips();
    if (const std::optional<int> height = SettingNumber(iniFile, keys.height);
        height && *height >= kSmallestTwips) {
        form.SetOuterHeightTwips(std::min(*height, largest.height()));
    }
    if (const std::optional<int> width = SettingNumber(iniFile, keys.width);
        width && *width >= kSmallestTwips) {
        form.SetOuterWidthTwips(std::min(*width, largest.width()));
    }
    if (const std::optional<int> top = SettingNumber(iniFile, keys.top)) {
        form.SetOuterTopTwips(*top);
    }
    if (const std::optional<int> left = SettingNumber(iniFile, keys.left)) {
        form.SetOuterLeftTwips(*left);
    }
    // A place off every screen (one no longer attached, a damaged value) would
    // hide the window: it goes to the design place on the primary screen.
    if (!Reachable(form.frameGeometry())) {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        form.move(screen.topLeft() + QPoint(TwipsToPixels(60), TwipsToPixels(630)));
        if (!Reachable(form.frameGeometry())) {
            form.move(screen.topLeft());
        }
    }
    // A window left on a larger screen comes whole onto this one.
    form.FitIntoWorkArea();
    form.SetWindowStateCode(state == 2 ? 2 : 0);
    return true;
}
}  // namespace

void RunStartUp(Form1& form, const StartUpInputs& inputs) {
    AppContext& ctx = form.context();
    ctx.book.resetAccounts();

    ctx.state = AppState{};
    ctx.state.iniFile = inputs.iniFile;
    ctx.state.AppName = DefaultAppName();
    ctx.state.FilePath = QString();
    ctx.state.Henkou = 0;
    ctx.state.Kakutyoushi = QStringLiteral(".trvo");
    for (int i = 0; i < 9; ++i) {
        const QString v =
            ReadSetting(ctx.state.iniFile, QStringLiteral("Option"), QString::number(i));
        if (v == u"0" || v == u"1") {
            ctx.options.values[size_t(i)] = v == u"1" ? 1 : 0;
        } else {
            ctx.options.values[size_t(i)] = OptionFlags::kDefaults[size_t(i)];
        }
    }

    const QString argumentBook = CommandLineBook(inputs.arguments, ctx.state.Kakutyoushi);

    const QString today = FormatDate(inputs.today);
    form.Text1->setText(today);
    form.Text5->setText(today);

    ctx.dialog.confirmOverwrite = true;
    form.setWindowTitle(ctx.state.AppName);
    (void)ClassTable::Instance();

    const bool settingsExist = SettingsFileExists(ctx.state.iniFile);
    form.recentBooks().Load(ctx.state.iniFile);
    form.RebuildRecentMenu();
    if (!settingsExist || !ctx.options.on(OptionFlags::RestoreWindow) ||
        !RestoreWindow(form, ctx.state.iniFile)) {
        // The design place, within the work area: a panel on the left or at
        // the bottom, a screen smaller than the design, must not hide a part.
        form.FitIntoWorkArea();
    }

    if (!argumentBook.isEmpty()) {
        LoadBook(form, QFileInfo(argumentBook).absoluteFilePath());
    } else if (settingsExist && ctx.options.on(OptionFlags::LoadLastBook)) {
        QString last =
            ReadSetting(ctx.state.iniFile, QStringLiteral("AutoLoad"), QStringLiteral("Path"));
        if (last.isEmpty()) {
            last = QString::fromUtf8(QByteArray::fromPercentEncoding(
                ReadSetting(ctx.state.iniFile, QStringLiteral("AutoLoad"),
                            QString::fromLatin1(kUtf8PathKey))
                    .toLatin1()));
        }
        if (!last.isEmpty() && QFileInfo(last).isFile()) {
            LoadBook(form, last);
        }
    }
}
