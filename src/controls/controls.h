#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QWidget>
#include <functional>

// The window's controls behave like the component library the layout was designed with:
// every control has a tag, shows its tooltip as written (literal_tooltip.h), takes its own mouse
// events (a press on a control never reaches the window behind it), fires its click on a
// left-button release inside it, before its mouse-up handler, and reports pointer enter and leave.
// A double-click counts as one click: its second press acts as a press only.
//
// A control made activatable also works from the keyboard: Tab reaches it (a click never
// takes the focus, so the mouse behaves as before), Enter and Space run its click, it draws
// a focus frame, and screen readers see it as a button.

struct MouseEvent {
    QObject* Sender;
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Shift;
    int X;
    int Y;
};

struct ControlEvents {
    std::function<void(const MouseEvent&)> OnMouseDown;
    std::function<void(const MouseEvent&)> OnMouseUp;
    std::function<void(QObject*)> OnClick;
    std::function<void(QObject*)> OnDblClick;
    std::function<void(QObject*)> OnMouseEnter;
    std::function<void(QObject*)> OnMouseLeave;
    int Tag = 0;
    bool activatable = false;
    bool releaseEndsDoubleClick = false;
};

// Shared mouse handling of the graphic controls.
class ControlEventDispatch {
public:
    static void press(QWidget* control, ControlEvents& events, QMouseEvent* event);
    static void release(QWidget* control, ControlEvents& events, QMouseEvent* event);
    static void doubleClick(QWidget* control, ControlEvents& events, QMouseEvent* event);
    static bool keyPress(QWidget* control, ControlEvents& events, QKeyEvent* event);
    static void makeActivatable(QWidget* control, ControlEvents& events);
    static void paintFocusFrame(QWidget* control, const QRect& frame);
};

// An image control: shows a picture at its natural size, stretched to the control, or
// clipped to it.
class TImage : public QWidget, public ControlEvents {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent);
    void setPicture(const QPixmap& picture);
    // The picture of a resource, decoded only when it is first painted or asked for; its
    // size is read from the file's header at once, so that an AutoSize image is sized at
    // once too. Pictures of controls that start hidden then cost nothing at start.
    void setPicture(const QString& resource);
    // A picture that `decode` makes when it is first painted or asked for.
    void setPicture(std::function<QPixmap()> decode);
    const QPixmap& picture() const;
    void setActivatable() { ControlEventDispatch::makeActivatable(this, *this); }
    bool Stretch = false;
    bool AutoSize = false;
    bool Smooth = false;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    mutable QPixmap picture_;
    mutable std::function<QPixmap()> pending_; // set while the picture is not decoded yet
};

// A label: transparent unless given a background colour; sized to its text unless fixed.
// A hidden label is sized when it is next shown: measuring text costs a text layout, and
// many labels are captioned while no screen shows them.
class TLabel : public QLabel, public ControlEvents {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent);
    void setCaption(const QString& caption);
    void setFontColor(const QColor& color);
    QColor fontColor() const;
    void setBackgroundColor(const QColor& color); // invalid colour: no background
    void setActivatable() { ControlEventDispatch::makeActivatable(this, *this); }
    bool AutoSize = true;
    // Screen readers are told of every text it shows (the window's messages).
    bool announceChanges = false;

signals:
    // After each announcement, with the text that was announced.
    void announced(const QString& text);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void announce();
    void fitToText();
    bool fitPending_ = false;
    bool nameFromCaption_ = false; // the accessible name is the caption without its lead
};

// The text as a label that wraps its lines draws it: a hyphen between two letters is joined
// to them ("e-mail", "Peut-être"), so that a line never ends on it. A word joiner, which is
// drawn as nothing, follows each such hyphen; the label's text, and what screen readers get
// of it, stay as they are.
QString joinedAtHyphens(const QString& text);

// A filled rectangle with an optional 1-pixel outline.
class TShape : public QWidget, public ControlEvents {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent);
    QColor BrushColor = Qt::white;
    QColor PenColor = Qt::black; // invalid colour: no outline

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// A single-line edit field without border, white with black text whatever the desktop's
// colours; it holds no line break (SingleLineValidator). OnKeyPress sees each typed character
// (Enter is character 13) and passes it on unchanged.
class TEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent);
    std::function<void(QObject*)> OnChange;
    std::function<void(QObject*, char16_t&)> OnKeyPress;
    void setFontColor(const QColor& color);
    QColor fontColor() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
