// The names the picture buttons show as tool tips: the command's menu text without
// its mnemonic, and the function key where the command has one. The keypad's keys
// are named by what they dial.
#include <array>
#include <string>
#include <utility>

#include "app/state.h"
#include "platform/window.h"
#include "resources/resources.h"
#include "toolbox/toolbox.h"

namespace toolbox {
namespace {

// The function keys of the commands, as the main window handles them.
constexpr std::array<std::pair<std::uint16_t, const char*>, 4> kFunctionKeys = {{
    {32, "F2"}, {10, "F3"}, {12, "F4"}, {30, "F6"},
}};

// Buttons whose command has no menu item.
constexpr std::array<std::pair<std::uint16_t, const char*>, 6> kOwnNames = {{
    {26, "Pointer or Draw Tool"},
    {87, "Phone Book"},
    {100, "* (a dot in an internet address)"},
    {101, "# (a colon before the port of an internet address)"},
    {102, ", (a pause)"},
    {90, "0"},
}};

std::string WithoutMnemonic(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;   // "&&" stands for one "&"
        out += text[i];
    }
    return out;
}

std::string MenuText(std::uint16_t id) {
    const platform::Hmenu menu = platform::LoadMenu(app::State().instance, resources::kMainMenu);
    if (!menu) return {};
    std::string text = platform::GetMenuItemText(menu, id);
    platform::DestroyMenu(menu);
    return WithoutMnemonic(text);
}

}  // namespace

const char* FunctionKeyOf(std::uint16_t id) {
    for (const auto& [command, key] : kFunctionKeys)
        if (command == id) return key;
    return nullptr;
}

std::string ButtonName(std::uint16_t id) {
    std::string name;
    for (const auto& [button, own] : kOwnNames)
        if (button == id) name = own;
    if (name.empty() && id >= 91 && id <= 99) name = std::string(1, static_cast<char>('1' + (id - 91)));
    if (name.empty()) name = MenuText(id);
    if (const char* key = FunctionKeyOf(id); key && !name.empty()) name += std::string(" (") + key + ")";
    return name;
}

void NameButton(platform::Hwnd dialogOrToolbox, std::uint16_t id) {
    const std::string name = ButtonName(id);
    if (!name.empty()) platform::SetToolTip(platform::GetDlgItem(dialogOrToolbox, id), name);
}

void ShowFunctionKeysInMenu(platform::Hmenu menu) {
    for (const auto& [command, key] : kFunctionKeys) platform::SetMenuItemKeyHint(menu, command, key);
}

}  // namespace toolbox
