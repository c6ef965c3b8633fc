// Draws every picture of the window, the application icon and the topic icons of the demo
// service.
//   kestal_draw_assets <assets folder>
// writes <assets>/pictures/*.png (each also as *@2x.png), <assets>/icons/<size>/*.png, the
// Windows icon <assets>/icons/fr.orvane.Kestal.ico and <assets>/../tools/demo-service/icons/*.png

#include "icon_file.h"
#include "pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <exception>
#include <iostream>

namespace {

void drawEverything(const QDir& assets) {
    using namespace kestal::draw;
    const QDir pictures(assets.filePath(QStringLiteral("pictures")));
    for (const int scale : {1, 2}) {
        writePictures(backgroundPictures(scale), pictures);
        writePictures(loaderPictures(scale), pictures);
        writePictures(buttonPictures(scale), pictures);
        writePictures(windowIconPictures(scale), pictures);
    }
    writePictures(applicationIconPictures(), assets);
    writeIconFile(windowsIconSizes(),
                  assets.filePath(QStringLiteral("icons/fr.orvane.Kestal.ico")));
    writePictures(topicIconPictures(),
                  QDir(assets.filePath(QStringLiteral("../tools/demo-service/icons"))));
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::cerr << "usage: kestal_draw_assets <assets folder>\n";
        return 2;
    }
    try {
        drawEverything(QDir(arguments.at(1)));
    } catch (const std::exception& error) {
        std::cerr << "kestal_draw_assets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
