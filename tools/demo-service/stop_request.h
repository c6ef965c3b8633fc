#pragma once

#include <string>

namespace kestal::demo {

// What stops the stand-in: SIGINT or SIGTERM on Unix; on Windows the console's Ctrl+C, Ctrl+Break
// or close, or the close message a program that started it sends (QProcess::terminate).
// Prepared before any server thread exists, so that a request is never interrupted by one.
void prepareForStopRequest();
// Waits for the stop; says what asked for it.
std::string waitForStopRequest();

} // namespace kestal::demo
