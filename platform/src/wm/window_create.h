// Creation of a window record of a given class, shared by CreateWindow and the
// dialog manager (which prepares the record before WM_CREATE).
#pragma once

#include <functional>
#include <string>

#include "wm.h"

namespace platform::wm {

// The class of dialog windows (its procedure runs the dialog procedure).
inline constexpr const char* kDialogClassName = "#32770";

Hwnd CreateWindowRecord(const WindowClassRecord& cls, const std::string& title, std::uint32_t style, int x, int y,
                        int width, int height, Hwnd parentOrOwner, Hmenu menu, LParam createParam,
                        const std::function<void(Window&)>& prepare);

}  // namespace platform::wm
