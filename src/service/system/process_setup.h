#pragma once

namespace kestal::sys {

// What the program asks of the system at its very start, before anything loads a library or
// makes a window.

// Libraries are taken from the program's own folder and the system's only: never from the
// current folder or PATH, where anyone may have put one of the same name (Windows). Unix's
// loader takes the libraries the program names, from the system's folders.
void restrictLibrarySearch();

// A program of the desktop on Windows has no console: started from one (a terminal, a
// script), it writes what it writes (--help, --version, the --verbose log) to that console
// or to where its output was sent. Elsewhere the output is the terminal's already.
void useParentConsole();

// The identity under which the desktop groups the program's windows (the task bar, its
// pinned shortcut): the application id, as the Start menu's shortcut carries it (Windows).
// Elsewhere the window system learns it from Qt (the desktop file name).
void declareApplicationId(const wchar_t* id);

} // namespace kestal::sys
