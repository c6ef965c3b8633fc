#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class QMessageBox;
class QPixmap;
class QWidget;
class TForm1;

namespace kestal::screenshots {

// A step of the tour that could not be taken; the message says which.
class TourError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Drives the real window with mouse and keyboard events and saves what it shows.
class WindowDriver {
public:
    explicit WindowDriver(QString outputDir) : outputDir_(std::move(outputDir)) {}

    // Lets events run until `settled` holds and no worker is left; throws TourError
    // naming `what` after 30 s.
    static void waitFor(const QString& what, const std::function<bool()>& settled);
    static void click(QWidget* control);
    static void type(QWidget* field, const QString& text);
    static void pointAt(QWidget* control);

    void saveWindow(TForm1& form, const QString& name) const;
    // The window with the question box over it, as a customer sees them together.
    void saveWindowWithBox(TForm1& form, QMessageBox& box, const QString& name) const;

private:
    void save(const QPixmap& picture, const QString& name) const;

    QString outputDir_;
};

} // namespace kestal::screenshots
