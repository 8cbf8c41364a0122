// The standard control classes: creation by class name, their window procedure,
// notifications to the parent, and what the controls share.
#include <QPalette>

#include "../internal.h"
#include "controls.h"
#include "text.h"

namespace platform::wm {

// Class names match whatever their case, so "Button" and "BUTTON" both reach MakeButton. The cast
// to unsigned char matters because tolower is undefined for negative values, which a plain char
// may hold above 127. A name not in the list gives null.
std::unique_ptr<Control> MakeControl(const std::string& className, Window& w, QWidget* parentWidget) {
    std::string name = className;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "button") return MakeButton(w, parentWidget);
    if (name == "static") return MakeStatic(w, parentWidget);
    if (name == "edit") return MakeEdit(w, parentWidget);
    if (name == "listbox") return MakeListBox(w, parentWidget);
    if (name == "combobox") return MakeComboBox(w, parentWidget);
    if (name == "scrollbar") return MakeScrollBarControl(w, parentWidget);
    if (name == "msctls_progress32") return MakeProgressBar(w, parentWidget);
    return nullptr;
}

// The control object sees each message first. When its Handle returns true the result is final; a
// message it declines, or a window without a control, goes on to DefWindowProc.
LResult ControlWindowProc(Hwnd hwnd, Message msg, WParam wParam, LParam lParam) {
    Window* w = FindWindow(hwnd);
    if (w && w->control) {
        LResult result = 0;
        if (w->control->Handle(msg, wParam, lParam, result)) return result;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

// The parent's handler runs inside this call and may destroy the control, so callers should have
// finished with their own state before notifying.
void NotifyParent(Hwnd control, std::uint16_t code) {
    Window* c = FindWindow(control);
    if (!c || !c->IsChild()) return;
    SendMessage(c->parent, WM_COMMAND, c->id, MAKELONG(control, code));
}

// Changes are laid over the palette the widget already has: a colour not flagged in `colors` keeps
// its earlier value, not the default.
void ApplyWidgetColors(QWidget* widget, const ControlColors& colors, bool fillBackground) {
    if (!widget) return;
    QPalette pal = widget->palette();
    if (colors.hasBackground) {
        pal.setColor(QPalette::Window, colors.background);
        if (fillBackground) widget->setAutoFillBackground(true);
    }
    if (colors.hasText) {
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(group, QPalette::WindowText, colors.text);
            pal.setColor(group, QPalette::ButtonText, colors.text);
        }
    }
    if (colors.hasText || colors.hasBackground) {
        // A disabled control keeps its grey text whatever colour its owner asks for,
        // dark enough to read on the light grey the program's dialogs use.
        const QColor grayText(128, 128, 128);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, grayText);
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, grayText);
        pal.setColor(QPalette::Disabled, QPalette::Text, grayText);
    }
    widget->setPalette(pal);
}

bool ForwardControlKey(Hwnd control, int qtKey, bool down, bool autoRepeat) {
    Window* c = FindWindow(control);
    if (!c) return false;
    Window* parent = FindWindow(c->parent);
    if (!parent) return false;
    if (IsDialog(*parent)) return down && DialogKey(parent->hwnd, qtKey);
    const WParam vk = VirtualKeyFromQt(qtKey);
    if (vk == 0) return false;
    // The low word is the repeat count and the high word holds the key flags: a first press sends
    // 1, an auto-repeat 0x40000001 (key was already down), a release 0xC0000001.
    const LParam flags = down ? MAKELONG(1, autoRepeat ? 0x4000 : 0) : MAKELONG(1, 0xC000);
    SendMessage(parent->hwnd, down ? WM_KEYDOWN : WM_KEYUP, vk, flags);
    return true;
}

// Lends the parent a surface on the control's backing image for the length of one WM_DRAWITEM. An
// empty `clip` means the item's own rectangle; without a backing image nothing is sent.
void SendDrawItem(Hwnd control, std::uint16_t ctlType, std::uint16_t itemId, std::uint16_t action, std::uint16_t state,
                  const QRect& item, const QRegion& clip) {
    Window* c = FindWindow(control);
    if (!c || !c->backing || !c->IsChild()) return;
    const Hdc dc = detail::CreateImageSurface(c->backing.get(), control, clip.isEmpty() ? QRegion(item) : clip);
    if (!dc) return;
    c->surfaces.push_back(dc);
    DrawItemStruct dis;
    dis.ctlType = ctlType;
    dis.ctlId = c->id;
    dis.itemId = itemId;
    dis.itemAction = action;
    dis.itemState = state;
    dis.hwndItem = control;
    dis.hdc = dc;
    dis.rcItem = FromQRect(item);
    SendMessage(c->parent, WM_DRAWITEM, c->id, reinterpret_cast<LParam>(&dis));
    // The parent's handler may have destroyed the control, so the old pointer is not reused. The
    // surface is destroyed only while it is still listed, which prevents a second release.
    if ((c = FindWindow(control))) {
        auto it = std::find(c->surfaces.begin(), c->surfaces.end(), dc);
        if (it != c->surfaces.end()) {
            c->surfaces.erase(it);
            detail::DestroyImageSurface(dc);
        }
    }
}

// Drops the single ampersands that mark mnemonics and turns a doubled one into a literal: "&Save
// && Exit" gives "Save & Exit". Each byte becomes the character with the same code, as in Latin-1.
QString LabelText(const std::string& text) {
    QString out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += QChar(static_cast<unsigned char>(text[i]));
    }
    return out;
}

}  // namespace platform::wm
