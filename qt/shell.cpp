/*
 * Drives the program on Qt's event loop: runEventLoop makes passes until an end is requested, and
 * the waits dispatch events from inside a running handler. Signals reach the loop as bytes through
 * a socket pair, whose notifier ends the session from ordinary code. Window timers fire once for
 * each arming, by startTimer or requestTick, and timerEvent passes the tick to the form. A
 * standard exception that leaves a pass is shown in a box and the loop goes on.
 */
#include "qt/shell.h"

#include <csignal>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimerEvent>
#include <QWidget>

#include "base/failure.h"
#include "base/work_thread.h"
#include "game/form.h"

namespace {

const QEvent::Type kEndRequestEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// At file scope because a signal handler is given no object: the handler writes to [1], the
// notifier watches [0].
int signalPipe[2] = {-1, -1};

// Only write() is called, which is allowed in a signal handler. The socket does not block: if it
// is full the byte is lost, but those already in it wake the loop.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

uint64_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace

Shell::Shell(std::string appTitle) : appTitle_(std::move(appTitle)) {}

Shell::~Shell() {
    stopAllTimers();
    if (signalNotifier_) {
        // The default actions come back before the sockets close, so that no signal writes to a
        // closed descriptor.
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
        delete signalNotifier_;
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void Shell::handleTerminationSignals() {
    // A second call does nothing, and without a socket pair the signals keep the actions they had.
    if (signalNotifier_ || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    signalNotifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signalNotifier_, &QSocketNotifier::activated, this, [this] { takeTerminationSignal(); });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Installed last, when the sockets and the notifier are there to take the byte.
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

void Shell::takeTerminationSignal() {
    char buffer[16];
    // Read until empty, as several signals may have left several bytes and any left over would
    // activate the notifier again.
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    endSession();
}

void Shell::runEventLoop() {
    while (!endRequested_) {
        try {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } catch (const std::exception&) {
            reportCurrentException([this](const Failure& failure) { reportFailure(failure); });
        }
    }
}

// Wraps to 0 after 2^32 ms, about 49.7 days, so two counts are compared by their difference.
uint32_t Shell::tickCount() { return static_cast<uint32_t>(monotonicMilliseconds()); }

void Shell::dispatchPendingEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void Shell::waitForEvents(uint32_t deadline) {
    const uint64_t now = monotonicMilliseconds();
    // The signed difference holds across the wrap: with now at 4294967290 and a deadline of 5, 11
    // ms remain. A deadline reached or past returns without dispatching anything.
    const auto remaining = static_cast<int32_t>(deadline - static_cast<uint32_t>(now));
    if (remaining <= 0) return;
    if (deadlineAlarm_.usable()) {
        deadlineAlarm_.armAt(now + static_cast<uint64_t>(remaining));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        // Any event may end the pass early; an alarm left armed would then wake a later wait.
        deadlineAlarm_.disarm();
        return;
    }
    wakeTimer_.start(remaining, Qt::PreciseTimer, this);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    wakeTimer_.stop();
}

void Shell::waitForReadable(int descriptor) {
    QSocketNotifier readable(static_cast<qintptr>(descriptor), QSocketNotifier::Read);
    // Level-triggered: left on, it would wake every pass until the caller
    // has read the descriptor.
    connect(&readable, &QSocketNotifier::activated, &readable, [&readable] { readable.setEnabled(false); });
    // A single pass, which another event may end, so returning does not prove that the descriptor
    // is readable.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The window system keeps the presses, releases and keys it holds back, and
// hands them on, in order, at the next dispatch that takes input.
void Shell::runAsideHoldingInput(const std::function<void()>& work) {
    runOnThreadOfItsOwn(work, [](int finished) {
        QSocketNotifier readable(static_cast<qintptr>(finished), QSocketNotifier::Read);
        bool ready = false;
        connect(&readable, &QSocketNotifier::activated, &readable, [&] {
            ready = true;
            readable.setEnabled(false);
        });
        // A repaint or a timer also ends a pass, so passes go on until the notifier has set the
        // flag.
        while (!ready)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    });
}

void Shell::startTimer(int timerIndex, int intervalMs) {
    // Drops a tick still pending from an earlier start, whose system timer would otherwise be
    // forgotten while running. An index outside 0 to 2 throws from at().
    stopTimer(timerIndex);
    WindowTimer& timer = windowTimers_.at(static_cast<size_t>(timerIndex));
    timer.intervalMs = intervalMs;
    armSystemTimer(timer);
}

// Without a tick between, the rhythm of the timer is not kept: one interval
// from the request is as near as a periodic timer of that interval would come.
void Shell::requestTick(int timerIndex) {
    WindowTimer& timer = windowTimers_.at(static_cast<size_t>(timerIndex));
    // Nothing happens for a timer that is off or has a tick pending, so repeated requests give one
    // tick.
    if (timer.intervalMs > 0 && timer.systemTimer == 0) armSystemTimer(timer);
}

void Shell::armSystemTimer(WindowTimer& timer) {
    timer.systemTimer = QObject::startTimer(timer.intervalMs, Qt::PreciseTimer);
    if (timer.systemTimer == 0) throw Failure("EOutOfResources", "Not enough timers available");
}

void Shell::stopTimer(int timerIndex) {
    WindowTimer& timer = windowTimers_.at(static_cast<size_t>(timerIndex));
    if (timer.systemTimer != 0) killTimer(timer.systemTimer);
    // Clearing the interval too makes a later requestTick do nothing until startTimer is called
    // again.
    timer = {};
}

void Shell::stopAllTimers() {
    for (size_t i = 0; i < windowTimers_.size(); ++i) stopTimer(static_cast<int>(i));
}

// Posted, so events queued earlier at the same priority are handled first, and a waiting loop
// wakes to take it.
void Shell::requestEnd() { QCoreApplication::postEvent(this, new QEvent(kEndRequestEvent)); }

bool Shell::event(QEvent* event) {
    if (event->type() == kEndRequestEvent) {
        endRequested_ = true;
        return true;
    }
    return QObject::event(event);
}

void Shell::timerEvent(QTimerEvent* event) {
    // This timer exists only to end the pass in waitForEvents; no tick goes to the form.
    if (event->timerId() == wakeTimer_.timerId()) {
        wakeTimer_.stop();
        return;
    }
    for (size_t i = 0; i < windowTimers_.size(); ++i) {
        WindowTimer& timer = windowTimers_[i];
        if (timer.systemTimer == 0 || timer.systemTimer != event->timerId()) continue;
        // Removed before the form is called, so that a requestTick made during the tick can arm
        // the next one, and a nested dispatch does not deliver this one again.
        killTimer(timer.systemTimer);
        timer.systemTimer = 0;
        if (form_) form_->timerTick(static_cast<int>(i));
        return;
    }
}

void Shell::reportFailure(const Failure& failure) {
    if (form_) form_->cancelMouseCapture();
    // Guarded pointers, because the box runs a nested event loop in which either widget may be
    // deleted; they then read as null.
    QPointer<QWidget> active = QApplication::activeWindow();
    QPointer<QWidget> focused = QApplication::focusWidget();
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(appTitle_),
                    QString::fromStdString(failureBoxText(failure.message())), QMessageBox::Ok, mainWindow_);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    if (active) active->activateWindow();
    if (focused) focused->setFocus();
}

void showStartupFailure(const Failure& failure, const std::string& moduleName) {
    // Has no parent window, and line ends are reduced to a plain newline for the box.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"),
                    QString::fromStdString(startupFailureText(failure, moduleName)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
