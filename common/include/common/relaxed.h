#pragma once
// Fields of the acquisition record that the port-search thread and the GUI thread share
// without locks are read and written as relaxed atomics: one aligned load or store, as
// the record's design expects, and visible to ThreadSanitizer as such.

#include <atomic>
#include <cstddef>

template <class T>
inline T loadRelaxed(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

template <class T, class V>
inline void storeRelaxed(T& field, V value) {
    std::atomic_ref<T>(field).store(static_cast<T>(value), std::memory_order_relaxed);
}

// Copies a byte block one relaxed byte at a time (identification bytes, trace lines).
inline void copyRelaxed(void* to, const void* from, size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < n; ++i) storeRelaxed(d[i], loadRelaxed(s[i]));
}

// Compares n bytes of a shared field with text, one relaxed byte at a time.
inline bool equalsRelaxed(const char* field, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (loadRelaxed(field[i]) != text[i]) return false;
    return true;
}
