#pragma once

#include <string>

class QWindow;

// A start from a launcher on X11: the running copy ends the start's notification in its place
// (the later start leaves without a window, so the launcher would show it under way until its
// own time-out), and asks for the activation of `window` with the time of the customer's
// action that the launcher put in `startupId`. Qt's own request carries the time of the last
// event the window received, older than whatever the customer did in another program since,
// and mutter refuses to bring forward a window for a request older than the customer's last
// input. False when the window system is not X11 or the window manager cannot be asked.
bool activateForStartup(QWindow& window, const std::string& startupId);
