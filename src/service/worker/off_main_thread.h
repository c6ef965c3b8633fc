#pragma once

#include <functional>

class QObject;

// Runs `work` on a thread of its own, then `done` on the thread of `context` (the main
// thread) once `work` has returned: everything `work` did is seen by `done`. Nothing is
// waited for meanwhile, so the window goes on painting and answering. When `context` is gone
// by then, `done` does not run.
void runOffMainThread(QObject* context, std::function<void()> work, std::function<void()> done);

// How many of them have not finished yet, `done` included: the program's exit does not wait
// for a thread that may be waiting for a server.
int offMainThreadRunning();
