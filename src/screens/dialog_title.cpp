#include "screens/dialog_title.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

// The title bar Qt 6.4 draws: the title in 14-pixel type, placed by its width in the
// application's font; a frame of 3 pixels at each side; at the right three buttons of 18
// pixels, 5 apart and 8 from the edge, and 5 pixels between the title and the first of them.
constexpr int TitlePixelSize = 14;
constexpr int Frame = 3;
constexpr int ButtonsWidth = 3 * 18 + 2 * 5 + 8 + 5;
constexpr int Slack = 8;

} // namespace

void keepTitleWhole(QMessageBox& box) {
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont drawn = box.font();
    drawn.setPixelSize(TitlePixelSize);
    const int drawnWidth = QFontMetrics(drawn).horizontalAdvance(box.windowTitle());
    const int placedWidth =
        QFontMetrics(QGuiApplication::font()).horizontalAdvance(box.windowTitle());
    // The title starts at (bar - placed) / 2 and must end before the buttons' reserve.
    const int bar = 2 * drawnWidth - placedWidth + 2 * ButtonsWidth + Slack;
    grid->addItem(new QSpacerItem(bar - 2 * Frame, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
