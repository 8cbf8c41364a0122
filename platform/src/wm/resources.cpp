// The registry of the program's resources by number or name (strings, menus,
// dialog templates, icons, cursors) and the icon handles loaded from it.
#include <QPainter>

#include <cctype>
#include <map>

#include "../internal.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "resource_store.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Holds what the program registers in maps, strings, menus, dialog templates and cursors by number
// and icons by a normalised name; registering a key again replaces its entry. The Find functions
// hand out pointers into these maps, or nullptr for an unknown key. LoadIcon turns a registered
// record into a QImage of its own behind a handle, and DrawIcon works from that image alone.
// ResetIconHandles therefore drops the loaded icons but leaves the registrations in place.
std::map<int, std::string> g_strings;
std::map<int, std::vector<MenuItemTemplate>> g_menus;
std::map<int, DialogTemplate> g_dialogs;
std::map<std::string, ImageResource> g_icons;
std::map<int, ImageResource> g_cursors;

struct IconRecord {
    QImage image;
};
HandleTable<IconRecord> g_iconHandles;

// Registration and lookup both go through this key, so "#7" and "7" name the same icon, as do
// "main" and "MAIN". One leading '#' is dropped, no more. The cast to unsigned char is needed
// because toupper is undefined for negative char values.
std::string IconKey(std::string name) {
    if (!name.empty() && name[0] == '#') name.erase(0, 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

// The pointer leads into the map: adding other menus leaves it valid, while registering the same
// id again changes what it points to.
const std::vector<MenuItemTemplate>* FindMenuTemplate(int id) {
    auto it = g_menus.find(id);
    return it == g_menus.end() ? nullptr : &it->second;
}

const ImageResource* FindCursorResource(int id) {
    auto it = g_cursors.find(id);
    return it == g_cursors.end() ? nullptr : &it->second;
}

const ImageResource* FindIconResource(const std::string& name) {
    auto it = g_icons.find(IconKey(name));
    return it == g_icons.end() ? nullptr : &it->second;
}

QImage ImageFromResource(const ImageResource& r) {
    // The limits come before the size check, so the product of the sides stays at or below 1024 *
    // 1024.
    if (r.width <= 0 || r.height <= 0 || r.width > 1024 || r.height > 1024) return QImage();
    // Too few pixels would make the loop read past the end of the vector; surplus ones are
    // ignored.
    if (r.argb.size() < static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height)) return QImage();
    QImage image(r.width, r.height, QImage::Format_ARGB32);
    for (int y = 0; y < r.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < r.width; ++x) row[x] = r.argb[static_cast<std::size_t>(y) * r.width + x];
    }
    return image;
}

const QImage* IconImage(Hicon icon) {
    const IconRecord* r = g_iconHandles.Find(icon);
    return r ? &r->image : nullptr;
}

void ResetIconHandles() { g_iconHandles.Clear(); }

}  // namespace platform::wm

namespace platform {

using namespace wm;

void RegisterString(int id, std::string text) { g_strings[id] = std::move(text); }

int LoadString(Hinstance, int id, std::string& out, std::size_t maxChars) {
    out.clear();
    auto it = g_strings.find(id);
    // Zero room must be caught here, as maxChars - 1 would wrap round to a huge length. With room
    // for 5, "Cancel" comes out as "Canc" and the result is 4.
    if (it == g_strings.end() || maxChars == 0) return 0;
    // maxChars is the room of the program's buffer, the terminating zero included.
    out = it->second.substr(0, maxChars - 1);
    return static_cast<int>(out.size());
}

void RegisterMenu(int id, std::vector<MenuItemTemplate> bar) { g_menus[id] = std::move(bar); }

void RegisterDialogTemplate(int id, DialogTemplate t) { g_dialogs[id] = std::move(t); }

const DialogTemplate* FindDialogTemplate(int id) {
    auto it = g_dialogs.find(id);
    return it == g_dialogs.end() ? nullptr : &it->second;
}

void RegisterIcon(const std::string& name, ImageResource image) { g_icons[IconKey(name)] = std::move(image); }

void RegisterCursor(int id, ImageResource image) { g_cursors[id] = std::move(image); }

Hicon LoadIcon(Hinstance, const std::string& name) {
    const ImageResource* r = FindIconResource(name);
    if (!r) return 0;
    QImage image = ImageFromResource(*r);
    if (image.isNull()) return 0;
    return g_iconHandles.Add(std::make_unique<IconRecord>(IconRecord{std::move(image)}));
}

bool DestroyIcon(Hicon icon) { return g_iconHandles.Take(icon) != nullptr; }

bool DrawIcon(Hdc hdc, int x, int y, Hicon icon) {
    const QImage* image = IconImage(icon);
    if (!image || !hdc) return false;
    const int w = image->width();
    const int h = image->height();
    // Through a memory bitmap: take what is there, lay the icon over it (it may be
    // partly transparent), put the result back.
    const Hdc mem = CreateCompatibleDC(hdc);
    const Hbitmap bitmap = CreateCompatibleBitmap(hdc, w, h);
    bool ok = false;
    if (mem && bitmap) {
        const Hgdiobj old = SelectObject(mem, bitmap);
        BitBlt(mem, 0, 0, w, h, hdc, x, y, SRCCOPY);
        // The painter ends with this block, before the bitmap is copied back.
        if (QImage* pixels = detail::BitmapImage(bitmap)) {
            QPainter p(pixels);
            p.drawImage(0, 0, *image);
        }
        ok = BitBlt(hdc, x, y, w, h, mem, 0, 0, SRCCOPY);
        // The bitmap must be out of the memory context before either is deleted.
        SelectObject(mem, old);
    }
    if (mem) DeleteDC(mem);
    if (bitmap) DeleteObject(bitmap);
    return ok;
}

}  // namespace platform
