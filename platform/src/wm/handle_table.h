// A table of objects known by 16-bit handles (0 is never a handle).
//
// Handles are handed out in rising order and wrap around, skipping those in use,
// so a handle that was just freed is not given out again at once: a program that
// keeps a stale handle finds nothing rather than somebody else's object.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace platform::wm {

template <typename T>
class HandleTable {
public:
    // Stores obj under a fresh handle; 0 when all 65535 handles are taken.
    std::uint16_t Add(std::unique_ptr<T> obj) {
        if (objects_.size() >= 0xFFFF) return 0;
        std::uint16_t h = next_;
        while (h == 0 || objects_.count(h) != 0) h = static_cast<std::uint16_t>(h + 1);
        next_ = static_cast<std::uint16_t>(h + 1);
        objects_[h] = std::move(obj);
        return h;
    }
    T* Find(std::uint16_t h) const {
        auto it = objects_.find(h);
        return it == objects_.end() ? nullptr : it->second.get();
    }
    std::unique_ptr<T> Take(std::uint16_t h) {
        auto it = objects_.find(h);
        if (it == objects_.end()) return nullptr;
        std::unique_ptr<T> obj = std::move(it->second);
        objects_.erase(it);
        return obj;
    }
    void Clear() { objects_.clear(); }
    std::size_t Size() const { return objects_.size(); }
    // Iteration over (handle, object) pairs in handle order.
    auto begin() const { return objects_.begin(); }
    auto end() const { return objects_.end(); }

private:
    std::map<std::uint16_t, std::unique_ptr<T>> objects_;
    std::uint16_t next_ = 1;
};

}  // namespace platform::wm
