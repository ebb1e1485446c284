/*
 * Presents a line edit inside a FormWidget to assistive software, answering questions about its
 * text, caret, selection and character positions. The class keeps no copy of the name: answers are
 * read from the QLineEdit when asked for, and TextStretch works on the text of that moment.
 * Changes to the name, whole or in part, end in setNameFromReader, which sets the text and then
 * announces it as a user's edit. The factory must be registered before Qt first looks up the
 * field, since Qt caches the interface it finds.
 */
#include "qt/name_field_accessibility.h"

#include <algorithm>

#include <QFontMetrics>
#include <QLineEdit>

#include "game/elements.h"
#include "qt/form_widget.h"
#include "qt/text_access.h"

namespace {

class NameFieldAccessible : public TextControlAccessible {
public:
    explicit NameFieldAccessible(QLineEdit* field) : TextControlAccessible(field, Element::Edit1) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? field()->text() : QAccessibleWidget::text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value) setNameFromReader(text);
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // A line edit has at most one selection, so index 0 alone is valid. With nothing selected,
        // selectionStart() would give -1; returning here keeps the zeros.
        if (index != 0 || !field()->hasSelectedText()) return;
        *start = field()->selectionStart();
        *end = field()->selectionEnd();
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0) field()->deselect();
    }
    // The interface passes an end offset, the line edit takes a length: 2 to 5 becomes start 2,
    // length 3.
    void setSelection(int index, int start, int end) override {
        if (index == 0) field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }

    QString text(int start, int end) const override { return field()->text().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(field()->text().size()); }

    // Offset -2 is the caret's, by the toolkit's convention.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return TextStretch(field()->text()).textBeforeOffset(caretFor(offset), type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return TextStretch(field()->text()).textAfterOffset(caretFor(offset), type, start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override {
        return TextStretch(field()->text()).textAtOffset(caretFor(offset), type, start, end);
    }

    // Where the field draws the character while the whole name fits in it,
    // as the name field's few characters do.
    QRect characterRect(int offset) const override {
        const QString text = field()->text();
        // The offset just past the last character is a valid caret place but has no character, so
        // it gets an empty rectangle.
        if (offset < 0 || offset >= text.size()) return {};
        const QFontMetrics metrics(field()->font());
        const QRect inside = textArea();
        const int left = inside.left() + metrics.horizontalAdvance(text.left(offset));
        const int width = std::max(1, metrics.horizontalAdvance(text.at(offset)));
        const int top = inside.top() + (inside.height() - metrics.height()) / 2;
        return QRect(field()->mapToGlobal(QPoint(left, top)), QSize(width, metrics.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        // The point arrives in screen coordinates. cursorPositionAt() gives a position even for
        // points outside the field, so the rectangle is tested first.
        const QPoint local = field()->mapFromGlobal(point);
        return field()->rect().contains(local) ? field()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int start, int end) override {
        // A line edit scrolls to keep its caret in view; visiting the start last makes the start
        // win when the stretch is wider than the field.
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }

    void replaceText(int start, int end, const QString& text) override {
        const QString old = field()->text();
        // Clamping the end against the start turns a reversed range into an insertion. On "Anna",
        // replacing 1 to 3 by "x" gives "Axa" with the caret at 2.
        start = std::clamp(start, 0, static_cast<int>(old.size()));
        end = std::clamp(end, start, static_cast<int>(old.size()));
        setNameFromReader(old.left(start) + text + old.mid(end));
        field()->setCursorPosition(start + static_cast<int>(text.size()));
    }

private:
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    int caretFor(int offset) const { return offset == -2 ? cursorPosition() : offset; }

    // A name a reader types in is the player's, as one typed with keys.
    void setNameFromReader(const QString& name) {
        field()->setText(name);
        // setText() emits textChanged but not textEdited. The text is read back because the
        // field's length limit may have shortened the name.
        Q_EMIT field()->textEdited(field()->text());
    }

    // The part of the field the text is drawn in: inside the frame and the
    // text margins, with the toolkit's own two pixels on either side.
    QRect textArea() const {
        constexpr int kToolkitMargin = 2;
        return field()->contentsRect().marginsRemoved(field()->textMargins()).adjusted(kToolkitMargin, 0,
                                                                                        -kToolkitMargin, 0);
    }
};

QAccessibleInterface* nameFieldAccessibleFactory(const QString&, QObject* object) {
    auto* field = dynamic_cast<QLineEdit*>(object);
    // Returning null instead lets Qt try its other factories, so line edits elsewhere keep their
    // usual interface.
    if (field && dynamic_cast<FormWidget*>(field->parentWidget())) return new NameFieldAccessible(field);
    return nullptr;
}

}  // namespace

void installNameFieldAccessibility() {
    static const bool installed = (QAccessible::installFactory(nameFieldAccessibleFactory), true);
    (void)installed;
}
