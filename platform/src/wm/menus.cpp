// Menus: menu resources, the menu bar of a top-level window, and the system menu.
// Choosing an item posts WM_COMMAND (menu bar) or WM_SYSCOMMAND (system menu)
// with the item's id, as the original platform's menu loop does.
#include <QMenu>
#include <QMenuBar>

#include "resource_store.h"
#include "text.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Menus live as records in a handle table, and a popup item names another record by its handle, so
// a menu is a tree of records. Qt's menus are copies filled from these records: a change shows
// only after RebuildMenuBar has run, while the system menu is filled anew each time it is needed.
// The text and count queries read the records, whereas ShownMenuItemText and TriggerMenuItem go
// through Qt's actions and so see what the user sees.
struct MenuItem {
    std::uint16_t flags = MF_STRING;
    std::uint16_t id = 0;
    Hmenu popup = 0;
    std::string text;
    std::string keyHint;   // shown after a tab, as a shortcut
};

// Positions in GetMenuString, GetSubMenu and GetMenuItemID are indexes into items, separators
// included.
struct MenuRecord {
    std::vector<MenuItem> items;
    Hwnd systemOf = 0;   // the window whose system menu this is
};

HandleTable<MenuRecord> g_menus;

// Popups are stored before the menu that holds them: in a fresh table a bar with one popup gets
// handle 2 and the popup 1. An entry with an empty popup list becomes a plain item.
Hmenu BuildFromTemplate(const std::vector<MenuItemTemplate>& items) {
    auto rec = std::make_unique<MenuRecord>();
    for (const MenuItemTemplate& t : items) {
        MenuItem item;
        item.text = t.text;
        if (t.separator) {
            item.flags = MF_SEPARATOR;
        } else if (!t.popup.empty()) {
            item.flags = MF_POPUP;
            item.popup = BuildFromTemplate(t.popup);
        } else {
            item.id = t.id;
        }
        rec->items.push_back(item);
    }
    return g_menus.Add(std::move(rec));
}

void DestroyMenuTree(Hmenu menu) {
    // Taken out before the popups are visited, so a popup reached a second time is no longer found
    // and the walk stops there.
    std::unique_ptr<MenuRecord> rec = g_menus.Take(menu);
    if (!rec) return;
    for (const MenuItem& item : rec->items)
        if (item.flags & MF_POPUP) DestroyMenuTree(item.popup);
}

void AddDefaultSystemItems(MenuRecord& rec) {
    // Replaces the whole list, which is what lets GetSystemMenu use it to undo the program's
    // additions.
    rec.items = {
        {MF_STRING, SC_RESTORE, 0, "&Restore"},
        {MF_STRING, SC_MINIMIZE, 0, "Mi&nimize"},
        {MF_STRING, SC_MAXIMIZE, 0, "Ma&ximize"},
        {MF_SEPARATOR, 0, 0, ""},
        {MF_STRING, SC_CLOSE, 0, "&Close"},
    };
}

// Fills a Qt menu from a menu record; chosen items post `message` to hwnd.
void Fill(QWidget* target, Hmenu menu, Hwnd hwnd, Message message, const Window* stateOf) {
    const MenuRecord* rec = g_menus.Find(menu);
    if (!rec) return;
    for (const MenuItem& item : rec->items) {
        if (item.flags & MF_SEPARATOR) {
            // QMenu and QMenuBar have addSeparator and addMenu each for itself, not from a common
            // base, hence the casts.
            if (auto* m = qobject_cast<QMenu*>(target)) m->addSeparator();
            else if (auto* b = qobject_cast<QMenuBar*>(target)) b->addSeparator();
            continue;
        }
        if (item.flags & MF_POPUP) {
            QMenu* sub = nullptr;
            if (auto* m = qobject_cast<QMenu*>(target)) sub = m->addMenu(ToQt(item.text));
            else if (auto* b = qobject_cast<QMenuBar*>(target)) sub = b->addMenu(ToQt(item.text));
            if (sub) Fill(sub, item.popup, hwnd, message, stateOf);
            continue;
        }
        // Qt shows what follows a tab in the shortcut column; it does not make the key work.
        const std::string shown = item.keyHint.empty() ? item.text : item.text + "\t" + item.keyHint;
        QAction* action = new QAction(ToQt(shown), target);
        // FindAction recognises the item by this value.
        action->setData(static_cast<unsigned>(item.id));
        bool enabled = !(item.flags & MF_GRAYED);
        // States can only disable: a grayed item stays grayed. For a maximised window Restore and
        // Minimize are offered and Maximize is not.
        if (stateOf && message == WM_SYSCOMMAND) {
            // The system menu offers only the state changes that change something.
            if (item.id == SC_RESTORE) enabled = enabled && stateOf->state != ShowState::Normal;
            if (item.id == SC_MINIMIZE) enabled = enabled && stateOf->state != ShowState::Minimized;
            if (item.id == SC_MAXIMIZE) enabled = enabled && stateOf->state != ShowState::Maximized;
        }
        action->setEnabled(enabled);
        // The action may outlive the record, so the lambda holds copies and not a reference to the
        // item. As the message is posted, its handler runs later and may rebuild the menu without
        // deleting an action that is still being triggered.
        const std::uint16_t id = item.id;
        QObject::connect(action, &QAction::triggered, [hwnd, message, id] { PostMessage(hwnd, message, id, 0); });
        target->addAction(action);
    }
}

QMenu* SystemMenuPopup(Window& w) {
    if (!w.host) return nullptr;
    // One popup per window, found again by its name. It is refilled on every call so that the
    // enabled items match the window's present state.
    auto* popup = w.host->findChild<QMenu*>("krvn_system_menu", Qt::FindDirectChildrenOnly);
    if (!popup) {
        popup = new QMenu(w.host);
        popup->setObjectName("krvn_system_menu");
    }
    popup->clear();
    // Submenus are children of the popup and survive clear(). Left there, they would pile up and
    // FindAction would still find their old items.
    for (QMenu* old : popup->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
    Fill(popup, w.systemMenu, w.hwnd, WM_SYSCOMMAND, &w);
    return popup;
}

QAction* FindAction(QWidget* root, std::uint16_t id) {
    for (QAction* a : root->findChildren<QAction*>()) {
        if (a->menu() || a->isSeparator()) continue;
        // An action without data would read as 0 and pass for an item with id 0, hence the isValid
        // test.
        if (a->data().isValid() && a->data().toUInt() == id) return a;
    }
    return nullptr;
}

// Searches depth first, and the first match wins. The pointer leads into the record's vector, so
// it must not be kept across an AppendMenu to that menu.
MenuItem* FindItem(Hmenu menu, std::uint16_t id) {
    MenuRecord* rec = g_menus.Find(menu);
    if (!rec) return nullptr;
    for (MenuItem& item : rec->items) {
        if (item.flags & MF_POPUP) {
            if (MenuItem* inner = FindItem(item.popup, id)) return inner;
        } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// A menu contains itself, so this also holds for the bar's own top menu.
bool Contains(Hmenu outer, Hmenu menu) {
    if (outer == menu) return true;
    const MenuRecord* rec = g_menus.Find(outer);
    if (!rec) return false;
    for (const MenuItem& item : rec->items)
        if ((item.flags & MF_POPUP) && Contains(item.popup, menu)) return true;
    return false;
}

}  // namespace

void RebuildMenuBar(Window& w) {
    if (!w.host) return;
    // The bar is only hidden, to be used again by a later menu; LayoutHost gives a hidden bar no
    // height.
    if (!w.menu || !g_menus.Find(w.menu)) {
        if (w.menuBar) w.menuBar->hide();
    } else {
        if (!w.menuBar) {
            w.menuBar = new QMenuBar(w.host);
            // Keeps the bar inside the window, where LayoutHost places it, also on desktops with a
            // global menu bar.
            w.menuBar->setNativeMenuBar(false);
        }
        w.menuBar->clear();
        for (QMenu* old : w.menuBar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete old;
        Fill(w.menuBar, w.menu, w.hwnd, WM_COMMAND, nullptr);
        w.menuBar->show();
    }
    // Comes after show or hide, because the layout asks whether the bar is visible. A bar that
    // appears or goes changes the client size, which ReportGeometry then tells the program; its
    // handler may destroy the window, so this comes last.
    LayoutHost(w);
    ReportGeometry(w.hwnd);
}

void ShowSystemMenu(Window& w, QPoint globalPos) {
    if (QMenu* popup = SystemMenuPopup(w)) popup->popup(globalPos);
}

Hmenu CreateSystemMenu(Hwnd owner) {
    auto rec = std::make_unique<MenuRecord>();
    rec->systemOf = owner;
    AddDefaultSystemItems(*rec);
    return g_menus.Add(std::move(rec));
}

// Needs the window to be still findable. The menu set with SetMenu is left alone and remains the
// program's to destroy.
void MenusWindowDestroyed(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (w && w->systemMenu) DestroyMenuTree(w->systemMenu);
    if (w) w->systemMenu = 0;
}

void ResetMenus() { g_menus.Clear(); }

// Reads Qt's text, so a key hint comes along after a tab; GetMenuItemText gives the item's text
// without it.
std::string ShownMenuItemText(Hwnd hwnd, std::uint16_t id) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->menuBar || !w->menuBar->isVisibleTo(w->host)) return {};
    QAction* a = FindAction(w->menuBar, id);
    return a ? FromQt(a->text()) : std::string();
}

// Does what a click would: a grayed item or a hidden bar gives false. True means that the message
// was posted, not that it has been handled.
bool TriggerMenuItem(Hwnd hwnd, std::uint16_t id, bool systemMenu) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->host) return false;
    QWidget* root = nullptr;
    if (systemMenu) root = SystemMenuPopup(*w);
    else root = w->menuBar && w->menuBar->isVisibleTo(w->host) ? w->menuBar : nullptr;
    if (!root) return false;
    QAction* a = FindAction(root, id);
    if (!a || !a->isEnabled()) return false;
    a->trigger();
    return true;
}

}  // namespace platform::wm

namespace platform {

using namespace wm;

Hmenu LoadMenu(Hinstance, int id) {
    const std::vector<MenuItemTemplate>* t = FindMenuTemplate(id);
    return t ? BuildFromTemplate(*t) : 0;
}

// Menu 0 removes the bar. The menu set before is not destroyed and can be set again.
bool SetMenu(Hwnd hwnd, Hmenu menu) {
    Window* w = FindWindow(hwnd);
    if (!w || w->IsChild() || (menu && !g_menus.Find(menu))) return false;
    w->menu = menu;
    RebuildMenuBar(*w);
    return true;
}

Hmenu GetMenu(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    return w ? w->menu : 0;
}

bool DestroyMenu(Hmenu menu) {
    if (!g_menus.Find(menu)) return false;
    // Windows let go of the menu while its records still exist, and the tree is destroyed after
    // that. Each handle is looked up anew, as a rebuild can run the program's handlers.
    for (Hwnd h : TopLevelWindows()) {
        Window* w = FindWindow(h);
        if (w && w->menu == menu) {
            w->menu = 0;
            RebuildMenuBar(*w);
        }
    }
    DestroyMenuTree(menu);
    return true;
}

bool DrawMenuBar(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    if (!w) return false;
    RebuildMenuBar(*w);
    return true;
}

Hmenu GetSystemMenu(Hwnd hwnd, bool revert) {
    Window* w = FindWindow(hwnd);
    if (!w || w->IsChild()) return 0;
    // Reverting returns 0 whether or not there was a system menu to reset, and creates none.
    if (revert) {
        if (MenuRecord* rec = g_menus.Find(w->systemMenu)) AddDefaultSystemItems(*rec);
        return 0;
    }
    if (!w->systemMenu) w->systemMenu = CreateSystemMenu(hwnd);
    return w->systemMenu;
}

bool AppendMenu(Hmenu menu, std::uint16_t flags, std::uint16_t idOrPopup, const std::string& text) {
    MenuRecord* rec = g_menus.Find(menu);
    if (!rec) return false;
    MenuItem item;
    item.flags = flags;
    item.text = text;
    if (flags & MF_POPUP) {
        // Checked before anything is stored, so a failed call leaves the menu as it was.
        if (!g_menus.Find(idOrPopup)) return false;
        item.popup = idOrPopup;
    } else if (!(flags & MF_SEPARATOR)) {
        item.id = idOrPopup;
    }
    rec->items.push_back(item);
    for (Hwnd h : TopLevelWindows()) {
        Window* w = FindWindow(h);
        // Matches only windows that have this very menu as their bar. Items added to a popup
        // inside it appear with the next rebuild, for example by DrawMenuBar.
        if (w && w->menu == menu) RebuildMenuBar(*w);
    }
    return true;
}

std::string GetMenuItemText(Hmenu menu, std::uint16_t id) {
    const MenuItem* item = FindItem(menu, id);
    return item ? item->text : std::string();
}

bool SetMenuItemKeyHint(Hmenu menu, std::uint16_t id, const std::string& key) {
    MenuItem* item = FindItem(menu, id);
    if (!item) return false;
    item->keyHint = key;
    for (Hwnd h : TopLevelWindows()) {
        Window* w = FindWindow(h);
        // The hint may belong to an item deep in a popup, so each bar that holds this menu at any
        // depth is rebuilt.
        if (w && w->menu && Contains(w->menu, menu)) RebuildMenuBar(*w);
    }
    return true;
}

// An unknown menu gives -1, to tell it from an empty one with 0.
int GetMenuItemCount(Hmenu menu) {
    const MenuRecord* rec = g_menus.Find(menu);
    return rec ? static_cast<int>(rec->items.size()) : -1;
}

std::string GetMenuString(Hmenu menu, int position) {
    const MenuRecord* rec = g_menus.Find(menu);
    if (!rec || position < 0 || position >= static_cast<int>(rec->items.size())) return std::string();
    return rec->items[static_cast<std::size_t>(position)].text;
}

Hmenu GetSubMenu(Hmenu menu, int position) {
    const MenuRecord* rec = g_menus.Find(menu);
    if (!rec || position < 0 || position >= static_cast<int>(rec->items.size())) return 0;
    const MenuItem& item = rec->items[static_cast<std::size_t>(position)];
    return (item.flags & MF_POPUP) ? item.popup : 0;
}

// For an item with id 10, a separator and a popup, positions 0 to 2 give 10, 0 and 0xFFFF;
// position 3 is out of range and gives 0xFFFF too.
std::uint16_t GetMenuItemID(Hmenu menu, int position) {
    const MenuRecord* rec = g_menus.Find(menu);
    if (!rec || position < 0 || position >= static_cast<int>(rec->items.size())) return 0xFFFF;
    const MenuItem& item = rec->items[static_cast<std::size_t>(position)];
    if (item.flags & MF_POPUP) return 0xFFFF;
    return (item.flags & MF_SEPARATOR) ? 0 : item.id;
}

}  // namespace platform
