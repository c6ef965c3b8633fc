#include "app/controls.h"

#include "app/image_list.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace {

MouseEvent toMouseEvent(QObject* sender, QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    return {sender, event->button(), event->modifiers(), p.x(), p.y()};
}

} // namespace

void ControlEventDispatch::press(QWidget* control, ControlEvents& events, QMouseEvent* event) {
    event->accept();
    if (events.OnMouseDown)
        events.OnMouseDown(toMouseEvent(control, event));
}

void ControlEventDispatch::release(QWidget* control, ControlEvents& events, QMouseEvent* event) {
    event->accept();
    // The click comes first, while a pressed image button is still shifted.
    const bool inside = control->rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && inside && events.OnClick)
        events.OnClick(control);
    if (events.OnMouseUp)
        events.OnMouseUp(toMouseEvent(control, event));
}

void ControlEventDispatch::doubleClick(QWidget* control, ControlEvents& events,
                                       QMouseEvent* event) {
    press(control, events, event);
    if (events.OnDblClick)
        events.OnDblClick(control);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(const QPixmap& picture) {
    pending_ = nullptr;
    picture_ = picture;
    if (AutoSize)
        resize(picture_.size());
    update();
}

void TImage::setPicture(const QString& resource) {
    setPicture([resource] { return LoadPicture(resource); });
    if (AutoSize)
        resize(PictureSize(resource));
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

void TImage::paintEvent(QPaintEvent*) {
    const QPixmap& shown = picture();
    if (shown.isNull())
        return;
    QPainter painter(this);
    if (Stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
        painter.drawPixmap(rect(), shown);
    } else {
        painter.drawPixmap(0, 0, shown);
    }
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

void TLabel::setCaption(const QString& caption) {
    setText(caption);
    fitPending_ = AutoSize;
    if (!isHidden())
        fitToText();
}

void TLabel::fitToText() {
    if (!fitPending_)
        return;
    fitPending_ = false;
    resize(sizeHint());
}

void TLabel::showEvent(QShowEvent* event) {
    fitToText();
    QLabel::showEvent(event);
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
void TLabel::enterEvent(QEnterEvent*) {
    if (OnMouseEnter)
        OnMouseEnter(this);
}
void TLabel::leaveEvent(QEvent*) {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), BrushColor);
    if (PenColor.isValid()) {
        painter.setPen(PenColor);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TShape::mousePressEvent(QMouseEvent* e) {
    ControlEventDispatch::press(this, *this, e);
}
void TShape::mouseReleaseEvent(QMouseEvent* e) {
    ControlEventDispatch::release(this, *this, e);
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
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
        setCursorPosition(text().size());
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
