// Menu 150, the main window's menu bar: File, Tools, Communications, General.
#include "platform/resources.h"
#include "resources/resources.h"

namespace resources {

// Builds the main window's menu bar as one nested template and registers it under kMainMenu. A
// popup carries number 0 and lists its entries as children, while an entry that can be chosen
// carries its command number. Those numbers are shared with other code: 32, Tool Attributes, is
// also the id of the toolbox button that opens the same dialog.
void RegisterMainMenu() {
    using Item = platform::MenuItemTemplate;
    // Number 0 and the set flag make it a dividing line without a command.
    const Item separator{"", 0, true, {}};
    platform::RegisterMenu(
        kMainMenu,
        {
            Item{"&File", 0, false,
                 {Item{"&Load File...", 18, false, {}}, Item{"&Close Show", 20, false, {}}, separator,
                  Item{"&Previous Slide", 10, false, {}}, Item{"&Next Slide", 12, false, {}},
                  Item{"&Select Slide...", 14, false, {}}}},
            Item{"&Tools", 0, false,
                 {Item{"&Undo", 28, false, {}}, Item{"&Corvane", 30, false, {}}, separator,
                  Item{"&Tool Attributes", 32, false, {}}}},
            Item{"&Communications", 0, false,
                 {Item{"&Modem Setup...", 23, false, {}}, separator, Item{"&Dial", 84, false, {}},
                  Item{"&Hangup", 85, false, {}}, separator, Item{"&File Transfer", 86, false, {}}}},
            Item{"&General", 0, false,
                 {Item{"&General Configuration...", 44, false, {}}, Item{"&About PC Corvane...", 24, false, {}},
                  separator, Item{"&Exit PC Corvane", 22, false, {}}}},
        });
}

}  // namespace resources
