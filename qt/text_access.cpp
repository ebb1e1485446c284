/*
 * Answers a screen reader's questions about editable text controls and about plain stretches of
 * text, both of which report their whole text as one run without attributes.
 */
#include "qt/text_access.h"

namespace {

// A text of `length` characters as one run with no attributes.
QString oneRunOver(int length, int* start, int* end) {
    *start = 0;
    *end = length;
    return {};
}

}  // namespace

TextControlAccessible::TextControlAccessible(QWidget* widget, Element element)
    : QAccessibleWidget(widget, specOf(element).access.role == AccessRole::Field ? QAccessible::EditableText
                                                                                : QAccessible::StaticText) {}

// The caller gets a bare void pointer, so each cast must pick the exact base asked for: with
// several bases their addresses differ within the object.
void* TextControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TextControlAccessible::attributes(int, int* start, int* end) const {
    return oneRunOver(characterCount(), start, end);
}

QAccessible::State TextControlAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
}

QString TextStretch::attributes(int, int* start, int* end) const { return oneRunOver(characterCount(), start, end); }

QString TextStretch::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    // In "abc", offset 3 gives an empty text from 3 to 3, while offset 2 goes to the toolkit's
    // rule. NoBoundary goes there even at the end.
    if (offset == characterCount() && type != QAccessible::NoBoundary) {
        *start = *end = offset;
        return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
}
