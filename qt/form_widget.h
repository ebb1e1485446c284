#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QWidget>

#include "game/host.h"
#include "qt/window_fit.h"

class QLineEdit;
class ListBoxView;
class PictureStore;
class QPainter;
class TForm1;
struct ElementSpec;

// The window Form1 on screen: paints the elements TForm1 holds, turns mouse
// presses and releases into its click events and keys into its key events,
// and hosts the two native controls, the edit field and the list box. Once a
// key has been used, a ring shows where the keyboard focus is, until the next
// mouse press.
class FormWidget : public QWidget, public FormView {
public:
    FormWidget(PictureStore& pictures, Host& host);
    ~FormWidget() override;

    void attach(TForm1& form);
    TForm1* form() const { return form_; }

    // Sizes the window, frame included, to the designed outer size, or to the
    // largest size at which its screen holds it whole, and scales what it
    // shows to match. The frame is known only once the window is shown.
    void fitToScreen();
    const ContentScale& contentScale() const { return scale_; }

    // Runs `work` once the window's first frame is on screen, for what the
    // first frame does not need and should not wait for.
    void afterFirstFrame(std::function<void()> work);

    int textWidth(const LabelStyle& style, std::string_view line) override;
    void scheduleFlush() override;
    void invalidate(const Rect& area) override;
    void nativeControlChanged(int elementIndex) override;
    void drawnStateChanged(int elementIndex) override;
    void focusChanged() override;
    void notify(const std::string& sentence) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintElement(QPainter& painter, const ElementSpec& row, const QRect& box);
    void reportPaintFailure(std::exception_ptr failure);
    void placeNativeControls();
    void tellClientSize();
    void createNativeControls();
    void firstFrameShown();
    void setUpNativeControlKeys();
    void showNativeControl(QWidget* control, bool visible);
    bool takeTab(QEvent* event);
    bool takeGameKey(QEvent* event);
    void useKeyboard(bool used);
    void updateFocusRing();
    void paintFocusRing(QPainter& painter, const QRect& area);
    QWidget* focusedNativeControl();

    PictureStore& pictures_;
    Host& host_;
    TForm1* form_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    ListBoxView* memo1_ = nullptr;
    bool flushPosted_ = false;
    bool paintFailurePending_ = false;
    bool keyboardUsed_ = false;
    bool firstFramePainted_ = false;
    std::vector<std::function<void()>> afterFirstFrame_;
    QRect focusRing_;
    ContentScale scale_;
};

// The label face at a character height; "Comic Sans MS" is served by a
// look-alike where it is missing.
QFont labelFont(int characterHeight, bool bold);
