// Owner-drawn buttons and list boxes: WM_MEASUREITEM, WM_DRAWITEM with the right
// actions and states, drawing into the control's own pixels, notifications.
#include <gtest/gtest.h>

#include "dialog_support.h"
#include "platform/testing.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using namespace wmtest;

// Owner-drawn controls send WM_DRAWITEM to their parent, and Paint answers by filling the item in
// a colour that tells which item it is and whether it is selected. Each request is also stored, so
// a test can compare actions and states with the pixels that PixelOf reads back. Button tests go
// through the window recorder Rec(), list tests through the dialog recorder DlgRec(). A list test
// queues its steps before calling DialogBoxParam, since that call returns only when the dialog has
// ended.
struct Drawn {
    std::uint16_t ctlType, itemId, action, state;
    Rect rc;
};

// Item 8 gives a red of 160. The value must fit a byte, so colours stay distinct up to item 12
// (240), while 13 would wrap round to 4.
ColorRef ItemColour(int i) { return RGB(static_cast<std::uint8_t>(20 * i), 0, 0); }

// Paints each item in its own colour and remembers what was asked.
std::optional<LResult> Paint(std::vector<Drawn>& drawn, Message m, LParam l) {
    if (m != WM_DRAWITEM) return std::nullopt;
    const auto* dis = reinterpret_cast<const DrawItemStruct*>(l);
    // The fields are copied because the structure behind lParam belongs to the sender and is only
    // good while the message is being handled.
    drawn.push_back(Drawn{dis->ctlType, dis->itemId, dis->itemAction, dis->itemState, dis->rcItem});
    // Blue for a selected item cannot clash with an item colour, as those have no blue in them.
    // The brush is made anew for each request and deleted after the fill.
    const Hbrush brush = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : ItemColour(dis->itemId));
    FillRect(dis->hdc, dis->rcItem, brush);
    DeleteObject(brush);
    return 1;
}

class OwnerDraw : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        DlgRec().Clear();
        RegisterTestTemplate();
    }
    std::vector<Drawn> drawn;
};

TEST_F(OwnerDraw, ButtonPaintsThroughItsParentAndClicksInOrder) {
    const Hwnd box = MakeWindow(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80);
    // Set before the button is created, so that its very first drawing request is already
    // answered.
    Rec().handler = [&](Hwnd, Message m, WParam, LParam l) { return Paint(drawn, m, l); };
    const Hwnd button = CreateWindow("button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 32, 32, box, 26, 1);
    ASSERT_NE(button, 0);
    pt::ProcessPendingMessages();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].ctlType, ODT_BUTTON);
    EXPECT_EQ(drawn[0].action, ODA_DRAWENTIRE);
    EXPECT_EQ(drawn[0].rc, (Rect{0, 0, 32, 32}));
    // The button's id is 26, but its drawing request carries item number 0, hence the colour of
    // item 0.
    EXPECT_EQ(PixelOf(button, 16, 16), ItemColour(0)) << "drawn into the button's own pixels";

    drawn.clear();
    Rec().log.clear();
    pt::MouseInput(button, WM_LBUTTONDOWN, 16, 16);
    EXPECT_EQ(PixelOf(button, 16, 16), RGB(0, 0, 255)) << "pressed";
    pt::MouseInput(button, WM_LBUTTONUP, 16, 16);
    std::vector<std::pair<std::uint16_t, std::uint16_t>> steps;
    // The press gives two requests, first for the focus and then for the selected look. The
    // release drops only the selected state, as the button keeps the focus.
    for (const Drawn& d : drawn) steps.emplace_back(d.action, d.state);
    EXPECT_EQ(steps, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{
                         {ODA_FOCUS, ODS_FOCUS}, {ODA_SELECT, ODS_SELECTED | ODS_FOCUS}, {ODA_SELECT, ODS_FOCUS}}));
    const auto commands = Rec().Only(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, 26);
    EXPECT_EQ(HIWORD(commands[0].lParam), BN_CLICKED);
    // lParam packs two 16-bit halves, the notification above and the control's handle below, so
    // the handle has to fit in 16 bits.
    EXPECT_EQ(LOWORD(commands[0].lParam), button);
    EXPECT_EQ(GetFocus(), button);
}

TEST_F(OwnerDraw, ButtonDoubleClickAndReleaseOutside) {
    const Hwnd box = MakeWindow(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80);
    Rec().handler = [&](Hwnd, Message m, WParam, LParam l) { return Paint(drawn, m, l); };
    const Hwnd button = CreateWindow("button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 32, 32, box, 12, 1);
    pt::ProcessPendingMessages();
    Rec().log.clear();
    pt::MouseInput(button, WM_LBUTTONDOWN, 5, 5);
    pt::MouseInput(button, WM_LBUTTONUP, 5, 5);
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of a button-down. It
    // yields BN_DOUBLECLICKED, and the release after it must not add another BN_CLICKED.
    pt::MouseInput(button, WM_LBUTTONDBLCLK, 5, 5);
    pt::MouseInput(button, WM_LBUTTONUP, 5, 5);
    std::vector<std::uint16_t> codes;
    for (const auto& c : Rec().Only(WM_COMMAND)) codes.push_back(HIWORD(c.lParam));
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{BN_CLICKED, BN_DOUBLECLICKED})) << "two notifications for two clicks";

    Rec().log.clear();
    pt::MouseInput(button, WM_LBUTTONDOWN, 5, 5);
    // The button is 32 pixels square, so 50, 50 lies outside it. The release is still given to the
    // button, which has to notice where it happened.
    pt::MouseInput(button, WM_MOUSEMOVE, 50, 50);
    pt::MouseInput(button, WM_LBUTTONUP, 50, 50);
    EXPECT_EQ(Rec().Count(WM_COMMAND), 0) << "let go outside: no click";
    EXPECT_EQ(PixelOf(button, 5, 5), ItemColour(0)) << "and drawn up again";
}

TEST_F(OwnerDraw, FunctionKeysOnAToolboxButtonReachTheToolbox) {
    const Hwnd box = MakeWindow(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 80);
    const Hwnd button = CreateWindow("button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 0, 0, 32, 32, box, 12, 1);
    Rec().log.clear();
    pt::KeyStroke(button, VK_F1);
    const auto ups = Rec().Only(WM_KEYUP);
    ASSERT_EQ(ups.size(), 1u);
    // The key goes to the button, yet the release is logged under the box's handle: the button
    // passes it on to its parent.
    EXPECT_EQ(ups[0].hwnd, box);
    EXPECT_EQ(ups[0].wParam, VK_F1);
}

TEST_F(OwnerDraw, MultiColumnListShowsItemsSideBySideAndScrolls) {
    Hwnd list = 0;
    DlgRec().handler = [&](Hwnd d, Message m, WParam, LParam l) -> std::optional<LResult> {
        if (m == WM_INITDIALOG) {
            // The width is four columns of 142, but the border takes a pixel on each side. That
            // leaves 566, enough for three whole columns (426) and not for a fourth (568).
            list = CreateWindow("listbox", "",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_MULTICOLUMN,
                                0, 0, 568, 144 + GetSystemMetrics(SM_CYVSCROLL), d, 100, 1);
            std::string none;
            for (int i = 0; i < 10; ++i) {
                SendMessage(list, LB_INSERTSTRING, static_cast<WParam>(i), reinterpret_cast<LParam>(&none));
                // Selecting an item scrolls it into view. After item 9 the first column is item 7,
                // and selecting 7 afterwards moves nothing because it is already visible.
                SendMessage(list, LB_SETCURSEL, static_cast<WParam>(i), 0);
            }
            SendMessage(list, LB_SETCURSEL, 7, 0);
            return 1;
        }
        if (m == WM_MEASUREITEM) {
            auto* mis = reinterpret_cast<MeasureItemStruct*>(l);
            // The size is written into the sender's structure, which is how the list learns how
            // wide its columns are.
            mis->itemWidth = 142;
            mis->itemHeight = 144;
            return 1;
        }
        if (m == WM_COMMAND && HIWORD(l) == LBN_DBLCLK) EndDialog(d, 9);
        return Paint(drawn, m, l);
    };
    std::vector<std::uint16_t> notifications;
    int selectedAfterClick = -1;
    ColorRef firstVisible = 0;
    // This runs while the dialog is open. It stores some results in locals outside, to be checked
    // after DialogBoxParam has returned.
    pt::QueueDialogAction(kTemplate, [&](Hwnd d) {
        EXPECT_EQ(GetDlgItem(d, 100), list) << "a control made at run time is known by its id";
        EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 10);
        pt::ProcessPendingMessages();
        // Inside its border three whole 142-pixel columns fit; the list was scrolled
        // so that the last item is whole.
        std::vector<std::uint16_t> shown;
        for (const Drawn& dr : drawn) {
            // An item may be drawn more than once, so each number is kept once and then sorted:
            // what counts is which items appear, not how often.
            if (std::find(shown.begin(), shown.end(), dr.itemId) == shown.end()) shown.push_back(dr.itemId);
            EXPECT_EQ(dr.ctlType, ODT_LISTBOX);
            EXPECT_EQ(dr.rc.width(), 142);
            // Item 7 starts at 0, item 8 at 142 and item 9 at 284.
            EXPECT_EQ(dr.rc.left, (dr.itemId - 7) * 142);
        }
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, (std::vector<std::uint16_t>{7, 8, 9}));
        // Read before the click, because item 8 turns blue once it is selected.
        firstVisible = PixelOf(list, 142 + 10, 10);
        DlgRec().log.clear();
        pt::Click(list, 142 + 70 + 1, 50);   // item 8 (border, then items 7, 8, 9)
        selectedAfterClick = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
        // Collected before the double click, so the list holds only what the single click caused.
        for (const auto& c : DlgRec().Only(WM_COMMAND)) notifications.push_back(HIWORD(c.lParam));
        pt::MouseInput(list, WM_LBUTTONDBLCLK, 142 + 70 + 1, 50);
    });
    EXPECT_EQ(DialogBoxParam(1, kTemplate, 0, RecordingDlgProc, 0), 9) << "the double click ended it";
    EXPECT_EQ(firstVisible, ItemColour(8)) << "item 8 painted itself into the list's pixels";
    EXPECT_EQ(selectedAfterClick, 8);
    EXPECT_EQ(notifications, (std::vector<std::uint16_t>{LBN_SELCHANGE}));
}

TEST_F(OwnerDraw, TextListSortsAndSelects) {
    pt::QueueDialogAction(kTemplate, [&](Hwnd d) {
        const Hwnd list = CreateWindow("listbox", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 0, 0, 100, 80, d, 50, 1);
        // The string travels as a pointer to this lambda's own copy, which lives until the send
        // returns. The result is the index where the sorted list put it, so "Alpha" also gets 0 by
        // going in ahead of "beta".
        auto add = [&](std::string s) { return SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LParam>(&s)); };
        EXPECT_EQ(add("beta"), 0);
        EXPECT_EQ(add("Alpha"), 0);
        EXPECT_EQ(add("gamma"), 2);
        // Adding strings selects nothing, and -1 stands for no selection.
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), -1);
        EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 5, 0), -1) << "out of range";
        EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), 1);
        // Emptying the list drops the selection too, so the index 1 set above does not linger.
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), -1);
        EndDialog(d, 1);
    });
    DialogBoxParam(1, kTemplate, 0, RecordingDlgProc, 0);
}

}  // namespace
