#include "controls/controls.h"

#include "controls/image_list.h"
#include "controls/literal_tooltip.h"
#include "controls/single_line_validator.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

MouseEvent toMouseEvent(QObject* sender, QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {sender, event->button(), event->modifiers(), p.x(), p.y()};
}

} // namespace

void ControlEventDispatch::press(QWidget* control, ControlEvents& events, QMouseEvent* event) {
    event->accept();
    // A double-click whose release never came here (the control was hidden) ends now.
    events.releaseEndsDoubleClick = false;
    if (events.OnMouseDown)
        events.OnMouseDown(toMouseEvent(control, event));
}

// A handler may process events (the topic menu's icon animation does); a log-out handled
// meanwhile releases the topic rows, and a row may be deleted before its own handler
// returns. So each handler runs from a copy, and nothing of the control is read once it is
// gone.
void ControlEventDispatch::release(QWidget* control, ControlEvents& events, QMouseEvent* event) {
    event->accept();
    const QPointer<QWidget> alive(control);
    // The click comes first, while a pressed image button is still shifted.
    const bool inside = control->rect().contains(event->position().toPoint());
    const bool secondOfDouble = std::exchange(events.releaseEndsDoubleClick, false);
    if (event->button() == Qt::LeftButton && inside && !secondOfDouble && events.OnClick) {
        const auto onClick = events.OnClick;
        onClick(control);
    }
    if (alive && events.OnMouseUp) {
        const auto onMouseUp = events.OnMouseUp;
        onMouseUp(toMouseEvent(control, event));
    }
}

// The second press of a double-click still presses (the press effect and a drag must stay
// balanced with the release) but its release clicks nothing: the first click has acted,
// and what lies under the pointer now may be another entry.
void ControlEventDispatch::doubleClick(QWidget* control, ControlEvents& events,
                                       QMouseEvent* event) {
    press(control, events, event);
    events.releaseEndsDoubleClick = true;
    if (events.OnDblClick)
        events.OnDblClick(control);
}

bool ControlEventDispatch::keyPress(QWidget* control, ControlEvents& events, QKeyEvent* event) {
    const int key = event->key();
    const bool activates = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    if (!events.activatable || !activates || event->modifiers() != Qt::NoModifier)
        return false;
    event->accept();
    if (!event->isAutoRepeat() && events.OnClick) {
        const auto onClick = events.OnClick; // the control may be gone when it returns
        onClick(control);
    }
    return true;
}

// Tab focus only: a click must not take the focus from the edit fields.
void ControlEventDispatch::makeActivatable(QWidget* control, ControlEvents& events) {
    events.activatable = true;
    control->setFocusPolicy(Qt::TabFocus);
    // A screen reader may already hold the control as plain text or picture; let it ask
    // again now that the control is a button.
    if (QAccessibleInterface* known = QAccessible::queryAccessibleInterface(control))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

// A white line under a dark dotted one shows on the red band and on the white panel alike.
// A control that hands its focus to another (a topic's icon to its text) draws none: it
// "has" the focus of the other one, but is told nothing when that focus leaves, so its frame
// would stay drawn; the control that takes the focus draws it.
void ControlEventDispatch::paintFocusFrame(QWidget* control, const QRect& frame) {
    if (!control->hasFocus() || control->focusProxy() != nullptr)
        return;
    QPainter painter(control);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1, Qt::DotLine));
    painter.drawRect(frame);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

// Geometry is in logical pixels: a picture drawn for a scaled screen keeps its size.
void TImage::setPicture(const QPixmap& picture) {
    pending_ = nullptr;
    picture_ = picture;
    if (AutoSize)
        resize(picture_.deviceIndependentSize().toSize());
    update();
}

void TImage::setPicture(const QString& resource) {
    setPicture([resource] { return loadPicture(resource); });
    if (AutoSize)
        resize(pictureSize(resource));
}

void TImage::setPicture(std::function<QPixmap()> decode) {
    pending_ = std::move(decode);
    picture_ = QPixmap();
    update();
}

const QPixmap& TImage::picture() const {
    if (pending_)
        picture_ = std::exchange(pending_, nullptr)();
    return picture_;
}

bool TImage::event(QEvent* event) {
    return showLiteralToolTip(this, event) || QWidget::event(event);
}

void TImage::paintEvent(QPaintEvent*) {
    const QPixmap& shown = picture();
    if (!shown.isNull()) {
        QPainter painter(this);
        if (Stretch) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
            painter.drawPixmap(rect(), shown);
        } else {
            painter.drawPixmap(0, 0, shown);
        }
    }
    ControlEventDispatch::paintFocusFrame(this, rect().adjusted(1, 1, -2, -2));
}

void TImage::mousePressEvent(QMouseEvent* e) {
    ControlEventDispatch::press(this, *this, e);
}
void TImage::mouseReleaseEvent(QMouseEvent* e) {
    ControlEventDispatch::release(this, *this, e);
}
void TImage::mouseDoubleClickEvent(QMouseEvent* e) {
    ControlEventDispatch::doubleClick(this, *this, e);
}
void TImage::keyPressEvent(QKeyEvent* e) {
    if (!ControlEventDispatch::keyPress(this, *this, e))
        QWidget::keyPressEvent(e);
}
void TImage::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(this);
}
void TImage::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
}

// Line breaks before a text only place it lower on the screen; a screen reader would read
// them out as blank lines.
void TLabel::setCaption(const QString& caption) {
    setText(caption);
    qsizetype lead = 0;
    while (lead < caption.size() && (caption[lead] == u'\n' || caption[lead] == u'\r'))
        ++lead;
    if (lead > 0) {
        setAccessibleName(caption.mid(lead));
        nameFromCaption_ = true;
    } else if (std::exchange(nameFromCaption_, false)) {
        setAccessibleName(QString());
    }
    fitPending_ = AutoSize;
    if (!isHidden())
        fitToText();
    if (announceChanges && isVisible())
        announce();
}

void TLabel::fitToText() {
    if (!fitPending_)
        return;
    fitPending_ = false;
    resize(sizeHint());
}

// An alert is what screen readers speak at once, without the focus moving.
void TLabel::announce() {
    QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    emit announced(text());
}

void TLabel::showEvent(QShowEvent* event) {
    fitToText();
    QLabel::showEvent(event);
    if (announceChanges && !event->spontaneous())
        announce();
}

bool TLabel::event(QEvent* event) {
    return showLiteralToolTip(this, event) || QLabel::event(event);
}

QString joinedAtHyphens(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        shown += text[i];
        if (text[i] == u'-' && i > 0 && i + 1 < text.size() && text[i - 1].isLetter() &&
            text[i + 1].isLetter())
            shown += QChar(0x2060); // word joiner
    }
    return shown;
}

// What QLabel draws for a plain text, with the hyphens of a wrapping label joined.
void TLabel::paintEvent(QPaintEvent* event) {
    const QString shown = wordWrap() ? joinedAtHyphens(text()) : text();
    if (shown == text()) {
        QLabel::paintEvent(event);
    } else {
        QPainter painter(this);
        QStyleOption option;
        option.initFrom(this);
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), alignment());
        style()->drawItemText(&painter, contentsRect(), int(align | Qt::TextWordWrap),
                              option.palette, isEnabled(), shown, foregroundRole());
    }
    ControlEventDispatch::paintFocusFrame(this, rect().adjusted(0, 0, -1, -1));
}

// The focus only needs a repaint for its frame; QLabel would turn a plain caption into
// rich text to move a cursor through it.
void TLabel::focusInEvent(QFocusEvent* event) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): QLabel's is what is skipped
    QWidget::focusInEvent(event);
}
void TLabel::focusOutEvent(QFocusEvent* event) {
    // NOLINTNEXTLINE(bugprone-parent-virtual-call): QLabel's is what is skipped
    QWidget::focusOutEvent(event);
}

void TLabel::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor TLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setBackgroundColor(const QColor& color) {
    setAutoFillBackground(color.isValid());
    if (color.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, color);
        setPalette(p);
    }
}

void TLabel::mousePressEvent(QMouseEvent* e) {
    ControlEventDispatch::press(this, *this, e);
}
void TLabel::mouseReleaseEvent(QMouseEvent* e) {
    ControlEventDispatch::release(this, *this, e);
}
void TLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    ControlEventDispatch::doubleClick(this, *this, e);
}
void TLabel::keyPressEvent(QKeyEvent* e) {
    if (!ControlEventDispatch::keyPress(this, *this, e))
        // QLabel's would give the key to a text control, which a caption does not have.
        // NOLINTNEXTLINE(bugprone-parent-virtual-call): QLabel's is what is skipped
        QWidget::keyPressEvent(e);
}
void TLabel::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(this);
}
void TLabel::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

// The outline is four bands as wide as one pixel of the layout rounded down to whole device
// pixels, and at least one: 1 device pixel up to 175 %, 2 at 200 %. Each band lies inside the
// shape's area and is filled like it; a filled area is rounded to device pixels at its two
// edges, so a band of whole device pixels along an edge covers exactly that many, whichever
// fraction of a device pixel the edge falls on. A stroked line, or a band one layout pixel
// wide, is 1 or 2 device pixels at 125 % depending on where the edge falls.
void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), BrushColor);
    if (!PenColor.isValid())
        return;
    const qreal ratio = painter.device()->devicePixelRatioF();
    const qreal line = std::max(1.0, std::floor(ratio)) / ratio;
    const qreal w = width();
    const qreal h = height();
    for (const QRectF band : {QRectF(0, 0, w, line), QRectF(0, h - line, w, line),
                              QRectF(0, 0, line, h), QRectF(w - line, 0, line, h)})
        painter.fillRect(band, PenColor);
}

void TShape::mousePressEvent(QMouseEvent* e) {
    ControlEventDispatch::press(this, *this, e);
}
void TShape::mouseReleaseEvent(QMouseEvent* e) {
    ControlEventDispatch::release(this, *this, e);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setValidator(new SingleLineValidator(this));
    // The fields sit in white frames on a white panel; a dark desktop theme must not
    // darken them.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    setPalette(p);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TEdit::setFontColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

QColor TEdit::fontColor() const {
    return palette().color(QPalette::Text);
}

// Entering the field leaves its text unselected, so a typed key never replaces it.
void TEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (hasSelectedText())
        setCursorPosition(static_cast<int>(text().size()));
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    QLineEdit::keyPressEvent(event);
    if (!OnKeyPress)
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    char16_t key = enter ? u'\r' : (text.isEmpty() ? u'\0' : text.at(0).unicode());
    if (key != u'\0')
        OnKeyPress(this, key);
}
