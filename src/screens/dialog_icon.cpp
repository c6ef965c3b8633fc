/*
 * Draws the pictures of message boxes as shapes at the moment they are needed, instead of
 * stretching a ready-made bitmap. drawIconSharp gives a box the shared proxy style; when the box
 * asks that style for its picture, it receives an icon whose engine calls drawIcon at the
 * requested size. dialogIcon uses the same engine without a style, so both ways give the same
 * drawing. The style is the one piece of shared state, made on first use and owned by the
 * application object.
 */
#include "screens/dialog_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <cmath>

namespace {

// Both the drawing grid and the logical size given to boxes. The coordinates in drawIcon are
// literals on this grid: with 64 here alone, a 64-pixel picture would be scaled by 1 and its disc
// would fill only the top left quarter.
constexpr int IconSide = 32;
const QColor Red(0xC2, 0x00, 0x12);
const QColor Blue(0x1F, 0x5F, 0xA8);
const QColor Amber(0xF0, 0xA8, 0x00);

// Drawn on a 32 x 32 grid; the painter scales it to the size asked for.
void drawIcon(QPainter& painter, QMessageBox::Icon icon) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF disc(1, 1, 30, 30);
    QFont font = QApplication::font();
    font.setBold(true);
    // In grid units like the shapes, so the painter's scale applies: on a 48-pixel picture the
    // mark is 33 pixels high.
    font.setPixelSize(22);
    switch (icon) {
    case QMessageBox::Critical: {
        painter.setBrush(Red);
        painter.drawEllipse(disc);
        painter.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(10.5, 10.5), QPointF(21.5, 21.5));
        painter.drawLine(QPointF(21.5, 10.5), QPointF(10.5, 21.5));
        break;
    }
    case QMessageBox::Information: {
        painter.setBrush(Blue);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(16, 9.5), 2.2, 2.2);
        painter.drawRoundedRect(QRectF(14, 13.5, 4, 11.5), 1, 1);
        break;
    }
    case QMessageBox::Question: {
        painter.setBrush(Blue);
        painter.drawEllipse(disc);
        painter.setPen(Qt::white);
        painter.setFont(font);
        painter.drawText(disc, Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    case QMessageBox::Warning: {
        QPainterPath triangle;
        triangle.moveTo(16, 2);
        triangle.lineTo(30.5, 29);
        triangle.lineTo(1.5, 29);
        triangle.closeSubpath();
        painter.setBrush(Amber);
        painter.drawPath(triangle);
        painter.setBrush(Qt::black);
        painter.drawRoundedRect(QRectF(14.25, 10, 3.5, 11), 1, 1);
        painter.drawEllipse(QPointF(16, 25), 2, 2);
        break;
    }
    case QMessageBox::NoIcon:
        break;
    }
}

// Asked for a pixmap, draws one of exactly that size.
class DialogIconEngine : public QIconEngine {
public:
    explicit DialogIconEngine(QMessageBox::Icon icon) : icon_(icon) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        painter->save();
        painter->translate(rect.topLeft());
        // A 48 x 48 rectangle gives a scale of 1.5, so the disc's edges at 1 and 31 land on 1.5
        // and 46.5. A rectangle that is not square stretches the picture.
        painter->scale(rect.width() / qreal(IconSide), rect.height() / qreal(IconSide));
        drawIcon(*painter, icon_);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap picture(size);
        // A new pixmap's content is undefined, and the shapes leave the corners uncovered.
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }
    QIconEngine* clone() const override { return new DialogIconEngine(icon_); }

private:
    QMessageBox::Icon icon_;
};

// What a message box asks its style for its picture: ours, always 32 logical pixels (the
// style's size at 100 %), so that the box looks the same at every scale.
class DialogIconStyle : public QProxyStyle {
public:
    // QProxyStyle takes ownership of its base style, so it gets a new instance of the same name,
    // not the application's own style object.
    DialogIconStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_MessageBoxIconSize)
            return IconSide;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option,
                       const QWidget* widget) const override {
        switch (standardIcon) {
        case SP_MessageBoxCritical:
            return QIcon(new DialogIconEngine(QMessageBox::Critical));
        case SP_MessageBoxInformation:
            return QIcon(new DialogIconEngine(QMessageBox::Information));
        case SP_MessageBoxQuestion:
            return QIcon(new DialogIconEngine(QMessageBox::Question));
        case SP_MessageBoxWarning:
            return QIcon(new DialogIconEngine(QMessageBox::Warning));
        default:
            return QProxyStyle::standardIcon(standardIcon, option, widget);
        }
    }
};

// One for the program, which outlives every box: a style must outlive the widgets using it.
QStyle* dialogIconStyle() {
    // Becomes null when the application object deletes the style, so a later call makes a new one
    // instead of returning a dangling pointer.
    static QPointer<QStyle> style;
    if (style.isNull()) {
        style = new DialogIconStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

QPixmap dialogIcon(QMessageBox::Icon icon, qreal ratio) {
    if (icon == QMessageBox::NoIcon)
        return {};
    // The size is in logical pixels: at a ratio of 1.5 the engine is asked for 48 x 48.
    return QIcon(new DialogIconEngine(icon)).pixmap(QSize(IconSide, IconSide), ratio);
}

void drawIconSharp(QMessageBox& box) {
    // setStyle does not take ownership, which is why one style can serve every box.
    box.setStyle(dialogIconStyle());
    // Asked again of the box's new style, at the box's scale.
    box.setIcon(box.icon());
}
