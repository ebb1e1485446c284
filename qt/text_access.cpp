#include "qt/text_access.h"

TextControlAccessible::TextControlAccessible(QWidget* widget, Element element)
    : QAccessibleWidget(widget, specOf(element).access.role == AccessRole::Field ? QAccessible::EditableText
                                                                                : QAccessible::StaticText) {}

void* TextControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TextControlAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.selectableText = true;
    return state;
}

QString TextStretch::attributes(int, int* start, int* end) const {
    *start = 0;
    *end = characterCount();
    return {};
}

QString TextStretch::textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const {
    if (offset == characterCount() && type != QAccessible::NoBoundary) {
        *start = *end = offset;
        return {};
    }
    return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
}
