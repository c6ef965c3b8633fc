#pragma once

// Marks for ThreadSanitizer an order between threads that it cannot see for itself. The Qt
// library of the system is not built with the sanitizer, so the waits inside Qt's locks (a
// blocking queued call, an event posted to another thread such as deleteLater) order
// nothing as far as the sanitizer knows. Where our code hands work to another thread
// through Qt, it says so with these two calls on a tag that both sides share. Outside a
// ThreadSanitizer build they are empty and cost nothing.

#if defined(__SANITIZE_THREAD__)
#define KESTAL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTAL_THREAD_SANITIZER 1
#endif
#endif

#ifdef KESTAL_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace kestal {

// Everything this thread did so far is seen by any thread that calls happensAfter(tag)
// after it.
inline void happensBefore([[maybe_unused]] const void* tag) {
#ifdef KESTAL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(tag));
#endif
}

// This thread sees everything done before every earlier happensBefore(tag).
inline void happensAfter([[maybe_unused]] const void* tag) {
#ifdef KESTAL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(tag));
#endif
}

} // namespace kestal
