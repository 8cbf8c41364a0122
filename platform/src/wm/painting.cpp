// The painting model: invalid regions, WM_PAINT and WM_ERASEBKGND, the surfaces
// of windows (BeginPaint / GetDC), scrolling of the client area, and the window
// manager's half of the contract with the drawing layer.
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "../internal.h"
#include "platform/gdi.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

// The pixels behind the screen's surface. Nothing drawn there is shown, and the
// program asks the screen's surface for its capabilities at every start, so the
// image is not filled: its pages come zeroed from the system when something first
// touches them, where filling a 1280 x 1024 screen would touch 5 MB before the
// main window shows.
QImage& ScreenImage() {
    static QImage image;
    const QSize size(std::max(1, GetSystemMetrics(SM_CXSCREEN)), std::max(1, GetSystemMetrics(SM_CYSCREEN)));
    if (image.size() != size) {
        const qsizetype stride = qsizetype{size.width()} * 4;
        void* bits = std::calloc(static_cast<std::size_t>(stride) * static_cast<std::size_t>(size.height()), 1);
        image = bits ? QImage(static_cast<uchar*>(bits), size.width(), size.height(), stride, QImage::Format_RGB32,
                              [](void* pixels) { std::free(pixels); }, bits)
                     : QImage();
    }
    return image;
}

std::vector<Hdc> g_screenSurfaces;

QRect ClientArea(const Window& w) {
    return w.backing ? QRect(QPoint(0, 0), w.backing->size()) : QRect();
}

void ScheduleRepaint(Window& w, const QRegion& region) {
    if (w.client) w.client->update(region);
    else if (w.control) w.control->Invalidate();
}

}  // namespace

// The pixels under a client area's backing image. The store may be larger than the
// image: a client area that shrinks and grows back (a slide change hides both scroll
// bars and shows them again) keeps its pages, rather than taking a full-size image
// from the system, filling it and copying the old one over at every step.
struct BackingStore {
    QSize capacity;
    qsizetype stride = 0;
    std::unique_ptr<uchar[]> bytes;
};

namespace {

constexpr QRgb kBackingWhite = 0xFFFFFFFF;

std::shared_ptr<BackingStore> NewBackingStore(QSize capacity) {
    auto store = std::make_shared<BackingStore>();
    store->capacity = capacity;
    store->stride = qsizetype{capacity.width()} * 4;
    store->bytes.reset(new uchar[static_cast<std::size_t>(store->stride) * static_cast<std::size_t>(capacity.height())]);
    return store;
}

// An image of size over the store; every image made over it keeps the store alive.
QImage ImageOver(const std::shared_ptr<BackingStore>& store, QSize size) {
    auto* keep = new std::shared_ptr<BackingStore>(store);
    return QImage(store->bytes.get(), size.width(), size.height(), store->stride, QImage::Format_RGB32,
                  [](void* held) { delete static_cast<std::shared_ptr<BackingStore>*>(held); }, keep);
}

// Whether the backing can take size without new pages: the store holds it, is not
// much larger than it (a window made small gives its pages back), and no other image
// shares the pixels.
bool StoreTakes(const Window& w, QSize size) {
    const BackingStore* store = w.backingStore.get();
    if (!store || w.backingStore.use_count() != 2 || !w.backing->isDetached() ||
        w.backing->constBits() != store->bytes.get())
        return false;
    const qint64 area = qint64{size.width()} * size.height();
    const qint64 capacity = qint64{store->capacity.width()} * store->capacity.height();
    return size.width() <= store->capacity.width() && size.height() <= store->capacity.height() && 2 * area >= capacity;
}

void FillWhite(QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + r.left(), r.width(), kBackingWhite);
}

}  // namespace

void ResizeBacking(Window& w, QSize size) {
    size = size.expandedTo(QSize(1, 1));
    if (!w.backing) {
        w.backingStore = NewBackingStore(size);
        w.backing = std::make_unique<QImage>(ImageOver(w.backingStore, size));
        w.backing->fill(Qt::white);
        w.invalid = QRegion(QRect(QPoint(0, 0), size));
        w.erasePending = true;
        return;
    }
    const QSize old = w.backing->size();
    if (old == size) return;
    if (!w.unpaintedResize) w.unpaintedResize = Window::UnpaintedResize{old, w.invalid, w.erasePending};
    // Keep what was shown, on white where the area grew; the program repaints the
    // whole client area.
    if (StoreTakes(w, size)) {
        // The same QImage object: open surfaces keep pointing at it.
        *w.backing = ImageOver(w.backingStore, size);
        if (size.width() > old.width())
            FillWhite(*w.backing, QRect(old.width(), 0, size.width() - old.width(), std::min(old.height(), size.height())));
        if (size.height() > old.height())
            FillWhite(*w.backing, QRect(0, old.height(), size.width(), size.height() - old.height()));
    } else {
        auto store = NewBackingStore(size);
        QImage resized = ImageOver(store, size);
        resized.fill(Qt::white);
        {
            QPainter p(&resized);
            p.drawImage(0, 0, *w.backing);
        }
        *w.backing = resized;
        w.backingStore = std::move(store);
    }
    const QRect area(QPoint(0, 0), size);
    Window::UnpaintedResize& since = *w.unpaintedResize;
    const QRegion gained = QRegion(area) - QRegion(QRect(QPoint(0, 0), old));
    since.invalid = since.invalid.intersected(area) + gained;
    since.erase = since.erase || !gained.isEmpty();
    if (size == since.from) {
        // Back at the size of its last paint (scroll bars hidden and shown again while
        // a slide changes): what was painted at that size still stands; only what was
        // invalid then, and what the area regained on white, is painted.
        w.invalid = since.invalid;
        w.erasePending = since.erase && !w.invalid.isEmpty();
        w.unpaintedResize.reset();
    } else {
        w.invalid = QRegion(area);
        w.erasePending = true;
    }
    ScheduleRepaint(w, QRegion(area));
}

void CloseSurfacesOf(Window& w) {
    const std::vector<Hdc> open = std::move(w.surfaces);
    w.surfaces.clear();
    for (Hdc dc : open) detail::DestroyImageSurface(dc);
}

namespace {
int g_busyWaits = 0;
std::vector<Hwnd> g_paintsAfterWait;
}  // namespace

void BeginBusyWait() { ++g_busyWaits; }
bool InBusyWait() { return g_busyWaits > 0; }

void EndBusyWait() {
    if (--g_busyWaits > 0) return;
    // What became invalid meanwhile is painted by the next turn of a message loop.
    const std::vector<Hwnd> waiting = std::move(g_paintsAfterWait);
    g_paintsAfterWait.clear();
    for (Hwnd h : waiting)
        if (Window* w = FindWindow(h); w && w->client && !w->invalid.isEmpty()) w->client->update();
}

void PaintRequested(Window& w) {
    const Hwnd hwnd = w.hwnd;
    // During a busy wait the program handles no messages, WM_PAINT included: the
    // screen shows what was drawn, and the paint waits for the loop.
    if (g_busyWaits > 0 && !w.invalid.isEmpty()) {
        if (std::find(g_paintsAfterWait.begin(), g_paintsAfterWait.end(), hwnd) == g_paintsAfterWait.end())
            g_paintsAfterWait.push_back(hwnd);
        return;
    }
    if (!w.invalid.isEmpty()) {
        const unsigned generation = w.paintGeneration;
        SendMessage(hwnd, WM_PAINT, 0, 0);
        // A paint handler that neither began painting nor validated would be asked
        // again and again; its region counts as painted.
        Window* again = FindWindow(hwnd);
        if (again && again->paintGeneration == generation) {
            again->invalid = QRegion();
            again->erasePending = false;
            again->unpaintedResize.reset();
        }
    }
    if (Window* again = FindWindow(hwnd); again && IsDialog(*again)) DrawGroupBoxes(*again);
}

Hdc ScratchSurface() {
    static QImage scratch(8, 8, QImage::Format_RGB32);
    return detail::CreateImageSurface(&scratch, 0, QRegion(scratch.rect()));
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

bool InvalidateRect(Hwnd hwnd, const Rect* r, bool erase) {
    if (hwnd == 0) {
        for (Hwnd h : TopLevelWindows()) InvalidateRect(h, r, erase);
        return true;
    }
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    if (!w->backing) {
        if (w->control) w->control->Invalidate();
        return true;
    }
    const QRect area = ClientArea(*w);
    const QRegion region = r ? QRegion(ToQRect(*r).intersected(area)) : QRegion(area);
    if (region.isEmpty()) return true;
    w->invalid += region;
    if (erase) w->erasePending = true;
    if (w->unpaintedResize) {
        w->unpaintedResize->invalid += region;
        if (erase) w->unpaintedResize->erase = true;
    }
    ScheduleRepaint(*w, region);
    return true;
}

bool ValidateRect(Hwnd hwnd, const Rect* r) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    if (r) w->invalid -= QRegion(ToQRect(*r));
    else w->invalid = QRegion();
    w->unpaintedResize.reset();
    if (w->invalid.isEmpty()) w->erasePending = false;
    ++w->paintGeneration;
    return true;
}

bool UpdateWindow(Hwnd hwnd) {
    ApplyPendingLayouts();
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    if (!w->invalid.isEmpty()) PaintRequested(*w);
    w = FindWindow(hwnd);
    if (!w) return true;
    // Show the result now, not at the next turn of the event loop.
    if (w->client && w->client->isVisible()) {
        if (w->client->InPaint()) w->client->update();
        else w->client->repaint();
    } else if (w->control) {
        w->control->Invalidate();
    }
    return true;
}

bool ScrollWindow(Hwnd hwnd, int dx, int dy, const Rect* scroll, const Rect* clip) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->backing) return false;
    const QRect area = ClientArea(*w);
    const QRect source = scroll ? ToQRect(*scroll).intersected(area) : area;
    const QRect clipArea = clip ? ToQRect(*clip).intersected(area) : source;
    if (source.isEmpty() || (dx == 0 && dy == 0)) return true;

    // The pixels move: what was painted before a size change no longer stands as it was.
    w->unpaintedResize.reset();
    const QImage moved = w->backing->copy(source);
    {
        QPainter p(w->backing.get());
        p.setClipRect(clipArea);
        p.drawImage(source.topLeft() + QPoint(dx, dy), moved);
    }
    // What was waiting to be painted moves with the pixels; the uncovered strip joins it.
    const QRegion inside = w->invalid.intersected(source);
    w->invalid = (w->invalid - QRegion(source)) + inside.translated(dx, dy).intersected(clipArea);
    const QRegion uncovered = QRegion(source.intersected(clipArea)) - QRegion(source.translated(dx, dy));
    w->invalid += uncovered;
    if (!uncovered.isEmpty()) w->erasePending = true;
    ScheduleRepaint(*w, QRegion(clipArea));
    return true;
}

Hdc BeginPaint(Hwnd hwnd, PaintStruct& ps) {
    ps = PaintStruct{};
    Window* w = FindWindow(hwnd);
    if (!w || !w->backing) return 0;
    const QRegion region = w->invalid.intersected(ClientArea(*w));
    const bool erase = w->erasePending;
    w->invalid = QRegion();
    w->erasePending = false;
    w->unpaintedResize.reset();
    ++w->paintGeneration;
    // An empty clip means "no clip" to the drawing layer; nothing invalid must mean
    // nothing drawable, so an empty region becomes one outside the image.
    const QRegion clip = region.isEmpty() ? QRegion(QRect(-2, -2, 1, 1)) : region;
    const Hdc dc = detail::CreateImageSurface(w->backing.get(), hwnd, clip);
    if (!dc) return 0;
    w->surfaces.push_back(dc);
    ps.hdc = dc;
    ps.rcPaint = FromQRect(region.boundingRect());
    ps.erase = false;
    if (erase) ps.erase = SendMessage(hwnd, WM_ERASEBKGND, dc, 0) == 0;
    return dc;
}

bool EndPaint(Hwnd hwnd, const PaintStruct& ps) {
    // A surface of a window destroyed meanwhile was closed with the window.
    Window* w = FindWindow(hwnd);
    if (!ps.hdc || !w) return false;
    auto it = std::find(w->surfaces.begin(), w->surfaces.end(), ps.hdc);
    if (it == w->surfaces.end()) return false;
    w->surfaces.erase(it);
    detail::DestroyImageSurface(ps.hdc);
    return true;
}

Hdc GetDC(Hwnd hwnd) {
    if (hwnd == 0) {
        QImage& screen = ScreenImage();
        const Hdc dc = detail::CreateImageSurface(&screen, 0, QRegion(screen.rect()));
        if (dc) g_screenSurfaces.push_back(dc);
        return dc;
    }
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    if (!w->backing) {
        // A control without an image of its own: its drawing goes nowhere visible.
        QImage& screen = ScreenImage();
        const Hdc dc = detail::CreateImageSurface(&screen, 0, QRegion(QRect(0, 0, 1, 1)));
        if (dc) g_screenSurfaces.push_back(dc);
        return dc;
    }
    const Hdc dc = detail::CreateImageSurface(w->backing.get(), hwnd, QRegion(ClientArea(*w)));
    if (dc) w->surfaces.push_back(dc);
    return dc;
}

int ReleaseDC(Hwnd hwnd, Hdc hdc) {
    if (!hdc) return 0;
    auto screenIt = std::find(g_screenSurfaces.begin(), g_screenSurfaces.end(), hdc);
    if (screenIt != g_screenSurfaces.end()) {
        g_screenSurfaces.erase(screenIt);
        detail::DestroyImageSurface(hdc);
        return 1;
    }
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    auto it = std::find(w->surfaces.begin(), w->surfaces.end(), hdc);
    if (it == w->surfaces.end()) return 0;
    w->surfaces.erase(it);
    detail::DestroyImageSurface(hdc);
    return 1;
}

}  // namespace platform

namespace platform::detail {

QImage* BackingImage(Hwnd hwnd) {
    wm::Window* w = wm::FindWindow(hwnd);
    return w ? w->backing.get() : nullptr;
}

void BackingChanged(Hwnd hwnd, const QRect& rect) {
    wm::Window* w = wm::FindWindow(hwnd);
    if (!w) return;
    if (w->client) {
        if (!w->client->PaintShows(rect)) w->client->update(rect);
    } else if (w->frame) {
        w->frame->update(rect);
    }
}

QWidget* ClientWidget(Hwnd hwnd) {
    wm::Window* w = wm::FindWindow(hwnd);
    if (!w) return nullptr;
    return w->client ? static_cast<QWidget*>(w->client) : w->frame.data();
}

void BroadcastPaletteChanged(Hwnd realizer) {
    for (Hwnd h : wm::TopLevelWindows()) SendMessage(h, WM_PALETTECHANGED, realizer, 0);
}

Hwnd ForegroundWindow() { return GetActiveWindow(); }

}  // namespace platform::detail
