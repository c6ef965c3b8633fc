#pragma once

#include "service/system/wipe.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kestal {

// Gives memory back to the allocator only after wiping it, so that a password does not
// linger in freed memory: neither when its text grows into a larger buffer nor at the end.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept {
        sys::wipeMemory(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

// A text that holds a secret: the password and every request text made from it. Its bytes
// always live in a buffer of the allocator above, never in the string object's own small
// buffer (which no allocator sees and nothing would wipe).
class SecretText {
public:
    SecretText() { text_.reserve(MinimumCapacity); }
    explicit SecretText(std::string_view text) : SecretText() { text_.append(text); }
    SecretText(const SecretText& other) : SecretText(other.view()) {}
    SecretText(SecretText&& other) noexcept = default;
    SecretText& operator=(const SecretText& other) {
        if (this != &other) {
            clear();
            append(other.view());
        }
        return *this;
    }
    SecretText& operator=(SecretText&& other) noexcept = default;
    ~SecretText() = default; // the allocator wipes the buffer

    std::string_view view() const { return {text_.data(), text_.size()}; }
    const char* data() const { return text_.data(); }
    std::size_t size() const { return text_.size(); }
    bool empty() const { return text_.empty(); }

    void append(std::string_view text) {
        onHeap();
        text_.append(text);
    }
    void push_back(char c) {
        onHeap();
        text_.push_back(c);
    }
    SecretText& operator+=(std::string_view text) {
        append(text);
        return *this;
    }
    // Wipes the bytes at once and keeps the buffer for reuse.
    void clear() {
        sys::wipeMemory(text_.data(), text_.size());
        text_.clear();
    }

    friend bool operator==(const SecretText& a, std::string_view b) { return a.view() == b; }

private:
    // Larger than any small-string buffer, so that even a short secret is on the heap.
    static constexpr std::size_t MinimumCapacity = 64;
    // A text moved from is back in its small buffer; it leaves it before taking bytes again.
    void onHeap() {
        if (text_.capacity() < MinimumCapacity)
            text_.reserve(MinimumCapacity);
    }
    std::basic_string<char, std::char_traits<char>, WipingAllocator<char>> text_;
};

} // namespace kestal
