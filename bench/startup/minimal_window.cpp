// The yardstick of the start-up benchmark: a frameless 400 x 300 window and nothing else,
// measured by the same first-paint hook as the client. Built a second time with the
// client's network libraries linked in, to show what loading them alone costs.
#include "desktop/first_paint_exit.h"

#include <QApplication>
#include <QWidget>

#ifdef KESTAL_WITH_NETWORK_LIBRARIES
#include <curl/curl.h>
#include <openssl/crypto.h>
#endif

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    FirstPaintExit::installIfAsked();
#ifdef KESTAL_WITH_NETWORK_LIBRARIES
    // Referenced so that the libraries are loaded as in the client; never called.
    if (argc < 0)
        return curl_version() != nullptr && OpenSSL_version(OPENSSL_VERSION) != nullptr;
#endif
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.resize(400, 300);
    window.show();
    return QApplication::exec();
}
