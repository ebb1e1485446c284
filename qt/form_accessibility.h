#pragma once

#include "game/elements.h"

class FormWidget;
class QAccessibleEvent;

// Makes the painted elements of the window readable and pressable through the
// platform's accessibility bus: each label, command, card, hit zone and
// meaningful picture becomes a child of the window's accessible object.
// Installed once; later calls do nothing.
void installFormAccessibility();

// Tells assistive technology that `element` is drawn differently now: shown,
// hidden, or with a new text. Sends nothing until a reader has asked for the
// window's children, and then only what differs from what it was last told.
void announceDrawnChange(FormWidget& widget, Element element);

// Hands every announcement to `receiver` instead of the toolkit's bus, which
// drops them on platforms without one (the offscreen platform of tests);
// nullptr gives them back to the bus.
void redirectAnnouncements(void (*receiver)(QAccessibleEvent* event));
