/*
 * Escapes tooltip text that Qt would take for markup, and answers a control's tooltip event with
 * the result.
 */
#include "controls/literal_tooltip.h"

#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

QString literalToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// As QWidget::event shows a tooltip, with the text made literal.
bool showLiteralToolTip(QWidget* control, QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return false;
    const QString text = control->toolTip();
    if (text.isEmpty()) {
        // Ignored although handled: Qt then offers the event to the parent widget, whose own
        // tooltip may show instead.
        event->ignore();
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), literalToolTip(text), control,
                       QRect(), control->toolTipDuration());
    return true;
}
