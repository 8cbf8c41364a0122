// Adding, finding and dropping entries of a user-defined toolbox list.
#include "toolbox/toolbox_list.h"

#include <algorithm>
#include <vector>

#include "app/errors.h"
#include "platform/memory.h"

namespace toolbox {
namespace {

// Edits a word-counted list in a movable global block, where handle 0 stands for the empty list.
// An edit reads the entry count through HeldEntries under a lock and changes the caller's handle
// only once the new block is ready. Adding grows the block in place, while removing builds a
// second block and then frees the first.
constexpr app::ErrorCode kNoMemoryForList = 25;
constexpr app::ErrorCode kCannotAccessList = 26;
constexpr std::size_t kWord = sizeof(std::uint16_t);

// The entries a locked block really holds: word 0, cut to the block's size.
std::size_t HeldEntries(platform::Hglobal list, const std::uint16_t* words) {
    // The count word takes one word of the room: a block of 6 bytes has room for 3 words, so a
    // stored count of 9 is read as 2 entries.
    const std::size_t room = platform::GlobalSize(list) / kWord;
    return room == 0 ? 0 : std::min<std::size_t>(words[0], room - 1);
}

std::optional<std::uint16_t> StartList(platform::Hglobal& list, std::uint16_t id) {
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, 2 * kWord);
    if (!block) {
        app::ReportError(kNoMemoryForList);
        return std::nullopt;
    }
    {
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            platform::GlobalFree(block);
            app::ReportError(kCannotAccessList);
            return std::nullopt;
        }
        auto* words = lock.get<std::uint16_t>();
        words[0] = 1;
        words[1] = id;
    }
    // The caller's handle is set last, so it stays 0 on either failure above.
    list = block;
    return 1;
}

}  // namespace

bool ListContains(platform::Hglobal list, std::uint16_t id) {
    if (!list) return false;
    platform::GlobalLockGuard lock(list);
    if (!lock) return false;
    const auto* words = lock.get<std::uint16_t>();
    const std::size_t n = HeldEntries(list, words);
    return std::find(words + 1, words + 1 + n, id) != words + 1 + n;
}

// Appends without looking for id first, so a caller that wants no duplicates asks ListContains
// beforehand.
std::optional<std::uint16_t> ListAdd(platform::Hglobal& list, std::uint16_t id) {
    if (!list) return StartList(list, id);
    std::size_t n = 0;
    {
        platform::GlobalLockGuard lock(list);
        if (!lock) return std::nullopt;
        n = HeldEntries(list, lock.get<std::uint16_t>());
    }
    // Word 0 is 16 bits wide, so a count of 65536 would wrap to 0.
    if (n >= 0xFFFF) return std::nullopt;
    // Runs with the lock released, because the block may move. The n + 2 words are the count, the
    // old entries and the new one: 3 entries grow to 5 words, 10 bytes.
    if (!platform::GlobalReAlloc(list, (n + 2) * kWord, platform::GHND)) return std::nullopt;
    platform::GlobalLockGuard lock(list);
    if (!lock) return std::nullopt;
    auto* words = lock.get<std::uint16_t>();
    words[n + 1] = id;
    words[0] = static_cast<std::uint16_t>(n + 1);
    return words[0];
}

std::optional<std::uint16_t> ListRemove(platform::Hglobal& list, std::uint16_t id) {
    if (!list) return std::nullopt;
    std::vector<std::uint16_t> kept;
    {
        platform::GlobalLockGuard lock(list);
        if (!lock) return std::nullopt;
        const auto* words = lock.get<std::uint16_t>();
        const std::size_t n = HeldEntries(list, words);
        if (n > 1)
            std::copy_if(words + 1, words + 1 + n, std::back_inserter(kept), [id](std::uint16_t e) { return e != id; });
    }
    if (kept.empty()) {
        platform::GlobalFree(list);
        list = 0;
        // Zero means the list is gone, unlike the empty result, which means nothing was changed.
        return 0;
    }
    // The count is what was kept, so a list that held the id twice stays whole.
    const platform::Hglobal block = platform::GlobalAlloc(platform::GHND, (kept.size() + 1) * kWord);
    if (!block) return std::nullopt;
    {
        platform::GlobalLockGuard lock(block);
        if (!lock) {
            platform::GlobalFree(block);
            return std::nullopt;
        }
        auto* words = lock.get<std::uint16_t>();
        words[0] = static_cast<std::uint16_t>(kept.size());
        std::copy(kept.begin(), kept.end(), words + 1);
    }
    // The old block goes only now that its replacement is filled, so a failed allocation or lock
    // leaves the caller's list intact. Dropping 10 from {3, 10, 12, 10} ends as {1, 12}.
    platform::GlobalFree(list);
    list = block;
    return static_cast<std::uint16_t>(kept.size());
}

}  // namespace toolbox
