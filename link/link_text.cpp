// Port names, text blocks and the look shared by the link's dialogs.
#include <algorithm>

#include "link/link_internal.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "serialio/krvncom.h"

namespace line {

// Choices count up from kFirstPortChoice, so that value gives "COM1" and the next one "COM2". A
// choice outside the range gives an empty string, which callers test instead of a separate error.
std::string PortName(std::uint16_t portChoice) {
    if (portChoice < kFirstPortChoice || portChoice > kLastPortChoice) return {};
    return "COM" + std::to_string(portChoice - kFirstPortChoice + 1);
}

// Packs the texts one after another, each followed by a zero byte, and hands the block to the
// caller, who must free it. GHND memory starts zeroed, so the copy loop only steps over each
// terminator. {"AB", ""} takes 4 bytes. Returns 0 when allocation or locking fails.
platform::Hglobal MakeTextBlock(std::initializer_list<std::string_view> texts) {
    std::size_t size = 0;
    for (auto t : texts) size += t.size() + 1;
    platform::Hglobal block = platform::GlobalAlloc(platform::GHND, size);
    if (!block) return 0;
    platform::GlobalLockGuard lock(block);
    if (!lock) {
        platform::GlobalFree(block);
        return 0;
    }
    char* out = lock.get<char>();
    for (auto t : texts) {
        std::memcpy(out, t.data(), t.size());
        out += t.size() + 1;
    }
    return block;
}

bool SendCarriageReturn() {
    platform::Hglobal block = MakeTextBlock({"\r"});
    if (!block) return false;
    SENDCOM(Link(), 1, block);
    platform::GlobalFree(block);
    return true;
}

// Reverses MakeTextBlock. The result has count entries even if the block can't be locked or holds
// fewer texts, so callers may index it without a check.
std::vector<std::string> ReadTextBlock(platform::Hglobal block, std::size_t count) {
    std::vector<std::string> texts(count);
    platform::GlobalLockGuard lock(block);
    if (!lock) return texts;
    const char* p = lock.get<char>();
    const char* end = p + platform::GlobalSize(block);
    for (auto& text : texts) {
        const char* zero = std::find(p, end, '\0');
        text.assign(p, zero);
        p = zero == end ? end : zero + 1;
    }
    return texts;
}

platform::LResult LinkDialogColours(platform::WParam hdc) {
    platform::SetTextColor(hdc, platform::RGB(0, 0, 255));
    platform::SetBkColor(hdc, platform::RGB(192, 192, 192));
    return static_cast<platform::LResult>(platform::GetStockObject(platform::LTGRAY_BRUSH));
}

}  // namespace line
