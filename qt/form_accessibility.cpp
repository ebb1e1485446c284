#include "qt/form_accessibility.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QWindow>

#include "game/form.h"
#include "qt/atspi_visible_state.h"
#include "qt/form_widget.h"

namespace {

// The role assistive technology is told of for a painted element.
QAccessible::Role roleOf(AccessRole role) {
    switch (role) {
    case AccessRole::Graphic: return QAccessible::Graphic;
    case AccessRole::Button: return QAccessible::Button;
    case AccessRole::Decoration:
    case AccessRole::Text:
    case AccessRole::Field: break;
    }
    return QAccessible::StaticText;
}

// What assistive technology is shown as the window's own painted children:
// neither decoration nor the native controls, which describe themselves.
bool paintedAndShown(const ElementSpec& row) {
    return row.access.role != AccessRole::Decoration && row.access.role != AccessRole::Field;
}

// Whether a reader is shown the element now: what the window draws. A spot
// is there only while its hippie is up, when it can be hit.
bool shownToReader(const TForm1& model, Element element) {
    return model.visible(element) && (specOf(element).kind != ElementKind::HitZone || model.enabled(element));
}

QString labelName(const std::string& text) {
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

void (*announcementReceiver)(QAccessibleEvent*) = nullptr;

void send(QAccessibleEvent& event) {
    if (announcementReceiver)
        announcementReceiver(&event);
    else
        QAccessible::updateAccessibility(&event);
}

void send(QAccessibleInterface* iface, QAccessible::Event type) {
    QAccessibleEvent event(iface, type);
    send(event);
}

// The toolkit tells a reader that a window became active only while a reader
// is connected. A reader that connects to a window already active (the game
// started while Orca was still getting going) would hear its first focus in
// a window it never heard open, and then never name the window: that window
// is told it is active before the first focus it announces.
QPointer<QWidget> activeBeforeAReaderCame;

class ReaderArrival final : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        auto* window = dynamic_cast<FormWidget*>(QApplication::activeWindow());
        if (!active || !window) return;
        activeBeforeAReaderCame = window;
        // What carries news to the reader is made only after the observers
        // are told; news sent from here would be dropped.
        QMetaObject::invokeMethod(
            window, [window = QPointer<FormWidget>(window)] { if (window) announceFocus(*window); },
            Qt::QueuedConnection);
    }
};

// A part of the window with no children and no object of its own: a
// painted element or one of the window's parts that are no element.
class WindowLeaf : public QAccessibleInterface {
public:
    WindowLeaf(FormWidget* widget, QAccessible::Role role) : widget_(widget), role_(role) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return role_; }

protected:
    QPointer<FormWidget> widget_;
    QAccessible::Role role_;
};

// One painted element, read live from the window's model.
class ElementAccessible : public WindowLeaf, public QAccessibleActionInterface {
public:
    ElementAccessible(FormWidget* widget, const ElementSpec& row)
        : WindowLeaf(widget, roleOf(row.access.role)), element_(row.element),
          description_(QString::fromLatin1(row.access.description)) {
        if (row.access.name) name_ = QString::fromLatin1(row.access.name);
        announced_ = current();
        toldName_ = announced_.name;
    }

    bool isValid() const override { return form() != nullptr; }

    QString text(QAccessible::Text t) const override {
        const TForm1* model = form();
        if (!model) return {};
        if (t == QAccessible::Name) return name_.isNull() ? labelName(model->text(element_)) : name_;
        if (t == QAccessible::Description) return description_;
        return {};
    }

    // The box as drawn: clipped to the client area, in screen coordinates.
    QRect rect() const override {
        const TForm1* model = form();
        if (!model) return {};
        const Rect r = model->rect(element_);
        const ContentScale& scale = widget_->contentScale();
        const QRect client = scale.designShownIn(widget_->rect());
        const QRect box = scale.place(QRect(r.left, r.top, r.width, r.height).intersected(client));
        return {widget_->mapToGlobal(box.topLeft()), box.size()};
    }

    QAccessible::State state() const override {
        QAccessible::State s;
        const TForm1* model = form();
        if (!model) {
            s.invalid = true;
            return s;
        }
        s.invisible = !shownToReader(*model, element_) || !widget_->isVisible();
        s.disabled = !model->enabled(element_);
        s.focusable = model->focusable(element_);
        s.focused = model->focus() == element_;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ActionInterface && role_ == QAccessible::Button)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // Like a press of the mouse, Press reaches only an element a click could
    // reach: shown, enabled and not behind a modal box. The handler runs from
    // the event loop, as a click's does: it may play a whole game, and the
    // caller on the bus must get its answer now.
    void doAction(const QString& actionName) override {
        const TForm1* model = form();
        if (actionName != pressAction() || !model || QApplication::activeModalWidget()) return;
        if (!model->visible(element_) || !model->enabled(element_)) return;
        QMetaObject::invokeMethod(
            widget_.data(),
            [widget = widget_, element = element_] {
                if (widget && widget->form()) widget->form()->activate(element);
            },
            Qt::QueuedConnection);
    }

    Element element() const { return element_; }

    // Returns whether this is a heading that has just come into view.
    bool announceChanges() {
        const Announced now = current();
        const bool newHeading = specOf(element_).access.heading && now.visible && !now.name.isEmpty() &&
                                (!announced_.visible || now.name != announced_.name);
        // A reader may have read this object while it was hidden, under a
        // text it had then: the name goes out before the object shows.
        if (now.visible && now.name != toldName_) {
            send(this, QAccessible::NameChanged);
            toldName_ = now.name;
        }
        if (now.visible != announced_.visible) {
            send(this, now.visible ? QAccessible::ObjectShow : QAccessible::ObjectHide);
            // A reader that read this object while it was hidden keeps it out
            // of its reviews until told it is visible as well as showing.
            if (!announcementReceiver) sendVisibleStateChange(this, now.visible);
        }
        if (now.enabled != announced_.enabled) {
            QAccessible::State changed;
            changed.disabled = true;
            QAccessibleStateChangeEvent event(this, changed);
            send(event);
        }
        announced_ = now;
        return newHeading;
    }

private:
    struct Announced {
        bool visible = false;
        bool enabled = false;
        QString name;
    };

    TForm1* form() const { return widget_ ? widget_->form() : nullptr; }

    Announced current() const {
        const TForm1* model = form();
        if (!model) return {};
        return {shownToReader(*model, element_), model->enabled(element_), text(QAccessible::Name)};
    }

    Element element_;
    QString name_;
    QString description_;
    Announced announced_;
    QString toldName_;
};

// A part of the window that is no element. A notice reads out the heading
// of a screen or a banner as it appears, or a sentence the game has for a
// reader: a notice is what a screen reader
// speaks when it comes into view. The rest is where the keyboard focus is
// while nothing can be pressed, between two hippies: a reader says nothing
// about it, and a spot that comes up twice in a row is news each time. Neither
// is part of what is shown, so reviews of the screen leave them out.
class WindowPart : public WindowLeaf {
public:
    enum class Kind { Heading, Sentence, Rest };

    // The notice of `heading`, the notice of the game's sentences, or the rest.
    WindowPart(FormWidget* widget, Kind kind, std::optional<Element> heading = std::nullopt)
        : WindowLeaf(widget, kind == Kind::Rest ? QAccessible::Client : QAccessible::Notification),
          kind_(kind),
          heading_(heading),
          toldName_(text(QAccessible::Name)) {}

    std::optional<Element> heading() const { return heading_; }
    Kind kind() const { return kind_; }

    // Reads `sentence` out as the notice's name.
    void say(const QString& sentence) {
        sentence_ = sentence;
        announce();
    }

    bool isValid() const override { return widget_ && widget_->form(); }
    // Each heading has a notice of its own, named by the label as it reads
    // now: a reader that asks late still hears the right one.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) return {};
        if (kind_ == Kind::Sentence) return sentence_;
        return heading_ ? labelName(widget_->form()->text(*heading_)) : QString();
    }
    QRect rect() const override { return {}; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = true;
        if (role_ == QAccessible::Client && isValid()) {
            s.focusable = true;
            s.focused = !widget_->form()->focus();
        }
        return s;
    }

    // A notice is read each time it comes into view, so one that is up
    // already goes away first. A reader that read it before its heading had
    // its present text (the score, say) keeps the name it read then, unless
    // told of the new one before the notice shows.
    void announce() {
        if (const QString name = text(QAccessible::Name); name != toldName_) {
            send(this, QAccessible::NameChanged);
            toldName_ = name;
        }
        if (shown_) send(this, QAccessible::ObjectHide);
        send(this, QAccessible::ObjectShow);
        shown_ = true;
    }

private:
    Kind kind_;
    std::optional<Element> heading_;
    QString sentence_;
    QString toldName_;
    bool shown_ = false;
};

// The window: its painted elements first, in stacking order, then the native
// edit field and list box the toolkit already describes, then the notices
// and the rest.
class FormAccessible : public QAccessibleWidget {
public:
    explicit FormAccessible(FormWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

    ~FormAccessible() override {
        for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override {
        const int painted = static_cast<int>(elements().size());
        return painted + QAccessibleWidget::childCount() + static_cast<int>(parts_.size());
    }

    QAccessibleInterface* child(int index) const override {
        const auto& own = elements();
        if (index < 0) return nullptr;
        if (index < static_cast<int>(own.size())) return own[static_cast<size_t>(index)];
        const int native = index - static_cast<int>(own.size());
        if (native < QAccessibleWidget::childCount()) return QAccessibleWidget::child(native);
        const auto part = static_cast<size_t>(native - QAccessibleWidget::childCount());
        return part < parts_.size() ? parts_[part] : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& own = elements();
        for (size_t i = 0; i < own.size(); ++i)
            if (own[i] == child) return static_cast<int>(i);
        for (size_t i = 0; i < parts_.size(); ++i)
            if (child && child == parts_[i])
                return static_cast<int>(own.size()) + QAccessibleWidget::childCount() + static_cast<int>(i);
        const int native = QAccessibleWidget::indexOfChild(child);
        return native < 0 ? -1 : native + static_cast<int>(own.size());
    }

    QAccessibleInterface* focusChild() const override {
        const TForm1* model = formWidget()->form();
        if (!model) return QAccessibleWidget::focusChild();
        if (!model->focus()) return rest();
        for (ElementAccessible* child : elements())
            if (child->element() == *model->focus()) return child;
        return QAccessibleWidget::focusChild();
    }

    // The topmost showing child at a screen point: the native controls lie
    // above everything painted.
    QAccessibleInterface* childAt(int x, int y) const override {
        const auto showingAt = [x, y](QAccessibleInterface* child) {
            return child && !child->state().invisible && child->rect().contains(x, y);
        };
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i)
            if (QAccessibleInterface* native = QAccessibleWidget::child(i); showingAt(native)) return native;
        const auto& own = elements();
        for (auto it = own.rbegin(); it != own.rend(); ++it)
            if (showingAt(*it)) return *it;
        return nullptr;
    }

    // Only objects a reader has been given can be news to it.
    void announce(Element element) {
        for (ElementAccessible* child : elements_) {
            if (child->element() != element && specOf(child->element()).kind != ElementKind::HitZone) continue;
            if (!child->announceChanges()) continue;
            for (WindowPart* part : parts_)
                if (part->heading() == child->element()) part->announce();
        }
    }

    // Reads out a sentence nothing on screen shows, to a reader that has
    // asked for the children.
    void say(const QString& sentence) {
        for (WindowPart* part : parts_)
            if (part->kind() == WindowPart::Kind::Sentence) part->say(sentence);
    }

    // Tells the reader where the keyboard focus is: on a painted element, or
    // on the rest when nothing in it can be pressed. Unlike other news, this
    // goes out before the reader has asked for the children: it is what the
    // reader says first when the window opens. As for the toolkit's own
    // widgets, only the active window has a focus to tell: a reader takes the
    // window of a focus for the active one, and would then not name the
    // window when it does become active. Its activation tells the focus again;
    // a reader that came after the activation hears of it here first.
    void announceFocus() {
        const TForm1* model = formWidget()->form();
        if (!model || (elements_.empty() && !announcementReceiver && !QAccessible::isActive())) return;
        if (!formWidget()->isActiveWindow()) return;
        if (activeBeforeAReaderCame == formWidget()) {
            activeBeforeAReaderCame = nullptr;
            QAccessible::State changed;
            changed.active = true;
            QAccessibleStateChangeEvent event(formWidget(), changed);
            send(event);
        }
        const std::optional<Element> focus = model->focus();
        if (focus && !isNativeControl(*focus)) {
            for (ElementAccessible* child : elements()) {
                if (child->element() != *focus) continue;
                send(child, QAccessible::Focus);
                return;
            }
        }
        if (!focus) send(rest(), QAccessible::Focus);
    }

private:
    FormWidget* formWidget() const { return static_cast<FormWidget*>(widget()); }

    const std::vector<ElementAccessible*>& elements() const {
        if (elements_.empty() && formWidget()->form()) {
            // Assistive technology asks for the painted children, and the
            // window does itself to tell a focus once the toolkit's
            // accessibility is on: either way a reader may be listening.
            formWidget()->form()->setReaderListening(true);
            for (const ElementSpec& row : kElements) {
                if (!paintedAndShown(row)) continue;
                auto* child = new ElementAccessible(formWidget(), row);
                ids_.push_back(QAccessible::registerAccessibleInterface(child));
                elements_.push_back(child);
            }
            for (const ElementSpec& row : kElements)
                if (row.access.heading)
                    parts_.push_back(new WindowPart(formWidget(), WindowPart::Kind::Heading, row.element));
            parts_.push_back(new WindowPart(formWidget(), WindowPart::Kind::Sentence));
            parts_.push_back(new WindowPart(formWidget(), WindowPart::Kind::Rest));
            for (WindowPart* part : parts_) ids_.push_back(QAccessible::registerAccessibleInterface(part));
        }
        return elements_;
    }

    WindowPart* rest() const { return elements().empty() ? nullptr : parts_.back(); }

    mutable std::vector<ElementAccessible*> elements_;
    mutable std::vector<WindowPart*> parts_;
    mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* formAccessibleFactory(const QString&, QObject* object) {
    if (auto* widget = dynamic_cast<FormWidget*>(object)) return new FormAccessible(widget);
    return nullptr;
}

}  // namespace

void installFormAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(formAccessibleFactory);
        static ReaderArrival readerArrival;
        QAccessible::installActivationObserver(&readerArrival);
        return true;
    }();
    (void)installed;
}

void announceDrawnChange(FormWidget& widget, Element element) {
    if (auto* window = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        window->announce(element);
}

void announceSentence(FormWidget& widget, const QString& sentence) {
    if (auto* window = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        window->say(sentence);
}

void announceFocus(FormWidget& widget) {
    if (auto* window = dynamic_cast<FormAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        window->announceFocus();
}

void redirectAnnouncements(void (*receiver)(QAccessibleEvent* event)) { announcementReceiver = receiver; }
