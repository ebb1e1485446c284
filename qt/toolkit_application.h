#pragma once

#include <QApplication>
#include <QElapsedTimer>

#include "qt/key_moments.h"

// The toolkit's application object. It sees every key before a screen
// reader's bridge takes it, and gives the copy the bridge hands on later the
// moment the key went down or up, so that the game tells a held key from a
// new press with a reader as it does without.
class ToolkitApplication : public QApplication {
public:
    ToolkitApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    KeyMoments keyMoments_;
    QElapsedTimer clock_;
};
