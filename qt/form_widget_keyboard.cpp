// The keyboard side of the window: keys to the game, the native controls in
// the focus the game keeps, and the focus ring.
#include <cstdint>
#include <cstdlib>
#include <optional>

#include <xcb/xcb.h>

#include <QAccessible>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "game/form.h"
#include "qt/atspi_visible_state.h"
#include "qt/form_accessibility.h"
#include "qt/form_widget.h"
#include "qt/list_box_view.h"

namespace {

// Two bands, dark outside and white inside, so that the ring shows on the
// pale sky as well as on the snow.
constexpr int kRingBand = 2;
const QColor kRingOuter(16, 24, 64);
const QColor kRingInner(255, 255, 255);

QRect inner(const QRect& outline) { return outline.adjusted(kRingBand, kRingBand, -kRingBand, -kRingBand); }

// The frame of one band's width along the inside of `outline`.
QRegion band(const QRect& outline) { return QRegion(outline) - QRegion(inner(outline)); }

std::optional<Key> gameKey(const QKeyEvent& event) {
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return Key::Enter;
    case Qt::Key_Space: return Key::Space;
    case Qt::Key_1: return Key::Throw1;
    case Qt::Key_2: return Key::Throw2;
    case Qt::Key_3: return Key::Throw3;
    default: return std::nullopt;
    }
}

// The window system stamps a key with the moment it went down or up, on the
// clock the game's tick counter reads; 0 means it does not know, as for a key
// a screen reader's bridge handed on too late to be given its moment back.
std::optional<uint32_t> stampOf(const QKeyEvent& event) {
    return event.timestamp() ? std::optional(static_cast<uint32_t>(event.timestamp())) : std::nullopt;
}

// Whether the X server has the key of `event` down now. A key without its
// moment came late from a screen reader's bridge: a release that the window
// system's repeat sent arrives while the key is still held, no release at
// all. Unknown, as off X11, counts as up.
bool stillHeldOnX11(const QKeyEvent& event) {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    const quint32 keycode = event.nativeScanCode();
    if (!x11 || !x11->connection() || keycode == 0 || keycode > 255) return false;
    xcb_connection_t* connection = x11->connection();
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!reply) return false;
    const bool down = (reply->keys[keycode / 8] >> (keycode % 8)) & 1;
    free(reply);
    return down;
}

// Tells the game of a release of its key: one the keyboard still holds, as
// a reader's late hand-on of a repeat gives, is no release.
void tellRelease(TForm1& form, const QKeyEvent& event, Key key) {
    if (!stampOf(event) && stillHeldOnX11(event))
        form.keyStillHeld(key);
    else
        form.keyRelease(key, stampOf(event));
}

bool isTab(const QEvent& event, bool& backwards) {
    if (event.type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(event);
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    backwards = key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
    return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab;
}

}  // namespace

// The window itself takes the keys while no native control has them; a
// mouse press does not take the caret out of the edit field, as before.
void FormWidget::setUpNativeControlKeys() {
    edit1_->installEventFilter(this);
    memo1_->installEventFilter(this);
}

bool FormWidget::takeTab(QEvent* event) {
    bool backwards = false;
    if (!form_ || !isTab(*event, backwards)) return false;
    useKeyboard(true);
    form_->keyPress(backwards ? Key::BackTab : Key::Tab);
    return true;
}

// The game hears every press and release of its keys, also those a native
// control takes, to tell a held key from a new press; of the presses it
// takes those it acts on, such as Enter in the name field.
bool FormWidget::takeGameKey(QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto& keyEvent = static_cast<const QKeyEvent&>(*event);
    const std::optional<Key> key = gameKey(keyEvent);
    if (!key) return false;
    if (event->type() == QEvent::KeyRelease) {
        tellRelease(*form_, keyEvent, *key);
        return false;
    }
    useKeyboard(true);
    return form_->keyPress(*key, stampOf(keyEvent), keyEvent.isAutoRepeat());
}

bool FormWidget::eventFilter(QObject* watched, QEvent* event) {
    const bool isEdit = watched == edit1_;
    if ((isEdit || watched == memo1_) && form_) {
        if (takeTab(event)) return true;
        if (takeGameKey(event)) return true;
        if (event->type() == QEvent::MouseButtonPress) useKeyboard(false);
        if (event->type() == QEvent::FocusIn) form_->focusNativeControl(isEdit ? Element::Edit1 : Element::Memo1);
    }
    return QWidget::eventFilter(watched, event);
}

void FormWidget::keyPressEvent(QKeyEvent* event) {
    useKeyboard(true);
    if (!form_) return QWidget::keyPressEvent(event);
    // The field that has the game's focus but not yet the keys, because the
    // mouse was used last, takes this key and the ones after it. A key the
    // field had and left comes here too: it is not handed back.
    QWidget* control = focusedNativeControl();
    if (control && control->hasFocus()) return QWidget::keyPressEvent(event);
    if (control && control->isVisible()) {
        control->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(control, event);
        return;
    }
    const std::optional<Key> key = gameKey(*event);
    if (!key || !form_->keyPress(*key, stampOf(*event), event->isAutoRepeat())) QWidget::keyPressEvent(event);
}

void FormWidget::keyReleaseEvent(QKeyEvent* event) {
    // A release that a native control had and left comes here too; the game
    // heard it on its way there.
    const bool heardAlready = (edit1_ && edit1_->hasFocus()) || (memo1_ && memo1_->hasFocus());
    if (const std::optional<Key> key = gameKey(*event); key && form_ && !heardAlready)
        tellRelease(*form_, *event, *key);
    QWidget::keyReleaseEvent(event);
}

void FormWidget::notify(const std::string& sentence) { announceSentence(*this, QString::fromStdString(sentence)); }

// Only the toolkit's own moves reach here, when the control that had the
// keys is hidden: they come back to the window; Tab is taken before.
bool FormWidget::focusNextPrevChild(bool) {
    setFocus(Qt::OtherFocusReason);
    return true;
}

// The toolkit announces the window as it takes the keys; the element the
// game's focus is on is announced after that, so that it is what the reader
// ends on.
void FormWidget::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    QMetaObject::invokeMethod(this, [this] { announceFocus(*this); }, Qt::QueuedConnection);
}

QWidget* FormWidget::focusedNativeControl() {
    const std::optional<Element> focus = form_ ? form_->focus() : std::nullopt;
    if (focus != Element::Edit1 && focus != Element::Memo1) return nullptr;
    createNativeControls();
    if (focus == Element::Edit1) return edit1_;
    if (focus == Element::Memo1) return memo1_;
    return nullptr;
}

void FormWidget::focusChanged() {
    if (!form_) return;
    updateFocusRing();
    QWidget* control = focusedNativeControl();
    // The window's focus widget, not only the focused one: a window that is
    // not active gives the keys back to it when it becomes active again.
    if (control) {
        const bool takesKeys = keyboardUsed_ || form_->readerListening();
        if (takesKeys && control->isVisible() && focusWidget() != control) control->setFocus(Qt::TabFocusReason);
    } else if (focusWidget() && (focusWidget() == edit1_ || focusWidget() == memo1_)) {
        setFocus(Qt::OtherFocusReason);
    }
    announceFocus(*this);
}

// The toolkit tells a reader only that the control is showing; one that read
// it while hidden also needs to hear that it is visible before it reviews it.
void FormWidget::showNativeControl(QWidget* control, bool visible) {
    if (control->isVisible() == visible) return;
    control->setVisible(visible);
    if (QAccessible::isActive()) sendVisibleStateChange(QAccessible::queryAccessibleInterface(control), visible);
}

void FormWidget::useKeyboard(bool used) {
    if (keyboardUsed_ == used) return;
    keyboardUsed_ = used;
    updateFocusRing();
}

void FormWidget::updateFocusRing() {
    QRect ring;
    if (form_ && keyboardUsed_ && form_->focus()) {
        const Rect r = form_->rect(*form_->focus());
        const int outset = 2 * kRingBand;
        ring = QRect(r.left, r.top, r.width, r.height).adjusted(-outset, -outset, outset, outset);
    }
    if (ring == focusRing_) return;
    // Only the bands change: the element inside is drawn as it was.
    update(scale_.covering(band(focusRing_) | band(inner(focusRing_))));
    update(scale_.covering(band(ring) | band(inner(ring))));
    focusRing_ = ring;
}

void FormWidget::paintFocusRing(QPainter& painter, const QRect& area) {
    if (focusRing_.isEmpty() || !focusRing_.intersects(area)) return;
    painter.setClipRegion(QRegion(area) & band(focusRing_));
    painter.fillRect(focusRing_, kRingOuter);
    painter.setClipRegion(QRegion(area) & band(inner(focusRing_)));
    painter.fillRect(inner(focusRing_), kRingInner);
}
