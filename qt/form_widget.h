#pragma once

#include <exception>

#include <QWidget>

#include "game/host.h"

class QLineEdit;
class QPlainTextEdit;
class PictureStore;
class QPainter;
class TForm1;
struct ElementSpec;

// The window Form1 on screen: paints the elements TForm1 holds, turns mouse
// presses and releases into its click events, and hosts the two native
// controls, the edit field and the list box.
class FormWidget : public QWidget, public FormView {
public:
    FormWidget(PictureStore& pictures, Host& host);
    ~FormWidget() override;

    void attach(TForm1& form);
    TForm1* form() const { return form_; }

    int textWidth(const LabelStyle& style, std::string_view line) override;
    void scheduleFlush() override;
    void invalidate(const Rect& area) override;
    void nativeControlChanged(int elementIndex) override;
    void drawnStateChanged(int elementIndex) override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void paintElement(QPainter& painter, const ElementSpec& row, const QRect& box);
    void reportPaintFailure(std::exception_ptr failure);
    void fitOuterSizeToFrame();
    void syncListBoxFromPlayer();

    PictureStore& pictures_;
    Host& host_;
    TForm1* form_ = nullptr;
    QLineEdit* edit1_ = nullptr;
    QPlainTextEdit* memo1_ = nullptr;
    bool flushPosted_ = false;
    bool syncingListBox_ = false;
    bool paintFailurePending_ = false;
};

// The label face at a character height; "Comic Sans MS" is served by a
// look-alike where it is missing.
QFont labelFont(int characterHeight, bool bold);
