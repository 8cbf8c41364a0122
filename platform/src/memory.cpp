// Movable global memory blocks: the handle table, zero fill, lock counts, the
// storage of a large block kept for the next one within a message, and the seams
// for tests (injected failures, the largest requests).
#include "platform/memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "idle.h"
#include "request_record.h"
#include "platform/testing.h"

namespace platform {

namespace {

// Sizes come from file headers and from the line; a request beyond this is a damaged
// or hostile size, not a real block, and fails like an exhausted heap would.
constexpr std::size_t kLargestBlock = std::size_t{1} << 30;

struct FreeDeleter {
    void operator()(std::byte* p) const { std::free(p); }
};

struct Block {
    std::unique_ptr<std::byte, FreeDeleter> data;
    std::size_t size = 0;       // what the owner asked for
    std::size_t capacity = 0;   // what is allocated (at least 1, so a lock never gives nullptr)
    int locks = 0;
};

// A slide change frees the old slide's pixel block just before it asks for the new
// one's: the storage of the last large block freed is kept for a block of about its
// size until the event loop is idle, so that the new slide reuses it instead of new
// pages from the system (and nothing is held between messages).
constexpr std::size_t kSpareFrom = std::size_t{256} << 10;

struct Spare {
    std::unique_ptr<std::byte, FreeDeleter> data;
    std::size_t capacity = 0;
};

struct Heap {
    std::vector<std::unique_ptr<Block>> slots = std::vector<std::unique_ptr<Block>>(1);   // slot 0: no handle
    std::size_t live = 0;
    std::uint16_t cursor = 0;   // handles are handed out round-robin so a stale handle rarely names a new block
    int failAllocations = 0;
    int failLocks = 0;
    Spare spare;
    testing::LargestRequests largest;
};

Heap& heap() {
    static Heap h;
    return h;
}

bool TakeInjectedFailure(int& counter) {
    if (counter <= 0) return false;
    --counter;
    return true;
}

Block* Find(Hglobal handle) {
    auto& h = heap();
    if (handle == 0 || handle >= h.slots.size()) return nullptr;
    return h.slots[handle].get();
}

Hglobal FreeHandle() {
    auto& h = heap();
    if (h.slots.size() < 0x10000) {
        // Grow the table before reusing old handles.
        h.slots.emplace_back();
        return static_cast<Hglobal>(h.slots.size() - 1);
    }
    for (std::size_t tries = 0; tries < 0xFFFF; ++tries) {
        h.cursor = static_cast<std::uint16_t>(h.cursor == 0xFFFF ? 1 : h.cursor + 1);
        if (!h.slots[h.cursor]) return h.cursor;
    }
    return 0;
}

void DropSpare() { heap().spare = Spare{}; }

void KeepAsSpare(std::unique_ptr<std::byte, FreeDeleter> data, std::size_t capacity) {
    if (capacity < kSpareFrom) return;
    Spare& spare = heap().spare;
    const bool waiting = spare.data != nullptr;
    spare.data = std::move(data);
    spare.capacity = capacity;
    if (!waiting) detail::RunWhenIdle(DropSpare);
}

// The spare storage when it holds bytes and wastes at most half of itself on them.
std::unique_ptr<std::byte, FreeDeleter> TakeSpare(std::size_t bytes, std::size_t& capacity) {
    Spare& spare = heap().spare;
    if (!spare.data || spare.capacity < bytes || spare.capacity / 2 > bytes) return nullptr;
    capacity = spare.capacity;
    spare.capacity = 0;
    return std::move(spare.data);
}

}  // namespace

Hglobal GlobalAlloc(std::uint16_t /*flags: blocks are always movable and zero-filled*/, std::size_t bytes) {
    auto& h = heap();
    detail::NoteGlobalBlockRequest(bytes);
    if (TakeInjectedFailure(h.failAllocations) || bytes > kLargestBlock) return 0;
    std::size_t capacity = bytes == 0 ? 1 : bytes;
    std::unique_ptr<std::byte, FreeDeleter> data = TakeSpare(bytes, capacity);
    if (data) std::memset(data.get(), 0, bytes);
    else data.reset(static_cast<std::byte*>(std::calloc(capacity, 1)));
    if (!data) return 0;
    const Hglobal handle = FreeHandle();
    if (handle == 0) return 0;
    auto block = std::make_unique<Block>();
    block->data = std::move(data);
    block->size = bytes;
    block->capacity = capacity;
    h.slots[handle] = std::move(block);
    ++h.live;
    return handle;
}

Hglobal GlobalReAlloc(Hglobal handle, std::size_t bytes, std::uint16_t flags) {
    auto& h = heap();
    Block* block = Find(handle);
    if (block) detail::NoteGlobalBlockRequest(bytes);
    if (!block || TakeInjectedFailure(h.failAllocations) || bytes > kLargestBlock) return 0;
    // Growth reads as zeros unless the caller overwrites it at once.
    const bool clear = (flags & GMEM_UNCLEARED) == 0;
    if (bytes <= block->capacity) {
        // Shrinking or growing within what is allocated never moves the block.
        if (bytes > block->size && clear) std::memset(block->data.get() + block->size, 0, bytes - block->size);
        block->size = bytes;
        return handle;
    }
    // A locked block must stay where its pointer points.
    if (block->locks > 0) return 0;
    std::size_t capacity = bytes;
    if (auto spare = TakeSpare(bytes, capacity)) {
        std::memcpy(spare.get(), block->data.get(), block->size);
        block->data = std::move(spare);
    } else {
        auto* raw = static_cast<std::byte*>(std::realloc(block->data.get(), bytes));
        if (!raw) return 0;
        (void)block->data.release();
        block->data.reset(raw);
    }
    if (clear) std::memset(block->data.get() + block->size, 0, bytes - block->size);
    block->size = bytes;
    block->capacity = capacity;
    return handle;
}

void* GlobalLock(Hglobal handle) {
    Block* block = Find(handle);
    if (!block || TakeInjectedFailure(heap().failLocks)) return nullptr;
    ++block->locks;
    return block->data.get();
}

bool GlobalUnlock(Hglobal handle) {
    Block* block = Find(handle);
    if (!block || block->locks == 0) return false;
    --block->locks;
    return block->locks > 0;
}

Hglobal GlobalFree(Hglobal handle) {
    auto& h = heap();
    Block* block = Find(handle);
    if (!block) return handle;
    KeepAsSpare(std::move(block->data), block->capacity);
    h.slots[handle].reset();
    --h.live;
    return 0;
}

std::size_t GlobalSize(Hglobal handle) {
    const Block* block = Find(handle);
    return block ? block->size : 0;
}

std::size_t GlobalBlockCount() { return heap().live; }

namespace detail {
void NoteGlobalBlockRequest(std::size_t bytes) {
    auto& largest = heap().largest;
    largest.globalBlock = std::max(largest.globalBlock, bytes);
}
void NoteBitmapRequest(std::size_t bytes) {
    auto& largest = heap().largest;
    largest.bitmapBytes = std::max(largest.bitmapBytes, bytes);
}
}  // namespace detail

namespace testing {

void FailNextAllocations(int n) { heap().failAllocations = n; }
void FailNextLocks(int n) { heap().failLocks = n; }
void ResetLargestRequests() { heap().largest = {}; }
LargestRequests LargestRequestsSinceReset() { return heap().largest; }

}  // namespace testing

}  // namespace platform
