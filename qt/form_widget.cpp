#include "qt/form_widget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>

#include <string>
#include <string_view>
#include <utility>

#include "base/failure.h"
#include "game/form.h"
#include "qt/form_accessibility.h"
#include "qt/list_box_accessibility.h"
#include "qt/name_field_accessibility.h"
#include "qt/list_box_view.h"
#include "qt/pictures.h"
#include "qt/window_pixels.h"
#include "qt/window_placement.h"

namespace {

constexpr int kLongestWaitForFirstFrameMs = 1000;
const QEvent::Type kFlushEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

QColor toQColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }
QRect toQRect(const Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

// The layout was drawn with a face whose ascent is 1.102 em of a 1.389 em line;
// placing each baseline at that share of the designed line height keeps the
// text where it was meant to sit, whichever face serves.
int baselineOffset(const LabelStyle& style) { return (style.lineHeight * 1102 + 694) / 1389; }

void setFieldColours(QWidget* field) {
    QPalette palette = field->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Base, toQColor(kWindowColour));
        palette.setColor(group, QPalette::Text, toQColor(kLabelFaceWhite));
        palette.setColor(group, QPalette::Window, toQColor(kWindowColour));
    }
    field->setPalette(palette);
}

}  // namespace

QFont labelFont(int characterHeight, bool bold) {
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("Comic Sans MS"),
                                   {QStringLiteral("Comic Neue"), QStringLiteral("Comic Relief"),
                                    QStringLiteral("DejaVu Sans")});
        return true;
    }();
    (void)substituted;
    QFont font(QStringLiteral("Comic Sans MS"));
    font.setPixelSize(characterHeight);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

FormWidget::FormWidget(PictureStore& pictures, Host& host) : pictures_(pictures), host_(host) {
    installFormAccessibility();
    installListBoxAccessibility();
    installNameFieldAccessibility();
    setWindowTitle(QStringLiteral("Frostvale : Flurrybash"));
    // A window that cannot grow asks for no maximise button. Window managers
    // leave it out; the title bar Qt 6.4 draws itself on Wayland shows one
    // all the same, and pressing it leaves the window as it is.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    placeAsDesigned(*this);
    fitToScreen();
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, toQColor(kWindowColour));
    setPalette(palette);

    setFocusPolicy(Qt::TabFocus);
}

// Neither control shows on the title screen, and making them costs about as
// much as opening the window, so they are made once the first frame is on
// screen, or earlier when the game needs one.
void FormWidget::createNativeControls() {
    if (edit1_) return;
    edit1_ = new QLineEdit(this);
    edit1_->hide();
    setFieldColours(edit1_);
    edit1_->setAccessibleName(QString::fromLatin1(specOf(Element::Edit1).access.name));

    memo1_ = new ListBoxView(this);
    memo1_->hide();
    setFieldColours(memo1_);
    memo1_->setAccessibleName(QString::fromLatin1(specOf(Element::Memo1).access.name));
    placeNativeControls();
    setTabOrder(edit1_, memo1_);
    setUpNativeControlKeys();

    connect(edit1_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (form_) form_->setEdit1TextFromPlayer(text.toStdString());
    });
    if (!form_) return;
    memo1_->setLines(&form_->memo1());
    edit1_->setText(QString::fromStdString(form_->edit1Text()));
    nativeControlChanged(static_cast<int>(Element::Edit1));
    nativeControlChanged(static_cast<int>(Element::Memo1));
}

// The controls take the design's places and face, at the scale the window
// shows the design at.
void FormWidget::placeNativeControls() {
    if (!edit1_) return;
    const QFont fieldFont = labelFont(qRound(kNativeControlCharacterHeight * scale_.factor), false);
    edit1_->setFont(fieldFont);
    edit1_->setGeometry(scale_.place(toQRect(specOf(Element::Edit1).rect)));
    memo1_->setFont(fieldFont);
    memo1_->setGeometry(scale_.place(toQRect(specOf(Element::Memo1).rect)));
}

void FormWidget::afterFirstFrame(std::function<void()> work) { afterFirstFrame_.push_back(std::move(work)); }

void FormWidget::firstFrameShown() {
    createNativeControls();
    for (const std::function<void()>& work : std::exchange(afterFirstFrame_, {})) work();
}

// A window that starts minimised is not painted until it is restored; what
// waits for its first frame does not wait that long.
void FormWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) QTimer::singleShot(kLongestWaitForFirstFrameMs, this, [this] { firstFrameShown(); });
}

// Whatever assistive technology asks while the window is torn down finds no
// model behind it.
FormWidget::~FormWidget() {
    form_ = nullptr;
    if (memo1_) memo1_->setLines(nullptr);
}

void FormWidget::attach(TForm1& form) {
    form_ = &form;
    tellClientSize();
    if (edit1_) edit1_->setText(QString::fromStdString(form.edit1Text()));
    if (memo1_) memo1_->setLines(&form.memo1());
}

int FormWidget::textWidth(const LabelStyle& style, std::string_view line) {
    const QFontMetrics metrics(labelFont(style.characterHeight, true));
    return metrics.horizontalAdvance(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())));
}

void FormWidget::scheduleFlush() {
    if (flushPosted_) return;
    flushPosted_ = true;
    QCoreApplication::postEvent(this, new QEvent(kFlushEvent), Qt::LowEventPriority);
}

void FormWidget::invalidate(const Rect& area) { update(scale_.covering(toQRect(area))); }

void FormWidget::nativeControlChanged(int elementIndex) {
    if (!form_) return;
    const auto element = static_cast<Element>(elementIndex);
    // Controls made later take the game's state as they are made.
    if (!edit1_) {
        if (form_->visible(element)) createNativeControls();
        return;
    }
    if (element == Element::Edit1) {
        showNativeControl(edit1_, form_->visible(element));
        return;
    }
    memo1_->linesChanged();
    showNativeControl(memo1_, form_->visible(element));
}

void FormWidget::drawnStateChanged(int elementIndex) {
    announceDrawnChange(*this, static_cast<Element>(elementIndex));
    updateFocusRing();
}

bool FormWidget::event(QEvent* event) {
    if (event->type() == kFlushEvent) {
        flushPosted_ = false;
        if (form_) form_->flushRepaints();
        return true;
    }
    if (takeTab(event)) return true;
    return QWidget::event(event);
}

void FormWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (scale_.factor != 1) painter.scale(scale_.factor, scale_.factor);
    const QRect area = scale_.designShownIn(event->rect());
    const QRect client = scale_.designShownIn(rect());
    painter.fillRect(area, toQColor(kWindowColour));
    if (!form_) return;
    std::exception_ptr firstFailure;
    for (const ElementSpec& row : kElements) {
        if (isNativeControl(row) || row.kind == ElementKind::HitZone || !form_->visible(row.element)) continue;
        const QRect box = toQRect(form_->rect(row.element));
        const QRect clip = box.intersected(area).intersected(client);
        if (clip.isEmpty()) continue;
        // An exception let through here would unwind through the toolkit's
        // paint machinery, which is not made for it and may end the program;
        // and one element that cannot be drawn must not keep the others off
        // the screen.
        try {
            painter.setClipRect(clip);
            paintElement(painter, row, box);
        } catch (const std::exception&) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    paintFocusRing(painter, area);
    if (firstFailure) reportPaintFailure(firstFailure);
    if (!firstFramePainted_) {
        firstFramePainted_ = true;
        QTimer::singleShot(0, this, [this] { firstFrameShown(); });
    }
}

void FormWidget::paintElement(QPainter& painter, const ElementSpec& row, const QRect& box) {
    if (row.kind == ElementKind::Picture) {
        const qreal devicePixelsPerDesignPixel = devicePixelRatio() * scale_.factor;
        painter.drawImage(box.topLeft(), pictures_.image(row.picture, row.seeThrough, devicePixelsPerDesignPixel));
        return;
    }
    const LabelStyle& style = *row.style;
    if (style.filled) painter.fillRect(box, toQColor(kWindowColour));
    painter.setFont(labelFont(style.characterHeight, true));
    painter.setPen(toQColor(style.colour));
    const QStringList lines = QString::fromStdString(form_->text(row.element)).split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.drawText(box.left(), box.top() + static_cast<int>(i) * style.lineHeight + baselineOffset(style),
                         lines[i]);
}

// A paint cannot show a modal box, so the failure is reported once the paint
// is over, the way a handler's failure is. The box makes the window repaint:
// a failure that comes back with every paint gets no second box while the
// first is waiting or up.
void FormWidget::reportPaintFailure(std::exception_ptr failure) {
    if (paintFailurePending_) return;
    paintFailurePending_ = true;
    QTimer::singleShot(0, this, [this, failure] {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception&) {
            reportCurrentException([this](const Failure& reported) { host_.reportFailure(reported); });
        }
        paintFailurePending_ = false;
    });
}

void FormWidget::mousePressEvent(QMouseEvent* event) {
    useKeyboard(false);
    if (event->button() != Qt::LeftButton || !form_) return;
    const QPoint at = windowPixelAt(scale_.toDesign(event->position()), devicePixelRatio() * scale_.factor);
    form_->mousePress(at.x(), at.y());
}

void FormWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !form_) return;
    const QPoint at = windowPixelAt(scale_.toDesign(event->position()), devicePixelRatio() * scale_.factor);
    form_->mouseDoubleClickPress(at.x(), at.y());
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !form_) return;
    const QPoint at = windowPixelAt(scale_.toDesign(event->position()), devicePixelRatio() * scale_.factor);
    form_->mouseRelease(at.x(), at.y());
}

void FormWidget::closeEvent(QCloseEvent* event) {
    event->ignore();
    if (form_)
        form_->requestClose();
    else
        host_.requestEnd();
}

void FormWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    tellClientSize();
}

// The game sees the client area in the design's pixels.
void FormWidget::tellClientSize() {
    if (!form_) return;
    const QSize designClient = scale_.designShownIn(rect()).size();
    form_->setClientSize(designClient.width(), designClient.height());
}

void FormWidget::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    fitToScreen();
}

// The client area shrinks to make room for the frame, and all of what it
// shows where the screen is too small for the window.
void FormWidget::fitToScreen() {
    const WindowFit fit = fitOnItsScreen(*this);
    const bool rescaled = fit.scale.factor != scale_.factor;
    scale_ = fit.scale;
    if (fit.client != size()) setFixedSize(fit.client);
    if (!rescaled) return;
    placeNativeControls();
    tellClientSize();
    update();
}
