#include "qt/toolkit_application.h"

#include <QKeyEvent>

ToolkitApplication::ToolkitApplication(int& argc, char** argv) : QApplication(argc, argv) { clock_.start(); }

// A key reaches its window first and is handed on from there to the widget
// with the keys: the window is where the bridge takes it and where it sends
// the copy back.
bool ToolkitApplication::notify(QObject* receiver, QEvent* event) {
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey && receiver && receiver->isWindowType()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const KeyMoments::Stroke stroke{event->type() == QEvent::KeyPress, key->nativeScanCode(), key->isAutoRepeat()};
        const auto nowMs = static_cast<uint64_t>(clock_.elapsed());
        if (event->spontaneous() && key->timestamp() != 0) {
            keyMoments_.note(stroke, static_cast<uint32_t>(key->timestamp()), nowMs);
        } else if (!event->spontaneous() && key->timestamp() == 0) {
            if (const std::optional<uint32_t> moment = keyMoments_.takeFor(stroke, nowMs)) key->setTimestamp(*moment);
        }
    }
    return QApplication::notify(receiver, event);
}
