#include "gui/widgets/progress_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "gui/widgets/design_layout.h"

namespace {

// beginRun() and endRun() compare Label1 with this text to tell whether the run has written a
// state of its own, so the label must be given exactly this string.
const QString& WorkingText() {
    static const QString text = QStringLiteral("処理中につきしばらくお待ちください。");
    return text;
}

// A count and not a flag, so guards can nest: when the inner of two ends, it falls from 2 to 1 and
// active() stays true.
int guards = 0;

// `text` within `width`: a path's folders give way first, so its file name and
// the words after it ("…元帳.xls」に保存しました。") stay whole; any other
// text is shortened in the middle.
QString ShortenedDetail(const QString& text, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString tail = text.mid(slash);
        const int tailWidth = metrics.horizontalAdvance(tail);
        if (tailWidth < width) {
            return metrics.elidedText(text.left(slash), Qt::ElideRight, width - tailWidth) + tail;
        }
    }
    return metrics.elidedText(text, Qt::ElideMiddle, width);
}

}  // namespace

Form16::Form16(QWidget* owner)
    : QWidget(owner, Qt::Tool | kCaptionAndCloseOnly),
      Label1(new QLabel(WorkingText(), this)),
      Label3(new QLabel(QStringLiteral("0％進行"), this)),
      ProgressBar1(new QProgressBar(this)),
      Label2(new QLabel(QStringLiteral("処理詳細："), this)),
      Command1(new QPushButton(QStringLiteral("OK"), this)),
      Command2(new QPushButton(QStringLiteral("中止"), this)) {
    detail_ = Label2->text();
    setObjectName(QStringLiteral("Form16"));
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2->setObjectName(QStringLiteral("Command2"));

    setWindowTitle(QStringLiteral("処理中..."));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    Command2->hide();
    relayout();
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    connect(Command2, &QPushButton::clicked, this, &Form16::pressStop);
    // Esc reaches 中止 through the button itself: during a run the window's
    // other widgets take no input.
    Command2->installEventFilter(this);
}

bool Form16::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Command2 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            pressStop();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form16::pressStop() {
    if (!Command2->isVisible() || !Command2->isEnabled()) {
        return;
    }
    cancelled_ = true;
    Command2->setEnabled(false);
}

void Form16::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        pressStop();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool Form16::stopRequestedNow() {
    // A 中止 pressed while the run was busy waits among the window's input.
    if (isVisible()) {
        QCoreApplication::processEvents(
            RunInputGuard::active() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
    return cancelled_;
}

void Form16::setStopEnabled(bool enabled) {
    Command2->setEnabled(enabled && !cancelled_);
    repaintNow();
}

// The design's places, in one width wide enough for the working text beside
// the widest percentage line a run gives ("100％進行(99999/99999)"): at the
// design width "100％進行(100/100)" lost its first digits, and a window that
// grew during a run moved 中止 under the pointer.
void Form16::relayout() {
    const int margin = TwipsToPixels(120);
    const QFontMetrics percentMetrics = Label3->fontMetrics();
    const int percentWidth =
        std::max({TwipsToPixels(1335),
                  percentMetrics.horizontalAdvance(QStringLiteral("100％進行(99999/99999)")) + 4,
                  percentMetrics.horizontalAdvance(Label3->text()) + 4});
    const int stateWidth = Label1->fontMetrics().horizontalAdvance(WorkingText()) + 4;
    const int width =
        std::max(TwipsToPixels(4695), margin + stateWidth + margin + percentWidth + margin);
    setFixedSize(width, TwipsToPixels(1200));
    const int lineTop = TwipsToPixels(90);
    const int lineHeight = TwipsToPixels(240);
    const int percentLeft = width - margin - percentWidth;
    Label3->setGeometry(percentLeft, lineTop, percentWidth, lineHeight);
    Label1->setGeometry(margin, lineTop, std::max(1, percentLeft - margin), lineHeight);
    ProgressBar1->setGeometry(margin, TwipsToPixels(390), width - 2 * margin, TwipsToPixels(240));
    const QSize button(TwipsToPixels(915), TwipsToPixels(360));
    const int buttonTop = TwipsToPixels(735);
    const int okLeft = width - margin - button.width();
    Command1->setGeometry(okLeft, buttonTop, button.width(), button.height());
    const int stopLeft = okLeft - TwipsToPixels(60) - button.width();
    Command2->setGeometry(stopLeft, buttonTop, button.width(), button.height());
    const int detailRight = (Command2->isVisibleTo(this) ? stopLeft : okLeft) - TwipsToPixels(60);
    Label2->setGeometry(margin, TwipsToPixels(780), std::max(1, detailRight - margin),
                        TwipsToPixels(300));
    showDetail();
}

void Form16::showDetail() {
    const QString shown = ShortenedDetail(detail_, Label2->fontMetrics(), Label2->width() - 2);
    Label2->setText(shown);
    Label2->setToolTip(shown == detail_ ? QString() : detail_);
}

void Form16::show() {
    if (!shownOnce_) {
        shownOnce_ = true;
        const QScreen* screen =
            parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::show();
    raise();
    if (Command2->isVisible()) {
        // During a run the window takes the keys: Esc and Tab reach 中止.
        activateWindow();
        Command2->setFocus(Qt::OtherFocusReason);
    }
    repaintNow();
}

void Form16::setCaption(const QString& text) {
    setWindowTitle(text);
    repaintNow();
}

void Form16::setState(const QString& text) {
    Label1->setText(text);
    relayout();
    repaintNow();
}

void Form16::setDetail(const QString& text) {
    detail_ = text;
    showDetail();
    repaintNow();
}

void Form16::setPercent(const QString& text) {
    Label3->setText(text);
    relayout();
    repaintNow();
}

void Form16::setMaximum(int maximum) {
    ProgressBar1->setMaximum(maximum);
    repaintNow();
}

// QProgressBar ignores a value outside its range, so the maximum has to be set first: with a
// maximum of 100, setValue(150) leaves the bar as it was.
void Form16::setValue(int value) {
    ProgressBar1->setValue(value);
    repaintNow();
}

void Form16::setOkEnabled(bool enabled) {
    Command1->setEnabled(enabled);
    repaintNow();
}

void Form16::beginRun() {
    cancelled_ = false;
    Command2->setEnabled(true);
    Command2->show();
    Command2->setFocus(Qt::OtherFocusReason);
    if (Label1->text() != WorkingText()) {
        Label1->setText(WorkingText());
    }
    relayout();
}

void Form16::endRun(bool done) {
    Command2->hide();
    if (cancelled_ && !done) {
        Label1->setText(QStringLiteral("中止しました。"));
        Command1->setEnabled(true);
    } else if (Label1->text() == WorkingText() && isVisible()) {
        Label1->setText(done ? QStringLiteral("処理が完了しました。")
                             : QStringLiteral("処理を中止しました。"));
        Command1->setEnabled(true);
    }
    relayout();
    repaintNow();
}

// Event handlers run inside this call, so cancelled_ can become true during any setter that ends
// here.
void Form16::repaintNow() {
    if (!isVisible()) {
        return;
    }
    // Under a guard every event is taken now (user input to other windows is
    // dropped by it, a click on 中止 arrives); without one, input waits.
    QCoreApplication::processEvents(RunInputGuard::active() ? QEventLoop::AllEvents
                                                            : QEventLoop::ExcludeUserInputEvents);
}

RunInputGuard::RunInputGuard(Form16& progress) : progress_(&progress) {
    // A snapshot: dialogs opened later are not in it and so keep their input. The progress window
    // is left out because blocked() judges it separately.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != &progress) {
            windows_.emplace_back(w);
        }
    }
    ++guards;
    qApp->installEventFilter(this);
}

RunInputGuard::~RunInputGuard() {
    // Input that came in since the last update is dropped too.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Only after the events above are processed; removed earlier, the filter would let the waiting
    // clicks through to their windows.
    qApp->removeEventFilter(this);
    --guards;
}

bool RunInputGuard::active() {
    return guards > 0;
}

// The order matters: 中止 lies inside the progress window, so it must be let through before that
// window is blocked as a whole. Windows destroyed during the run leave null pointers in the list,
// which match no target.
bool RunInputGuard::blocked(const QWidget* target) const {
    if (progress_ && (target == progress_->Command2 || progress_->Command2->isAncestorOf(target))) {
        return false;
    }
    const QWidget* window = target->window();
    if (progress_ && window == progress_.data()) {
        return true;  // OK and the close box wait for the run's end
    }
    return std::any_of(windows_.begin(), windows_.end(),
                       [window](const QPointer<QWidget>& w) { return w == window; });
}

// Sees the events of every object on this thread. Types not listed, such as paint and timer
// events, pass at once, so windows still redraw during a run.
bool RunInputGuard::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        case QEvent::Close:
            break;
        default:
            return false;
    }
    if (event->type() == QEvent::Shortcut) {
        // Menu shortcuts are matched before the key reaches any widget and
        // come to their action as a sent event: judged by the action's window.
        const QObject* owner = watched;
        // An action is no widget, so its parents are climbed to the first one that is. If there is
        // none, `owner` ends null and the shortcut is dropped.
        while (owner && !owner->isWidgetType()) {
            owner = owner->parent();
        }
        if (owner && !blocked(static_cast<const QWidget*>(owner))) {
            return false;
        }
    } else if (!event->spontaneous() || !watched->isWidgetType() ||
               !blocked(static_cast<QWidget*>(watched))) {
        return false;
    }
    // A close event counts as agreed unless ignored.
    event->ignore();
    return true;
}
