#pragma once

class QAccessibleInterface;

// Tells the accessibility bus that `iface` became visible or invisible. The
// toolkit reports only "showing" when an object comes and goes, while screen
// readers that keep a copy of the tree also need "visible" before they list
// the object. Sends nothing while no accessibility bus is connected.
void sendVisibleStateChange(QAccessibleInterface* iface, bool visible);
