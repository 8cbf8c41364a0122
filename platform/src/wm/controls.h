// The standard controls (internal): one maker per control class, and helpers
// they share.
#pragma once

#include <memory>

#include "wm.h"

namespace platform::wm {

std::unique_ptr<Control> MakeButton(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeStatic(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeEdit(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeListBox(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeComboBox(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeScrollBarControl(Window& w, QWidget* parent);
std::unique_ptr<Control> MakeProgressBar(Window& w, QWidget* parent);

// Colours chosen by the dialog: background (window role) and text of a widget.
void ApplyWidgetColors(QWidget* widget, const ControlColors& colors, bool fillBackground);

// Key presses on a control whose parent is not a dialog go on to the parent as
// WM_KEYDOWN / WM_KEYUP (the toolbox hears its function keys through its buttons);
// in a dialog, Enter and Escape go to the dialog manager.
bool ForwardControlKey(Hwnd control, int qtKey, bool down, bool autoRepeat);

// Owner drawing of control `control` into its own image (WM_DRAWITEM to the parent).
void SendDrawItem(Hwnd control, std::uint16_t ctlType, std::uint16_t itemId, std::uint16_t action,
                  std::uint16_t state, const QRect& item, const QRegion& clip);

}  // namespace platform::wm
