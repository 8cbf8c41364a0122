// Movable global memory blocks, referred to by 16-bit handles.
//
// Blocks are zero-filled on allocation and on growth. A pointer from GlobalLock
// stays valid until the matching GlobalUnlock; the block may move in between
// unlocks (ReAlloc). Tests can make the next allocations fail (testing.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace platform {

inline constexpr std::uint16_t GMEM_MOVEABLE = 0x0002;
inline constexpr std::uint16_t GMEM_ZEROINIT = 0x0040;
inline constexpr std::uint16_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// Our own flag for GlobalReAlloc: the caller overwrites the grown part before anything
// reads it (a file read straight into it), so it is not cleared first.
inline constexpr std::uint16_t GMEM_UNCLEARED = 0x8000;

Hglobal GlobalAlloc(std::uint16_t flags, std::size_t bytes);   // 0 on failure
// Resizes a block (growth zero-filled, unless flags has GMEM_UNCLEARED). Returns the handle (unchanged here) or 0 on
// failure, in which case the old block is untouched. A locked block is never moved:
// growing it past its allocation fails until it is unlocked.
Hglobal GlobalReAlloc(Hglobal block, std::size_t bytes, std::uint16_t flags);
void* GlobalLock(Hglobal block);     // nullptr for an unknown handle or an injected failure
// Drops one lock. True while the block is still locked (other locks remain), false
// once it is unlocked or for an unknown handle.
bool GlobalUnlock(Hglobal block);
Hglobal GlobalFree(Hglobal block);   // 0 on success, the handle when it could not be freed
std::size_t GlobalSize(Hglobal block);
std::size_t GlobalBlockCount();      // blocks currently allocated (leak checks in tests)

// RAII lock: locks on construction, unlocks on destruction.
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(Hglobal block) : block_(block), ptr_(GlobalLock(block)) {}
    ~GlobalLockGuard() { if (ptr_) GlobalUnlock(block_); }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;
    template <class T = std::uint8_t> T* get() const { return static_cast<T*>(ptr_); }
    explicit operator bool() const { return ptr_ != nullptr; }
private:
    Hglobal block_;
    void* ptr_;
};

}  // namespace platform
