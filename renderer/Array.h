// The growable array behind the renderer's resource tables and lists: records stored by value and
// contiguously, capacity 0 -> 8 -> doubling. Handles are indices, so callers never keep pointers
// into one (an insertion may move the storage).
#pragma once

#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
struct Array {
    static_assert(std::is_trivially_copyable_v<T>, "records are moved with realloc");

    int capacity = 0;
    int count = 0;
    T *data = nullptr;

    Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    ~Array() { std::free(data); }

    // Returns the new element's index, or -1 when the storage could not grow.
    int add(const T &value) {
        if (count == capacity) {
            int newCapacity = capacity == 0 ? 8 : capacity * 2;
            T *grown = static_cast<T *>(std::realloc(data, sizeof(T) * size_t(newCapacity)));
            if (!grown) return -1;
            data = grown;
            capacity = newCapacity;
        }
        std::memcpy(static_cast<void *>(&data[count]), &value, sizeof(T));
        return count++;
    }

    T &operator[](int index) { return data[index]; }
    const T &operator[](int index) const { return data[index]; }
    T *begin() { return data; }
    T *end() { return data + count; }
};
