#pragma once

#include "game/elements.h"

class FormWidget;
class QAccessibleEvent;
class QString;

// Makes the painted elements of the window readable and pressable through the
// platform's accessibility bus: each label, command, card, hit zone and
// meaningful picture becomes a child of the window's accessible object, and
// the headings of screens and banners are read out as they appear.
// Installed once; later calls do nothing.
void installFormAccessibility();

// Tells assistive technology that `element` is drawn differently now: shown,
// hidden, or with a new text. Sends nothing until a reader has asked for the
// window's children, and then only what differs from what it was last told.
void announceDrawnChange(FormWidget& widget, Element element);

// Reads out a sentence nothing on the screen shows, as a notice of its own.
void announceSentence(FormWidget& widget, const QString& sentence);

// Tells assistive technology where the window's keyboard focus is now:
// the painted element TForm1::focus names, or the window itself. The edit
// field and the list box announce their own focus.
void announceFocus(FormWidget& widget);

// Hands every announcement to `receiver` instead of the toolkit's bus, which
// drops them on platforms without one (the offscreen platform of tests);
// nullptr gives them back to the bus.
void redirectAnnouncements(void (*receiver)(QAccessibleEvent* event));
