// The growable array behind the renderer's resource tables and lists: records stored by value and
// contiguously, capacity 0 -> 8 -> doubling. Handles are indices, so callers never keep pointers
// into one (an insertion may move the storage). Records that own something (the holders of device
// objects) are moved into the new storage when it grows, and destroyed with the array.
#pragma once

#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
struct Array {
    static_assert(std::is_nothrow_move_constructible_v<T>, "records move when the storage grows");

    int capacity = 0;
    int count = 0;
    T *data = nullptr;

    Array() = default;
    Array(const Array &) = delete;
    Array &operator=(const Array &) = delete;
    ~Array() {
        clear();
        std::free(data);
    }

    // Returns the new element's index, or -1 when the storage could not grow; the value is then
    // left as it was, still the caller's.
    int add(const T &value) {
        if (count == capacity && !grow()) return -1;
        ::new (static_cast<void *>(&data[count])) T(value);
        return count++;
    }
    int add(T &&value) {
        if (count == capacity && !grow()) return -1;
        ::new (static_cast<void *>(&data[count])) T(std::move(value));
        return count++;
    }

    // Destroys every element; the storage stays for the next ones.
    void clear() {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            for (int i = 0; i < count; ++i) data[i].~T();
        }
        count = 0;
    }

    T &operator[](int index) { return data[index]; }
    const T &operator[](int index) const { return data[index]; }
    T *begin() { return data; }
    T *end() { return data + count; }

private:
    bool grow() {
        const int newCapacity = capacity == 0 ? 8 : capacity * 2;
        T *grown;
        if constexpr (std::is_trivially_copyable_v<T>) {
            grown = static_cast<T *>(std::realloc(data, sizeof(T) * size_t(newCapacity)));
            if (!grown) return false;
        } else {
            grown = static_cast<T *>(std::malloc(sizeof(T) * size_t(newCapacity)));
            if (!grown) return false;
            for (int i = 0; i < count; ++i) {
                ::new (static_cast<void *>(&grown[i])) T(std::move(data[i]));
                data[i].~T();
            }
            std::free(data);
        }
        data = grown;
        capacity = newCapacity;
        return true;
    }
};
