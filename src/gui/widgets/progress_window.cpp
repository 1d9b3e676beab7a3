/*
 * Shows the progress of a long job and keeps user input out of the program while it runs. The job
 * calls the setters on the same thread; each changes one child widget and then calls repaintNow(),
 * which runs the event loop briefly so the change appears. beginRun() and endRun() bracket a run,
 * and in between a click on 中止 only sets a flag that the job has to poll. A living RunInputGuard
 * raises a shared counter, which makes repaintNow() take user input as well, and its
 * application-wide filter discards what is aimed at blocked windows.
 */
#include "gui/widgets/progress_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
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

}  // namespace

Form16::Form16(QWidget* owner)
    : QWidget(owner, Qt::Tool | kCaptionAndCloseOnly),
      Label1(new QLabel(WorkingText(), this)),
      Label3(new QLabel(QStringLiteral("0％進行"), this)),
      ProgressBar1(new QProgressBar(this)),
      Label2(new QLabel(QStringLiteral("処理詳細："), this)),
      Command1(new QPushButton(QStringLiteral("OK"), this)),
      Command2(new QPushButton(QStringLiteral("中止"), this)) {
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
    // Hidden before relayout(), which gives the detail line this button's space.
    Command2->hide();
    relayout();
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // The click stops nothing by itself: the job sees it at its next cancelRequested(). The button
    // stays disabled until beginRun(), which shows that the request was taken.
    connect(Command2, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        Command2->setEnabled(false);
    });
}

// The design's places, with the percentage line as wide as its text: at the
// design width "100％進行(100/100)" lost its first digits. Where the state and
// percentage lines together need more than the design width, the window grows.
void Form16::relayout() {
    const int margin = TwipsToPixels(120);
    const int percentWidth =
        std::max(TwipsToPixels(1335), Label3->fontMetrics().horizontalAdvance(Label3->text()) + 4);
    const int stateWidth = Label1->fontMetrics().horizontalAdvance(Label1->text()) + 4;
    // The sum is the least width at which both lines fit. With a margin of 8, a state line of 200
    // and a percentage line of 120 pixels it is 344; the percentage then starts at 216 and the
    // state line gets 208.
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
    // isVisibleTo() and not isVisible(): a layout made before the window is shown must already
    // reserve room for 中止.
    const int detailRight = (Command2->isVisibleTo(this) ? stopLeft : okLeft) - TwipsToPixels(60);
    Label2->setGeometry(margin, TwipsToPixels(780), std::max(1, detailRight - margin),
                        TwipsToPixels(300));
}

void Form16::show() {
    // Centred once only, so a window the user has moved stays there when it is shown again.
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
    // Must follow QWidget::show(), as repaintNow() does nothing for a hidden window.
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

// No relayout() here: this label's width follows from the window and the buttons, not from its own
// text.
void Form16::setDetail(const QString& text) {
    Label2->setText(text);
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

// Clears the last run's stop request, which would otherwise end the new run at its first check.
// Nothing is repainted here; the next setter or show() does that.
void Form16::beginRun() {
    cancelled_ = false;
    Command2->setEnabled(true);
    Command2->show();
    if (Label1->text() != WorkingText()) {
        Label1->setText(WorkingText());
    }
    relayout();
}

// A stop request is tested first and so decides the text even when `done` is true. Otherwise the
// outcome is written only if the window is visible and still shows the working text; a state set
// by the run itself is kept.
void Form16::endRun(bool done) {
    Command2->hide();
    if (cancelled_) {
        Label1->setText(QStringLiteral("中止しました。"));
        // The run may have turned OK off through setOkEnabled().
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
