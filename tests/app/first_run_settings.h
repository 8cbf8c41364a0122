// What KRVN.INI holds after a first run in which nothing was changed.
#pragma once

namespace apptest {

// Values are kept as text, numbers included, because that is how an INI file holds them.
struct SettingsKey {
    const char* section;
    const char* key;
    const char* value;
};

// Being inline, the table can be included by several test files and is still one object. The
// window entries describe the rectangle from 50, 30 to 370, 240, as 50 + 320 = 370 and 30 + 210 =
// 240.
inline constexpr SettingsKey kFirstRunSettings[] = {
    {"DefWindow", "DisplayState", "1"}, {"DefWindow", "DisplayX", "50"},  {"DefWindow", "DisplayY", "30"},
    {"DefWindow", "DisplayWidth", "320"}, {"DefWindow", "DisplayHeight", "210"},
    {"DefConfig", "ToolBoxConf", "0"},  {"DefConfig", "MenuConf", "0"},   {"DefConfig", "Icons", "0"},
    {"DefConfig", "UserToolBox", "0"},  {"DefConfig", "UserToolConfig", "0"},
    {"DefToolNum", "ToolIndex", "0"},   {"Pointer", "Tool", "0"},         {"Pointer", "Color", "0"},
    {"Pointer", "Width", "0"},          {"Pointer", "Fill", "0"},         {"Draw", "Tool", "1"},
    {"Draw", "Color", "1"},             {"Draw", "Width", "1"},           {"Draw", "Fill", "0"},
};

}  // namespace apptest
