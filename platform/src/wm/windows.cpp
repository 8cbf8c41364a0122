// Window classes and windows: registration, creation, destruction, window words,
// texts, visibility and the handle tables behind them.
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>

#include <algorithm>
#include <cctype>
#include <map>

#include "resource_store.h"
#include "text.h"
#include "widgets.h"
#include "window_create.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Owns each live window record. Other code keeps the Hwnd and looks the record up again after any
// call that may run a window procedure, since the procedure may have destroyed the window.
// DestroyWindow moves the record from here to g_destroyed.
HandleTable<Window> g_windows;
// Records of destroyed windows. A procedure may destroy its window in answer to a
// message that platform code further up the stack sent while it holds the record;
// the record is freed once no such code can be running (FreeDestroyedWindows).
std::vector<std::unique_ptr<Window>> g_destroyed;
std::map<std::string, WindowClassRecord> g_classes;   // keyed by lower-case name

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// Latin-1 bytes above 0x7F would be as signed char.
std::string Lower(const std::string& s) {
    std::string out = s;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

constexpr int kMaxWindowWords = 1024;   // bytes; more is a damaged class record

// An owned window (a toolbox) stays above its owner: on X11 only a transient window
// type tells the window manager so, and a utility window is the one for it.
Qt::WindowFlags FlagsForStyle(std::uint32_t style, bool dialog, bool owned) {
    Qt::WindowFlags flags = dialog ? Qt::Dialog : owned ? Qt::Tool : Qt::Window;
    // The whole mask is compared, so a style with only some of the WS_CAPTION bits counts as
    // having no caption.
    if ((style & WS_CAPTION) != WS_CAPTION) return flags | Qt::FramelessWindowHint;
    // CustomizeWindowHint turns off Qt's default decorations, so the window gets only the hints
    // named here: a title, but no close button.
    if (!(style & WS_SYSMENU)) return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialog) return flags | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    return flags | Qt::CustomizeWindowHint;
}

// Disabling a top-level window must not disable the windows it owns, which Qt
// keeps as children of its host: only the host's own parts are disabled.
void SetWidgetEnabled(Window& w, bool enable) {
    if (!w.host) {
        if (w.frame) w.frame->setEnabled(enable);
        return;
    }
    for (QObject* o : w.host->children()) {
        // The cast gives null for children that are not widgets, such as a layout; isWindow() then
        // leaves out the hosts of owned windows.
        auto* part = qobject_cast<QWidget*>(o);
        if (part && !part->isWindow()) part->setEnabled(enable);
    }
}

// An owner may itself be a child window, so this climbs to the top-level window that has a host.
// Null for owner 0 or a dead handle; the new window then gets no Qt parent.
QWidget* OwnerHostWidget(Hwnd owner) {
    Window* o = FindWindow(owner);
    while (o && o->IsChild()) o = FindWindow(o->parent);
    return o ? o->host.data() : nullptr;
}

}  // namespace

Window* FindWindow(Hwnd hwnd) { return hwnd ? g_windows.Find(hwnd) : nullptr; }

// The pointer leads into the map and holds while other classes are added, but not past
// UnregisterClass of this class or ResetClasses.
WindowClassRecord* FindClass(const std::string& name) {
    auto it = g_classes.find(Lower(name));
    return it == g_classes.end() ? nullptr : &it->second;
}

// A snapshot, so callers may destroy windows while walking it. A handle in it can go stale on the
// way and must be looked up before use.
std::vector<Hwnd> AllWindows() {
    std::vector<Hwnd> out;
    for (const auto& [h, w] : g_windows) out.push_back(h);
    return out;
}

std::vector<Hwnd> TopLevelWindows() {
    std::vector<Hwnd> out;
    for (const auto& [h, w] : g_windows)
        if (!w->IsChild()) out.push_back(h);
    return out;
}

// builtIn has two effects: UnregisterClass refuses the class, and CreateWindowRecord asks
// MakeControl for a child's widget instead of making a ClientWidget. The names are used as keys
// directly, so they must be in lower case.
void RegisterBuiltInClasses() {
    for (const char* name : {"button", "static", "edit", "listbox", "combobox", "scrollbar", "msctls_progress32"}) {
        WindowClassRecord rec;
        rec.wc.className = name;
        rec.wc.proc = ControlWindowProc;
        rec.builtIn = true;
        g_classes[name] = rec;
    }
    WindowClassRecord dlg;
    dlg.wc.className = kDialogClassName;
    dlg.wc.proc = DialogWindowProc;
    dlg.builtIn = true;
    g_classes[kDialogClassName] = dlg;
}

// Drops the built-in classes too; CreateWindow finds none until RegisterBuiltInClasses runs again.
void ResetClasses() { g_classes.clear(); }

// Builds in a fixed order: record in the table, widgets, prepare, WM_CREATE, WM_SIZE, then the
// first show. From WM_CREATE on, each message may destroy the window, so the handle is checked
// after each one, and 0 is returned if it is gone.
Hwnd CreateWindowRecord(const WindowClassRecord& cls, const std::string& title, std::uint32_t style, int x, int y,
                        int width, int height, Hwnd parentOrOwner, Hmenu menu, LParam createParam,
                        const std::function<void(Window&)>& prepare) {
    if (!PlatformReady()) return 0;
    const bool child = (style & WS_CHILD) != 0;
    Window* parent = FindWindow(parentOrOwner);
    // Only a child needs a living parent; a top-level window is still made when its owner is not
    // found.
    if (child && !parent) return 0;

    auto record = std::make_unique<Window>();
    Window* w = record.get();
    const Hwnd h = g_windows.Add(std::move(record));
    if (!h) return 0;
    w->hwnd = h;
    w->className = cls.wc.className;
    w->proc = cls.wc.proc;
    w->classStyle = cls.wc.style;
    w->background = cls.wc.background;
    w->classCursor = cls.wc.cursor;
    w->classIcon = cls.wc.icon;
    // These bits describe the present state and are not stored; GetWindowStyle works them out
    // afresh. The style parameter keeps them for the show at the end.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->text = title;
    w->words.assign(static_cast<std::size_t>(std::clamp(cls.wc.wndExtra, 0, kMaxWindowWords)), 0);
    w->enabled = (style & WS_DISABLED) == 0;
    // A default x also replaces y, and a default width also replaces height: width CW_USEDEFAULT
    // with height 50 gives 400 by 300.
    if (x == CW_USEDEFAULT) x = 0, y = 0;
    if (width == CW_USEDEFAULT) width = 400, height = 300;
    width = std::max(width, 0);
    height = std::max(height, 0);

    if (child) {
        w->parent = parentOrOwner;
        // For a child the menu argument carries the control's id; for a top-level window it is a
        // real menu, set further down.
        w->id = menu;
        parent->children.push_back(h);
        // Children sit in the parent's client widget where it has one, so x and y count from the
        // client area's corner.
        QWidget* parentWidget = parent->client ? static_cast<QWidget*>(parent->client) : parent->frame.data();
        if (cls.builtIn) {
            w->control = MakeControl(cls.wc.className, *w, parentWidget);
            if (!w->control) {
                DestroyWindow(h);
                return 0;
            }
            w->frame = w->control->Widget();
        } else {
            auto* client = new ClientWidget(h, parentWidget);
            w->client = client;
            w->frame = client;
        }
        if (w->frame) {
            TagWidget(w->frame, h);
            w->frame->setGeometry(x, y, width, height);
            w->frame->setVisible(false);
            w->frame->setEnabled(w->enabled);
        }
        if (w->control) w->control->Placed();
        if ((w->client || w->backing) && w->frame) ResizeBacking(*w, w->frame->size());
        if (w->control) w->control->TextChanged(title);
    } else {
        w->owner = parentOrOwner;
        QWidget* ownerHost = OwnerHostWidget(parentOrOwner);
        auto* host = new HostWidget(h, ownerHost,
                                    FlagsForStyle(style, cls.wc.className == kDialogClassName, ownerHost != nullptr));
        host->setAttribute(Qt::WA_DeleteOnClose, false);
        w->host = host;
        w->frame = host;
        auto* client = new ClientWidget(h, host);
        w->client = client;
        // Focus given to the host goes on to the client, whose key handlers send the window
        // messages.
        host->setFocusProxy(client);
        host->setWindowTitle(ToQt(title));
        // The class icon is what the desktop shows for the window (title bar, task list).
        if (const QImage* icon = IconImage(cls.wc.icon)) host->setWindowIcon(QIcon(QPixmap::fromImage(*icon)));
        CreateWindowScrollBars(*w);
        // Must follow the making of the client and the scroll bars: it disables only the parts the
        // host has at that moment.
        SetWidgetEnabled(*w, w->enabled);
        if (style & WS_SYSMENU) w->systemMenu = CreateSystemMenu(h);
        w->outer = Rect{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(x + width),
                        static_cast<std::int16_t>(y + height)};
        w->normalOuter = w->outer;
        host->move(x, y);
        host->resize(std::max(width, 1), std::max(height, 1));
        if (!(style & WS_THICKFRAME)) host->setFixedSize(host->size());
        // Replaces the requested rectangle with the one Qt really gave, for instance 1 pixel wide
        // where 0 was asked for.
        w->outer = FromQRect(host->frameGeometry());
        w->normalOuter = w->outer;
        LayoutHost(*w);
        if (menu) SetMenu(h, menu);
    }
    // The widgets exist by now but no message has been sent, so what prepare sets is in place when
    // WM_CREATE arrives.
    if (prepare) prepare(*w);
    w->reported = FromQRect(OuterRect(*w));
    w->reportedOnce = true;
    if (w->client) w->clientSize = ClientSize(*w);

    w->creating = true;
    if (SendMessage(h, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(h);
        return 0;
    }
    // The old pointer may now lead to a record in g_destroyed, so only a new lookup tells whether
    // the window survived WM_CREATE.
    w = FindWindow(h);
    if (!w) return 0;
    w->creating = false;
    // A status text left during WM_CREATE becomes a strip only now, before the client size is read
    // for WM_SIZE.
    if (w->statusTextOnCreate) {
        const std::string text = std::move(*w->statusTextOnCreate);
        w->statusTextOnCreate.reset();
        MakeStatusStrip(*w, text);
    }
    if (w->client) {
        const QSize s = ClientSize(*w);
        w->clientSize = s;
        // Width goes in the low word and height in the high one: 400 by 300 is sent as 0x012C0190.
        SendMessage(h, WM_SIZE, SIZE_RESTORED, MAKELONG(static_cast<std::uint16_t>(s.width()), static_cast<std::uint16_t>(s.height())));
    }
    if (!IsWindow(h)) return 0;
    if (style & WS_VISIBLE) {
        // Maximise wins when both bits are set.
        if (style & WS_MAXIMIZE) ShowWindow(h, SW_SHOWMAXIMIZED);
        else if (style & WS_MINIMIZE) ShowWindow(h, SW_SHOWMINIMIZED);
        else ShowWindow(h, SW_SHOW);
    }
    return IsWindow(h) ? h : 0;
}

// Call only when nothing up the stack still holds a Window pointer. The swap empties g_destroyed
// first, so the records are freed from a local list and not from the shared one.
void FreeDestroyedWindows() {
    std::vector<std::unique_ptr<Window>> gone;
    gone.swap(g_destroyed);
}

void DestroyAllWindows() {
    // Top-level windows take their children and owned windows with them.
    for (Hwnd h : TopLevelWindows()) DestroyWindow(h);
    // Takes what the first pass left, such as a window made by a procedure while it handled
    // WM_DESTROY.
    for (Hwnd h : AllWindows()) DestroyWindow(h);
    g_windows.Clear();
}

// Gives 0 for a widget never tagged and for one whose window is destroyed, as DestroyWindow sets
// the tag to 0.
Hwnd HwndOfWidget(const QObject* widget) {
    if (!widget) return 0;
    const QVariant v = widget->property("krvn_hwnd");
    return v.isValid() ? static_cast<Hwnd>(v.toUInt()) : 0;
}

void TagWidget(QWidget* widget, Hwnd hwnd) {
    if (widget) widget->setProperty("krvn_hwnd", static_cast<unsigned>(hwnd));
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

bool RegisterClass(const WndClass& wc) {
    if (wc.className.empty() || !wc.proc || wc.wndExtra < 0 || wc.wndExtra > 1024) return false;
    const std::string key = Lower(wc.className);
    // Names are unique regardless of case: "Button" is refused while the built-in "button" is
    // registered.
    if (g_classes.count(key)) return false;
    WindowClassRecord rec;
    rec.wc = wc;
    g_classes[key] = rec;
    return true;
}

bool UnregisterClass(const std::string& className, Hinstance) {
    auto it = g_classes.find(Lower(className));
    if (it == g_classes.end() || it->second.builtIn) return false;
    for (const auto& [h, w] : g_windows)
        if (Lower(w->className) == it->first) return false;   // still in use
    g_classes.erase(it);
    return true;
}

Hwnd CreateWindow(const std::string& className, const std::string& title, std::uint32_t style, int x, int y,
                  int width, int height, Hwnd parentOrOwner, Hmenu menu, Hinstance, LParam createParam) {
    const WindowClassRecord* cls = FindClass(className);
    // Dialog windows need their record prepared before WM_CREATE, which this call cannot do as it
    // passes no prepare function.
    if (!cls || Lower(className) == kDialogClassName) return 0;
    const Hwnd h = CreateWindowRecord(*cls, title, style, x, y, width, height, parentOrOwner, menu, createParam, nullptr);
    if (h) ControlCreated(h);
    return IsWindow(h) ? h : 0;
}

bool DestroyWindow(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    // A procedure that calls DestroyWindow again while handling WM_DESTROY ends here, so the
    // message is not sent twice and windows owning each other cannot recurse forever.
    if (w->destroying) return true;
    w->destroying = true;

    // Owned windows go first, then the window is hidden and told, then its children.
    for (Hwnd other : TopLevelWindows()) {
        Window* o = FindWindow(other);
        if (o && o->owner == hwnd && other != hwnd) DestroyWindow(other);
    }
    w = FindWindow(hwnd);
    if (w && w->frame) w->frame->hide();
    ForgetWindowInput(hwnd);
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    w = FindWindow(hwnd);
    if (!w) return true;
    // A copy, because each child erases itself from w->children as it goes.
    const std::vector<Hwnd> children = w->children;
    for (Hwnd c : children) DestroyWindow(c);

    w = FindWindow(hwnd);
    if (!w) return true;
    // The clean-up comes after WM_DESTROY so that it also catches timers, messages and input state
    // the procedure set up while handling it. That is why ForgetWindowInput runs a second time.
    KillTimersOf(hwnd);
    DropMessagesFor(hwnd);
    CloseSurfacesOf(*w);
    ForgetWindowInput(hwnd);
    MenusWindowDestroyed(hwnd);
    if (Window* p = FindWindow(w->parent)) std::erase(p->children, hwnd);

    // Detaching sets the widgets' handles to 0, so a Qt event that still reaches them finds no
    // window and sends no message.
    if (w->client) w->client->Detach();
    if (w->host) w->host->Detach();
    for (auto& bar : w->bars)
        if (bar.bar) bar.bar->Detach();
    if (w->frame) {
        TagWidget(w->frame, 0);
        RetireWidget(w->frame);
    }
    // From here on FindWindow no longer finds the handle, yet the record stays in memory for
    // callers that still hold a pointer to it.
    g_destroyed.push_back(g_windows.Take(hwnd));
    return true;
}

bool IsWindow(Hwnd hwnd) { return FindWindow(hwnd) != nullptr; }

bool IsWindowVisible(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->frame) return false;
    return w->frame->isVisible() && !HiddenByWindowManager(*w);
}

// Looks at the window's own flag only: an enabled child of a disabled parent still gives true.
bool IsWindowEnabled(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w && w->enabled;
}

// Returns whether the window was disabled before, not whether the call worked: enabling a disabled
// window gives true, disabling an enabled one false. Without a change no WM_ENABLE is sent.
bool EnableWindow(Hwnd hwnd, bool enable) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    const bool wasDisabled = !w->enabled;
    if (w->enabled == enable) return wasDisabled;
    w->enabled = enable;
    SetWidgetEnabled(*w, enable);
    if (!enable) ForgetWindowInput(hwnd);
    SendMessage(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool SetWindowText(Hwnd hwnd, const std::string& text) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    w->text = text;
    if (w->host) w->host->setWindowTitle(ToQt(text));
    if (w->control) w->control->TextChanged(text);
    return true;
}

std::string GetWindowText(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->text : std::string();
}

Hwnd GetParent(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    return w->IsChild() ? w->parent : w->owner;
}

Hwnd GetDlgCtrlParent(Hwnd control) {
    Window* w = FindWindow(control);
    return w && w->IsChild() ? w->parent : 0;
}

std::uint16_t GetWindowId(Hwnd control) {
    Window* w = FindWindow(control);
    return w ? w->id : 0;
}

std::string GetClassName(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->className : std::string();
}

std::uint32_t GetWindowStyle(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return 0;
    std::uint32_t style = w->style;
    if (IsWindowVisible(hwnd)) style |= WS_VISIBLE;
    // The stored style still has the WS_DISABLED bit from creation, so it must be cleared as well
    // as set.
    if (!w->enabled) style |= WS_DISABLED;
    else style &= ~WS_DISABLED;
    if (w->state == ShowState::Minimized) style |= WS_MINIMIZE;
    if (w->state == ShowState::Maximized) style |= WS_MAXIMIZE;
    return style;
}

std::uint16_t GetWindowWord(Hwnd hwnd, int offset) {
    Window* w = FindWindow(hwnd);
    // Both bytes must lie inside the extra bytes: with 4 of them, offsets 0 to 2 work and 3 gives
    // 0, which looks the same as a stored 0.
    if (!w || offset < 0 || static_cast<std::size_t>(offset) + 2 > w->words.size()) return 0;
    return static_cast<std::uint16_t>(w->words[offset] | (w->words[offset + 1] << 8));
}

std::uint16_t SetWindowWord(Hwnd hwnd, int offset, std::uint16_t value) {
    Window* w = FindWindow(hwnd);
    if (!w || offset < 0 || static_cast<std::size_t>(offset) + 2 > w->words.size()) return 0;
    const std::uint16_t old = GetWindowWord(hwnd, offset);
    // Low byte first, as GetWindowWord reads it: 0x1234 at offset 0 is stored as 0x34, 0x12.
    w->words[offset] = static_cast<std::uint8_t>(value & 0xFF);
    w->words[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return old;
}

}  // namespace platform
