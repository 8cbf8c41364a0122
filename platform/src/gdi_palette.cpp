// Logical palettes and the emulated 256-entry system palette: realisation maps a
// palette's entries into the free systemSlots 10-245 (the 20 static colours stay put),
// and palette-index colours resolve through the palette of the surface.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "gdi_state.h"
#include "internal.h"
#include "platform/window.h"

namespace platform {

namespace gdi {

namespace {

constexpr int kFirstFree = 10;
constexpr int kLastFree = 245;

const std::array<PaletteEntry, kStaticColours> kStatics = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

struct SystemPalette {
    std::array<PaletteEntry, kSystemPaletteSize> entries{};
    std::array<bool, kSystemPaletteSize> used{};   // a slot holds a static or a realised colour
    int broadcastDepth = 0;
};

SystemPalette MakeSystemPalette() {
    SystemPalette p;
    for (int i = 0; i < kStaticColours; ++i) {
        p.entries[static_cast<std::size_t>(StaticSlot(i))] = kStatics[static_cast<std::size_t>(i)];
        p.used[static_cast<std::size_t>(StaticSlot(i))] = true;
    }
    return p;
}

SystemPalette& systemPalette() {
    static SystemPalette p = MakeSystemPalette();
    return p;
}

bool SameColour(const PaletteEntry& a, const PaletteEntry& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

int ExplicitSlot(const PaletteEntry& e) { return (e.red | (e.green << 8)) & 0xFF; }

int NearestSlot(const PaletteEntry& e) {
    const auto& sys = systemPalette();
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < kSystemPaletteSize; ++i) {
        if (!sys.used[static_cast<std::size_t>(i)]) continue;
        const auto& s = sys.entries[static_cast<std::size_t>(i)];
        const int dr = s.red - e.red, dg = s.green - e.green, db = s.blue - e.blue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// The lowest used slot of each colour in the system palette, kept up to date by a
// realisation as it takes slots: an exact match costs one look-up, not a pass over
// every slot.
class ExactSlots {
public:
    explicit ExactSlots(const SystemPalette& sys) {
        keys_.fill(kEmpty);
        for (int i = 0; i < kSystemPaletteSize; ++i) {
            if (sys.used[static_cast<std::size_t>(i)]) add(sys.entries[static_cast<std::size_t>(i)], i);
        }
    }
    // The lowest used slot of the entry's colour, or -1.
    int find(const PaletteEntry& e) const {
        const std::size_t at = probe(Key(e));
        return keys_[at] == kEmpty ? -1 : slots_[at];
    }
    void add(const PaletteEntry& e, int slot) {
        const std::uint32_t key = Key(e);
        const std::size_t at = probe(key);
        if (keys_[at] == kEmpty || slot < slots_[at]) slots_[at] = static_cast<std::int16_t>(slot);
        keys_[at] = key;
    }

private:
    // Four places a slot: the table never fills and probes stay short.
    static constexpr int kPlaceBits = 10;
    static constexpr std::size_t kPlaces = std::size_t{1} << kPlaceBits;
    static_assert(kPlaces >= 4 * kSystemPaletteSize);
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
    static std::uint32_t Key(const PaletteEntry& e) {
        return static_cast<std::uint32_t>(e.red) | (static_cast<std::uint32_t>(e.green) << 8) |
               (static_cast<std::uint32_t>(e.blue) << 16);
    }
    std::size_t probe(std::uint32_t key) const {
        std::size_t at = (key * 2654435761u) >> (32 - kPlaceBits);
        while (keys_[at] != kEmpty && keys_[at] != key) at = (at + 1) % kPlaces;
        return at;
    }
    std::array<std::uint32_t, kPlaces> keys_;
    std::array<std::int16_t, kPlaces> slots_{};
};

// Maps the palette into the system palette and returns how many systemSlots changed colour.
// In the foreground the palette owns every free slot; in the background it may only
// take systemSlots no one has used yet and otherwise gets the nearest colour.
int Realise(Palette& palette, bool foreground) {
    auto& sys = systemPalette();
    const auto before = sys.entries;
    if (foreground) {
        for (int i = kFirstFree; i <= kLastFree; ++i) sys.used[static_cast<std::size_t>(i)] = false;
    }
    ExactSlots exact(sys);
    int nextFree = kFirstFree;
    auto takeFreeSlot = [&]() -> int {
        while (nextFree <= kLastFree && sys.used[static_cast<std::size_t>(nextFree)]) ++nextFree;
        return nextFree <= kLastFree ? nextFree++ : -1;
    };

    palette.systemSlots.assign(palette.entries.size(), 0);
    for (std::size_t i = 0; i < palette.entries.size(); ++i) {
        const auto& e = palette.entries[i];
        if (e.flags & PC_EXPLICIT) {
            palette.systemSlots[i] = static_cast<std::uint8_t>(ExplicitSlot(e));
            continue;
        }
        // Equal colours share a slot unless the entry asks for one of its own.
        int slot = (e.flags & (PC_NOCOLLAPSE | PC_RESERVED)) ? -1 : exact.find(e);
        if (slot < 0) {
            slot = takeFreeSlot();
            if (slot >= 0) {
                sys.entries[static_cast<std::size_t>(slot)] = PaletteEntry{e.red, e.green, e.blue, 0};
                sys.used[static_cast<std::size_t>(slot)] = true;
                exact.add(e, slot);
            } else {
                slot = NearestSlot(e);
            }
        }
        palette.systemSlots[i] = static_cast<std::uint8_t>(slot);
    }

    int changed = 0;
    for (int i = 0; i < kSystemPaletteSize; ++i) {
        if (!SameColour(before[static_cast<std::size_t>(i)], sys.entries[static_cast<std::size_t>(i)])) ++changed;
    }
    return changed;
}

// A surface's window counts as the foreground when it is the active window or lies
// inside it; with no active window at all (headless runs) every window does.
bool InForeground(Hwnd hwnd) {
    const Hwnd active = detail::ForegroundWindow();
    if (active == 0 || hwnd == 0) return true;
    Hwnd w = hwnd;
    for (int depth = 0; w != 0 && depth < 64; ++depth, w = GetParent(w)) {
        if (w == active) return true;
    }
    return false;
}

}  // namespace

const std::array<PaletteEntry, kStaticColours>& StaticColours() { return kStatics; }

int StaticSlot(int staticIndex) { return staticIndex < 10 ? staticIndex : kSystemPaletteSize - kStaticColours + staticIndex; }

PaletteEntry SystemEntry(int slot) {
    if (slot < 0 || slot >= kSystemPaletteSize) return {};
    return systemPalette().entries[static_cast<std::size_t>(slot)];
}

void ResetSystemPalette() { systemPalette() = MakeSystemPalette(); }

QColor ToQColor(ColorRef color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

ColorRef FromQColor(QColor color) {
    return RGB(static_cast<std::uint8_t>(color.red()), static_cast<std::uint8_t>(color.green()),
               static_cast<std::uint8_t>(color.blue()));
}

QColor Resolve(const Surface& s, ColorRef color) {
    if ((color >> 24) != 0x01) return ToQColor(color & 0x00FFFFFF);   // RGB and palette-relative RGB draw as given
    const Palette* palette = Find<Palette>(s.palette);
    if (!palette) palette = Find<Palette>(Stock(DEFAULT_PALETTE));
    if (!palette || palette->entries.empty()) return Qt::black;
    std::size_t index = color & 0xFFFF;
    if (index >= palette->entries.size()) index = 0;   // an index past the palette names its first entry
    const auto& e = palette->entries[index];
    PaletteEntry shown = e;
    if (e.flags & PC_EXPLICIT) {
        shown = SystemEntry(ExplicitSlot(e));
    } else if (index < palette->systemSlots.size()) {
        // What the display shows for a realised entry is its system slot, as it is now.
        shown = SystemEntry(palette->systemSlots[index]);
    }
    return QColor(shown.red, shown.green, shown.blue);
}

}  // namespace gdi

using namespace gdi;

Hpalette CreatePalette(std::uint16_t version, std::span<const PaletteEntry> entries) {
    if (version != 0x300 || entries.empty() || entries.size() > 4096) return 0;
    Palette p;
    p.entries.assign(entries.begin(), entries.end());
    return AddObject(Object{std::move(p)});
}

int GetPaletteEntries(Hpalette handle, int start, int count, PaletteEntry* out) {
    const Palette* p = Find<Palette>(handle);
    if (!p) return 0;
    const int size = static_cast<int>(p->entries.size());
    if (!out) return size;
    if (start < 0 || count <= 0 || start >= size) return 0;
    const int n = std::min(count, size - start);
    std::copy_n(p->entries.begin() + start, n, out);
    return n;
}

int GetPaletteSize(Hpalette handle) {
    const Palette* p = Find<Palette>(handle);
    return p ? static_cast<int>(p->entries.size()) : 0;
}

Hpalette SelectPalette(Hdc hdc, Hpalette palette, bool forceBackground) {
    Surface* s = FindSurface(hdc);
    if (!s || !Find<Palette>(palette)) return 0;
    const Hpalette previous = s->palette;
    Retain(palette);
    s->palette = palette;
    s->paletteBackground = forceBackground;
    Release(previous);
    return previous;
}

int RealizePalette(Hdc hdc) {
    Surface* s = FindSurface(hdc);
    if (!s) return 0;
    Palette* p = Find<Palette>(s->palette);
    if (!p) return 0;
    const bool foreground = !s->paletteBackground && InForeground(s->hwnd);
    const int changed = Realise(*p, foreground);
    if (changed > 0) {
        // Each window answers the broadcast by realising its own palette, possibly
        // changing the system palette again; the depth bounds such a round.
        auto& sys = systemPalette();
        if (sys.broadcastDepth < 4) {
            ++sys.broadcastDepth;
            detail::BroadcastPaletteChanged(s->hwnd);
            --sys.broadcastDepth;
        }
    }
    return changed;
}

PaletteEntry GetSystemPaletteEntry(int index) { return SystemEntry(index); }

}  // namespace platform
