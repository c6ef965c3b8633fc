// The floor of a window that shows text: frameless, 400 x 300, the client's background
// picture and one label in the client's font, measured by the same first-paint hook as the
// client. No Qt program can show its login screen for less; the client is compared to it.
#include "controls/fonts.h"
#include "desktop/first_paint_exit.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

class Backdrop : public QWidget {
public:
    Backdrop() : QWidget(nullptr, Qt::FramelessWindowHint) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, picture_); }

private:
    QPixmap picture_{QStringLiteral(":/pictures/background.png"), "PNG"};
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstPaintExit::installIfAsked();
    Backdrop window;
    window.resize(400, 300);
    QLabel label(QStringLiteral("Veuillez vous connecter avec les identifiants de votre espace "
                                "client Orvaneweb"),
                 &window);
    label.setFont(pixelFont(Face::Tahoma, 12));
    label.setWordWrap(true);
    label.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label.setGeometry(72, 96, 304, 48);
    window.show();
    return QApplication::exec();
}
