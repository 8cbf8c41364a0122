// The window manager's view of the program's registered resources (menus, dialog
// templates, icons, cursors) and the icon handles made from them.
#pragma once

#include <QImage>

#include <vector>

#include "platform/resources.h"

namespace platform::wm {

const std::vector<MenuItemTemplate>* FindMenuTemplate(int id);
const ImageResource* FindCursorResource(int id);
const ImageResource* FindIconResource(const std::string& name);
// The pixels of an image resource (ARGB32); a null image when the record is damaged.
QImage ImageFromResource(const ImageResource& image);
// The pixels of a loaded icon, or nullptr.
const QImage* IconImage(Hicon icon);
void ResetIconHandles();

}  // namespace platform::wm
