// The tool attribute dialogs driven through the running program: what "Tool
// Attributes", "Line Width" and "Palette" show, and the colour and width they
// leave for the next line and its packets.
#include <functional>
#include <string>
#include <vector>

#include "annotation/attributes.h"
#include "annotation_env.h"
#include "platform/dialog.h"

namespace annotation_test {
namespace {

using platform::Hwnd;
using platform::testing::ShownDialogs;

// Runs the tool attribute dialogs the way a user would and checks what they show and what they
// leave in the tool table. Since the dialogs are modal, a test first queues an action for each one
// with When() and then opens Tool Attributes; the actions press the buttons, and a button that
// opens a further dialog runs that dialog's action before Press() returns. When the opening call
// comes back, the dialogs are closed, and the test looks at the recorded dialogs, the tool's row
// or the next line drawn.
constexpr ColorRef kBlack = platform::RGB(0, 0, 0);
// Light grey ring of the sample frames. It equals the dialog background, so the black interior is
// what tells a frame from bare background.
constexpr ColorRef kIconFrame = platform::RGB(192, 192, 192);

class Attributes : public AnnotationEnv {
protected:
    // Starts the program with the tool current and its row set to width and colour.
    void StartWith(std::uint16_t tool, int width, ColorRef colour) {
        StartWithTool(tool);
        app::State().toolTable[tool].width = static_cast<std::int16_t>(width);
        app::State().toolTable[tool].color = colour;
    }
    // Must be called before the dialog is opened. Several actions for one dialog are used up in
    // the order they were queued, one for each opening.
    static void When(int dialog, std::function<void(Hwnd)> action) {
        platform::testing::QueueDialogAction(dialog, std::move(action));
    }
    static Hwnd Item(Hwnd dialog, std::uint16_t id) { return platform::GetDlgItem(dialog, id); }
    static void Press(Hwnd dialog, std::uint16_t id) { platform::testing::ClickControl(Item(dialog, id)); }
    // F2 on the main window, as the user opens "Tool Attributes".
    void OpenWithF2() { platform::testing::KeyStroke(window_, platform::VK_F2); }

    // Reads what is on the dialog's surface at this moment, in client coordinates, so a pending
    // repaint has to be carried out first.
    static ColorRef DialogPixel(Hwnd dialog, int x, int y) {
        const platform::Hdc hdc = platform::GetDC(dialog);
        const ColorRef c = platform::GetPixel(hdc, x, y);
        platform::ReleaseDC(dialog, hdc);
        return c;
    }
    // Overpaints the dialog behind its back, so that whatever a test finds afterwards must come
    // from a new paint.
    static void Whiten(Hwnd dialog) {
        const platform::Hdc hdc = platform::GetDC(dialog);
        platform::Rect r;
        platform::GetClientRect(dialog, r);
        platform::FillRect(hdc, r, platform::GetStockObject(platform::WHITE_BRUSH));
        platform::ReleaseDC(dialog, hdc);
    }
    // Dark pixels (text) in columns [left, right) of the tool name's line.
    static int DarkPixels(Hwnd dialog, int left, int right) {
        int n = 0;
        for (int x = left; x < right; ++x)
            for (int y = 45; y < 62; ++y) {
                // All three channels must be below 100, which counts black text and leaves out the
                // grey background at 192.
                const ColorRef c = DialogPixel(dialog, x, y);
                if (platform::GetRValue(c) < 100 && platform::GetGValue(c) < 100 && platform::GetBValue(c) < 100) ++n;
            }
        return n;
    }
    // The dialog shows bitmap id unscaled at (10, 10).
    static bool ShowsPicture(Hwnd dialog, int id) {
        const platform::Hbitmap bitmap = platform::LoadBitmap(1, id);
        const platform::Hdc memory = platform::CreateCompatibleDC(0);
        const platform::Hgdiobj previous = platform::SelectObject(memory, bitmap);
        // A bitmap that fails to load makes the answer false at once, without comparing pixels.
        bool same = bitmap != 0;
        for (int y = 0; y < 32 && same; ++y)
            for (int x = 0; x < 32 && same; ++x)
                same = platform::GetPixel(memory, x, y) == DialogPixel(dialog, 10 + x, 10 + y);
        // The bitmap must be out of the device context before it is deleted, since GDI does not
        // delete a selected bitmap properly.
        platform::SelectObject(memory, previous);
        platform::DeleteDC(memory);
        platform::DeleteObject(bitmap);
        return same;
    }
    static std::string Text(Hwnd dialog, std::uint16_t id) { return platform::GetWindowText(Item(dialog, id)); }
    static bool Enabled(Hwnd dialog, std::uint16_t id) { return platform::IsWindowEnabled(Item(dialog, id)); }
    // The control must hold a number, as std::stoi throws on other text.
    static int WidthShown(Hwnd dialog) { return std::stoi(Text(dialog, annotation::kWidthNumber)); }
    static Hwnd Bar(Hwnd dialog) { return platform::GetDlgItem(dialog, annotation::kWidthScrollBar); }
    static void Step(Hwnd dialog, platform::WParam request) {
        platform::testing::ScrollBarAction(Bar(dialog), platform::SB_CTL, request);
    }

    // Dialogs are recorded as they close, so one opened from another comes before its parent.
    std::vector<int> ShownTemplates() const {
        std::vector<int> ids;
        for (const auto& d : ShownDialogs()) ids.push_back(d.templateId);
        return ids;
    }
    // A reference to the live row, not a snapshot: each call after a dialog sees the values it
    // left.
    const app::ToolSettings& DrawRow() const { return app::State().toolTable[annotation::kDrawTool]; }
};

// ---- opening ---------------------------------------------------------------

TEST_F(Attributes, F2TheMenuAndTheToolboxButtonOpenToolAttributesForTheCurrentTool) {
    // Written first, so that the settings are in place when StartWith starts the program.
    WriteFile("KRVN.INI", "[DefConfig]\nMenuConf=1\n");
    StartWith(annotation::kDrawTool, 2, 0);
    // The same number 32 is the menu command in the second way and the toolbox button's id in the
    // third. After the menu choice the message queue is emptied, so the dialog has come and gone
    // before the checks.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"F2", [this] { OpenWithF2(); }},
        {"menu",
         [this] {
             EXPECT_TRUE(platform::testing::ChooseMenuItem(window_, 32));
             platform::testing::ProcessPendingMessages();
         }},
        {"toolbox", [] { platform::testing::ClickControl(platform::GetDlgItem(app::State().toolboxWindow, 32)); }},
    };
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        // Without this, index 0 below would still be the dialog of the previous way.
        platform::testing::ClearModalRecords();
        bool toolboxHidden = false;
        // Visibility is sampled while the dialog is open. The flag starts as false, so the check
        // also fails if the action never ran.
        When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
            toolboxHidden = !platform::IsWindowVisible(app::State().toolboxWindow);
            Press(dialog, platform::IDCANCEL);
        });
        open();
        ASSERT_EQ(ShownDialogs().size(), 1u);
        EXPECT_EQ(ShownDialogs()[0].templateId, annotation::kToolAttributesDialog);
        EXPECT_EQ(ShownDialogs()[0].caption, "Tool Attributes");
        EXPECT_EQ(ShownDialogs()[0].owner, window_);
        // The dialog is started with the number of the current tool as its parameter; Cancel ends
        // it with 0, and OK with 1 in the pointer test.
        EXPECT_EQ(ShownDialogs()[0].initParam, annotation::kDrawTool);
        EXPECT_EQ(ShownDialogs()[0].result, 0);
        EXPECT_TRUE(toolboxHidden);
        EXPECT_TRUE(platform::IsWindowVisible(app::State().toolboxWindow)) << "shown again afterwards";
        EXPECT_EQ(platform::GetFocus(), window_);
    }
}

TEST_F(Attributes, AToolboxTheUserHidHidesStaysHidden) {
    StartWith(annotation::kDrawTool, 2, 0);
    // F1 switches the toolbox off by the user's wish. Closing Tool Attributes must bring the
    // toolbox back only when it was on before, so here it has to stay hidden.
    platform::testing::KeyStroke(window_, platform::VK_F1);
    ASSERT_FALSE(app::State().toolboxVisible);
    OpenWithF2();
    ASSERT_EQ(ShownTemplates(), std::vector<int>{annotation::kToolAttributesDialog});
    EXPECT_FALSE(platform::IsWindowVisible(app::State().toolboxWindow));
}

TEST_F(Attributes, TheDialogsCarryTheirCaptionsAndTexts) {
    StartWith(annotation::kDrawTool, 4, 0);
    std::vector<std::string> texts;
    Hwnd attributes = 0;
    // Takes the caption first and then the controls in the order given, which fixes the order of
    // the expected list below.
    auto collect = [&texts](Hwnd dialog, std::vector<std::uint16_t> ids) {
        texts.push_back(platform::GetWindowText(dialog));
        for (std::uint16_t id : ids) texts.push_back(Text(dialog, id));
    };
    When(annotation::kLineWidthDialog, [&](Hwnd dialog) {
        collect(dialog, {platform::IDOK, platform::IDCANCEL, annotation::kWidthNumber});
        Press(dialog, platform::IDCANCEL);
    });
    When(annotation::kPaletteDialog, [&](Hwnd dialog) {
        collect(dialog, {platform::IDOK, platform::IDCANCEL});
        Press(dialog, platform::IDCANCEL);
    });
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        attributes = dialog;
        collect(dialog, {platform::IDOK, platform::IDCANCEL, annotation::kDrawingColorButton,
                         annotation::kLineWidthButton, annotation::kFillCheckBox});
        // Line Width opens, runs its queued action and closes within this call; only then does the
        // next line open Palette.
        Press(dialog, annotation::kLineWidthButton);
        Press(dialog, annotation::kDrawingColorButton);
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
    const std::vector<std::string> expected = {
        "Tool Attributes", "OK", "Cancel", "Drawing Color", "Line Width", "Fill",
        "Line Width",      "OK", "Cancel", "4",
        "Palette",         "OK", "Cancel",
    };
    EXPECT_EQ(texts, expected);
    // The texts above begin with Tool Attributes because it was read first, but here it is last
    // because it closed last.
    const std::vector<int> order = {annotation::kLineWidthDialog, annotation::kPaletteDialog,
                                    annotation::kToolAttributesDialog};
    EXPECT_EQ(ShownTemplates(), order);
    EXPECT_EQ(ShownDialogs()[0].owner, attributes) << "run from Tool Attributes";
    EXPECT_EQ(ShownDialogs()[1].owner, attributes);
}

TEST_F(Attributes, ThePointerToolShowsItsPictureAndNameAndAllowsNoChange) {
    StartWith(annotation::kPointerTool, 0, 0);
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        EXPECT_TRUE(ShowsPicture(dialog, 212));
        // Columns 5 to 9 are the telling ones: "Pointer" has ink there, while the draw tool's
        // shorter name starts further right and leaves them empty.
        EXPECT_GT(DarkPixels(dialog, 5, 10), 0) << "\"Pointer\" begins at x 5";
        for (std::uint16_t id : {annotation::kDrawingColorButton, annotation::kLineWidthButton,
                                 annotation::kFillCheckBox})
            EXPECT_FALSE(Enabled(dialog, id)) << id;
        EXPECT_EQ(DialogPixel(dialog, 201, 23), kIconFrame) << "both sample frames are shown";
        EXPECT_EQ(DialogPixel(dialog, 201, 63), kIconFrame);
        EXPECT_EQ(DialogPixel(dialog, 215, 37), kBlack) << "no swatch";
        EXPECT_EQ(DialogPixel(dialog, 215, 78), kBlack) << "no line sample";
        // The disabled buttons do nothing, even when their command arrives.
        Press(dialog, annotation::kLineWidthButton);
        // Sent straight to the dialog, past the disabled button, so the dialog itself has to
        // ignore it. A palette opened by mistake would appear in ShownTemplates() below.
        platform::SendMessage(dialog, platform::WM_COMMAND, annotation::kDrawingColorButton, 0);
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    EXPECT_EQ(ShownTemplates(), std::vector<int>{annotation::kToolAttributesDialog});
    EXPECT_EQ(ShownDialogs()[0].result, 1);
    const app::ToolSettings& pointer = app::State().toolTable[annotation::kPointerTool];
    // OK was pressed, yet the row must keep its zeros.
    EXPECT_EQ(pointer.width, 0);
    EXPECT_EQ(pointer.color, 0u);
}

TEST_F(Attributes, TheDrawToolShowsItsPictureNameSwatchAndLineSample) {
    const ColorRef teal = platform::RGB(0, 128, 128);
    StartWith(annotation::kDrawTool, 3, teal);
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        EXPECT_TRUE(ShowsPicture(dialog, 214));
        EXPECT_EQ(DarkPixels(dialog, 5, 10), 0) << "\"Draw\" begins at x 10";
        EXPECT_GT(DarkPixels(dialog, 10, 40), 0);
        EXPECT_TRUE(Enabled(dialog, annotation::kDrawingColorButton));
        EXPECT_TRUE(Enabled(dialog, annotation::kLineWidthButton));
        EXPECT_FALSE(Enabled(dialog, annotation::kFillCheckBox));
        // The swatch fills the frame's black interior exactly: the 32-pixel icon has a border of 3
        // on each side, which leaves 26, and 203 + 26 is 229, the first column past it. The last
        // teal pixel is therefore 228, and 202 still belongs to the ring.
        EXPECT_EQ(DialogPixel(dialog, 203, 25), teal) << "swatch from (203, 25)";
        EXPECT_EQ(DialogPixel(dialog, 228, 50), teal) << "to (229, 51)";
        EXPECT_EQ(DialogPixel(dialog, 202, 24), kIconFrame);
        EXPECT_EQ(DialogPixel(dialog, 215, 78), teal) << "line sample";
        EXPECT_EQ(DialogPixel(dialog, 215, 77), teal) << "three pixels wide";
        // A three-pixel line through rows 77 and 78 cannot reach up to row 74, so the frame's
        // interior must show there.
        EXPECT_EQ(DialogPixel(dialog, 215, 74), kBlack);
        EXPECT_EQ(DialogPixel(dialog, 60, 80), kGrey) << "light grey background";
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
    ASSERT_EQ(ShownDialogs().size(), 1u);
}

TEST_F(Attributes, CoveringAndUncoveringRepaintsSwatchAndSample) {
    const ColorRef red = platform::RGB(255, 0, 0);
    StartWith(annotation::kDrawTool, 1, red);
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        Whiten(dialog);
        // Marks the whole dialog for painting and erasing; UpdateWindow then paints at once, so
        // the pixels below are read from the finished picture.
        platform::InvalidateRect(dialog, nullptr, true);
        platform::UpdateWindow(dialog);
        EXPECT_EQ(DialogPixel(dialog, 210, 30), red);
        EXPECT_EQ(DialogPixel(dialog, 215, 78), red);
        EXPECT_EQ(DialogPixel(dialog, 201, 63), kIconFrame);
        EXPECT_TRUE(ShowsPicture(dialog, 214));
        EXPECT_EQ(DialogPixel(dialog, 60, 80), kGrey);
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
}

// ---- Line Width ---------------------------------------------------------------

TEST_F(Attributes, TheScrollBarSetsTheWidthWithinOneToTen) {
    struct Case {
        const char* name;
        std::vector<std::function<void(Hwnd)>> steps;
        int expected;
    };
    auto left = [](Hwnd d) { Step(d, platform::SB_LINEUP); };
    auto right = [](Hwnd d) { Step(d, platform::SB_LINEDOWN); };
    auto page = [](Hwnd d) { Step(d, platform::SB_PAGEDOWN); };
    // The returned step keeps its own copy of pos, because it runs long after thumbTo has
    // returned.
    auto thumbTo = [](int pos) {
        return [pos](Hwnd d) { platform::testing::DragScrollThumb(Bar(d), platform::SB_CTL, pos); };
    };
    // Each case starts from width 3. Two left arrows give 2 and then 1, and a third is held at 1;
    // thumb to 7 and one left arrow gives 6. Page requests are expected to leave 3 as it is.
    const std::vector<Case> cases = {
        {"two left arrows", {left, left}, 1},
        {"a third left arrow changes nothing", {left, left, left}, 1},
        {"right arrow", {right}, 4},
        {"thumb to the right end", {thumbTo(10)}, 10},
        {"right arrow at the end", {thumbTo(10), right}, 10},
        {"thumb then left arrow", {thumbTo(7), left}, 6},
        {"page steps leave the width", {page, page}, 3},
    };
    StartWith(annotation::kDrawTool, 3, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::testing::ClearModalRecords();
        // The case before ended with OK and left its own width in the row.
        app::State().toolTable[annotation::kDrawTool].width = 3;
        int opened = 0, shown = 0, position = 0;
        When(annotation::kLineWidthDialog, [&](Hwnd dialog) {
            opened = WidthShown(dialog);
            EXPECT_EQ(platform::GetScrollPos(Bar(dialog), platform::SB_CTL), 3);
            int lo = 0, hi = 0;
            platform::GetScrollRange(Bar(dialog), platform::SB_CTL, lo, hi);
            EXPECT_EQ(lo, 1);
            EXPECT_EQ(hi, 10);
            for (const auto& step : c.steps) step(dialog);
            shown = WidthShown(dialog);
            // The number shown and the thumb must agree, so both are read after the last step.
            position = platform::GetScrollPos(Bar(dialog), platform::SB_CTL);
            Press(dialog, platform::IDOK);
        });
        When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
            Press(dialog, annotation::kLineWidthButton);
            Press(dialog, platform::IDOK);
        });
        OpenWithF2();
        EXPECT_EQ(opened, 3);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(position, c.expected);
        ASSERT_EQ(ShownDialogs().size(), 2u);
        // Index 0 is Line Width, which closed first. It receives the working width as its
        // parameter and returns the accepted width as its result.
        EXPECT_EQ(ShownDialogs()[0].initParam, 3) << "started with the working width";
        EXPECT_EQ(ShownDialogs()[0].result, c.expected);
        // Reaches the row because Tool Attributes was closed with OK as well.
        EXPECT_EQ(DrawRow().width, c.expected);
    }
}

TEST_F(Attributes, AThumbPositionFromOutsideTheRangeIsKeptWithinIt) {
    StartWith(annotation::kDrawTool, 3, 0);
    When(annotation::kLineWidthDialog, [&](Hwnd dialog) {
        // Sent as a message because the bar's own range ends at 10. The low word of the long
        // parameter is the position and the high word the bar's handle.
        platform::SendMessage(dialog, platform::WM_HSCROLL, platform::SB_THUMBPOSITION,
                              platform::MAKELONG(40, Bar(dialog)));
        EXPECT_EQ(WidthShown(dialog), 10);
        // -5 travels as the 16-bit value 65531. The dialog has to read it as signed to end at 1;
        // taken as unsigned it would be held at 10 instead.
        platform::SendMessage(dialog, platform::WM_HSCROLL, platform::SB_THUMBTRACK,
                              platform::MAKELONG(static_cast<std::uint16_t>(-5), Bar(dialog)));
        EXPECT_EQ(WidthShown(dialog), 1);
        Press(dialog, platform::IDOK);
    });
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kLineWidthButton);
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    EXPECT_EQ(DrawRow().width, 1);
}

TEST_F(Attributes, TheLineSampleFollowsTheWidthInTheToolsColour) {
    const ColorRef blue = platform::RGB(0, 0, 255);
    StartWith(annotation::kDrawTool, 2, blue);
    When(annotation::kLineWidthDialog, [&](Hwnd dialog) {
        platform::Rect client;
        platform::GetClientRect(dialog, client);
        // Middle row of the sample. Half the width is taken off so that a thicker line grows
        // upwards: with m as half the client height, width 2 lies at m - 31 and width 9 at m - 34,
        // covering m - 38 to m - 30.
        auto sampleY = [&](int width) { return client.height() / 2 - 30 - width / 2; };
        EXPECT_EQ(DialogPixel(dialog, 130, sampleY(2)), blue);
        EXPECT_EQ(DialogPixel(dialog, 62, sampleY(2)), blue) << "from x 60";
        EXPECT_EQ(DialogPixel(dialog, 198, sampleY(2)), blue) << "to x 200";
        // Columns 50 and 210 lie just outside the sample, which runs from 60 to 200.
        EXPECT_EQ(DialogPixel(dialog, 50, sampleY(2)), kGrey);
        EXPECT_EQ(DialogPixel(dialog, 210, sampleY(2)), kGrey);
        EXPECT_EQ(DialogPixel(dialog, 130, sampleY(2) + 4), kGrey);
        platform::testing::DragScrollThumb(Bar(dialog), platform::SB_CTL, 9);
        // Lets the repaint caused by the thumb happen before the pixels are read.
        platform::testing::ProcessPendingMessages();
        const int y = sampleY(9);
        for (int dy = -4; dy <= 4; ++dy) EXPECT_EQ(DialogPixel(dialog, 130, y + dy), blue) << dy;
        EXPECT_EQ(DialogPixel(dialog, 130, y + 6), kGrey) << "the thinner line is gone";
        Press(dialog, platform::IDCANCEL);
    });
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kLineWidthButton);
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
    EXPECT_EQ(ShownDialogs().size(), 2u);
}

// Two widths are in play: the one in the tool's row and the working one that Tool Attributes keeps
// while it is open. OK in Line Width changes only the working width, Cancel there resets it from
// the row, and the row itself changes with OK in Tool Attributes.
TEST_F(Attributes, CancelInLineWidthPutsBackTheRowsWidthNotTheLastAcceptedOne) {
    StartWith(annotation::kDrawTool, 3, 0);
    std::vector<int> startWidths;
    auto choose = [&](int pos, platform::WParam button) {
        // pos and button are captured by value because choose() returns before the action runs;
        // startWidths outlives the dialogs and is shared by reference.
        When(annotation::kLineWidthDialog, [&startWidths, pos, button](Hwnd dialog) {
            startWidths.push_back(WidthShown(dialog));
            platform::testing::DragScrollThumb(Bar(dialog), platform::SB_CTL, pos);
            Press(dialog, button);
        });
    };
    choose(7, platform::IDOK);
    choose(9, platform::IDCANCEL);
    choose(5, platform::IDOK);
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kLineWidthButton);   // 7 accepted
        Press(dialog, annotation::kLineWidthButton);   // cancelled: back to the row's 3
        Press(dialog, annotation::kLineWidthButton);   // opens with 3, 5 accepted
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    // The second opening shows the accepted 7, and the third shows 3 and not 7, which proves where
    // Cancel takes its value from.
    EXPECT_EQ(startWidths, (std::vector<int>{3, 7, 3}));
    EXPECT_EQ(DrawRow().width, 5);
}

TEST_F(Attributes, AWidthAcceptedInLineWidthIsDroppedByCancelInToolAttributes) {
    StartWith(annotation::kDrawTool, 3, platform::RGB(255, 255, 0));
    When(annotation::kLineWidthDialog, [](Hwnd dialog) {
        platform::testing::DragScrollThumb(Bar(dialog), platform::SB_CTL, 8);
        Press(dialog, platform::IDOK);
    });
    // Counts the rows at x 215 that are not black. The scan from 70 to 85 stays within the frame's
    // black interior, so only the yellow line adds to it.
    int sampleWidth = 0;
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        Press(dialog, annotation::kLineWidthButton);
        // Shown again with the working width's sample: rows 74 to 81 at x 215.
        for (int y = 70; y < 86; ++y) sampleWidth += DialogPixel(dialog, 215, y) != kBlack;
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
    EXPECT_EQ(sampleWidth, 8);
    // The sample showed 8, but that was the working width; cancelling Tool Attributes leaves the
    // row alone.
    EXPECT_EQ(DrawRow().width, 3);
}

// ---- Palette ----------------------------------------------------------------

TEST_F(Attributes, TheGridShowsThe256EntriesOfTheCurrentPaletteInTheirCells) {
    StartWith(annotation::kDrawTool, 1, 0);
    Command(annotation::kBoardClearCommand);   // the default palette: entry i is system entry i
    // Expected colours come from the system palette itself, so the test does not depend on
    // particular colours.
    auto entry = [](int i) {
        const platform::PaletteEntry e = platform::GetSystemPaletteEntry(i);
        return platform::RGB(e.red, e.green, e.blue);
    };
    When(annotation::kPaletteDialog, [&](Hwnd dialog) {
        platform::InvalidateRect(dialog, nullptr, true);
        platform::UpdateWindow(dialog);
        struct Probe {
            int x, y;
            ColorRef expected;
        };
        // The grid has 32 columns and 8 rows, so entry 32 begins the second row and 32 * 4 + 5 is
        // row 4, column 5, both counted from 0. The probes at 161, 162 and 163 cover the end of
        // one cell, the grey gap and the start of the next; those at 153, 419 and row 152 lie just
        // outside the grid.
        const std::vector<Probe> probes = {
            {154, 32, entry(0)},  {161, 46, entry(0)},  {162, 32, kGrey},     {163, 32, entry(1)},
            {154, 48, entry(32)}, {200, 100, entry(32 * 4 + 5)},              {418, 151, entry(255)},
            {419, 151, kGrey},    {418, 152, kGrey},    {153, 32, kGrey},
        };
        for (const Probe& p : probes) EXPECT_EQ(DialogPixel(dialog, p.x, p.y), p.expected) << p.x << ", " << p.y;
        Press(dialog, platform::IDCANCEL);
    });
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kDrawingColorButton);
        Press(dialog, platform::IDCANCEL);
    });
    OpenWithF2();
}

// Follows one choice all the way: from the palette to the swatch, into the tool's row, onto the
// screen, into the recorded entry and out on the line.
TEST_F(Attributes, APickedColourGoesToTheNextLineAndItsPackets) {
    StartWith(annotation::kDrawTool, 2, platform::RGB(255, 0, 0));
    ColorRef cell = 0;
    When(annotation::kPaletteDialog, [&](Hwnd dialog) {
        EXPECT_EQ(DialogPixel(dialog, 60, 70), platform::RGB(255, 0, 0)) << "starts with the row's colour";
        // Read before the click, so the expected colour is whatever the grid shows at that point.
        cell = DialogPixel(dialog, 300, 100);
        platform::testing::Click(dialog, 300, 100);
        EXPECT_EQ(DialogPixel(dialog, 55, 65), cell) << "the swatch shows the picked colour";
        EXPECT_EQ(DialogPixel(dialog, 80, 90), cell);
        EXPECT_EQ(platform::GetCapture(), 0) << "released with the button";
        Press(dialog, platform::IDOK);
    });
    When(annotation::kLineWidthDialog, [](Hwnd dialog) {
        platform::testing::DragScrollThumb(Bar(dialog), platform::SB_CTL, 6);
        Press(dialog, platform::IDOK);
    });
    When(annotation::kToolAttributesDialog, [&](Hwnd dialog) {
        Press(dialog, annotation::kDrawingColorButton);
        EXPECT_EQ(DialogPixel(dialog, 210, 30), cell) << "the swatch takes the accepted colour";
        Press(dialog, annotation::kLineWidthButton);
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    // If the cell happened to be the starting red, the checks below would pass without any change.
    ASSERT_NE(cell, platform::RGB(255, 0, 0));
    EXPECT_EQ(DrawRow().color, cell);
    EXPECT_EQ(DrawRow().width, 6);

    // The line is connected before the drag, because the packets it sends are examined below.
    Connect();
    Drag({{20, 60}, {80, 60}});
    EXPECT_EQ(Pixel(50, 60), cell);
    const auto entries = Entries();
    ASSERT_FALSE(entries.empty());
    // Entries hold the width times 256, so 6 is stored as 1536, and the colour in two 16-bit
    // halves.
    EXPECT_EQ(entries[0].width, 6 * 256);
    EXPECT_EQ(entries[0].colorHigh, cell >> 16);
    EXPECT_EQ(entries[0].colorLow, cell & 0xFFFF);
    const auto packets = Packets();
    // One packet each for the press, the move and the release.
    ASSERT_EQ(packets.size(), 3u);
    // Code 104, the point (20, 60), tool 1, phase 0, width 6 and the colour's two halves. The
    // halves are sent as signed numbers, so a low half of 0x8000 appears as -32768.
    const std::vector<int> press = {104, 20, 60, 1, 0, 6, static_cast<std::int16_t>(cell >> 16),
                                    static_cast<std::int16_t>(cell & 0xFFFF)};
    EXPECT_EQ(packets[0], press);
}

TEST_F(Attributes, OnlyThePressPicksAndAnyPointOfTheDialogCanBePicked) {
    StartWith(annotation::kDrawTool, 1, platform::RGB(0, 0, 255));
    ColorRef first = 0, second = 0;
    When(annotation::kPaletteDialog, [&](Hwnd dialog) {
        // Both colours are taken before the press; they have to differ, or the test could not tell
        // which point was picked.
        first = DialogPixel(dialog, 160, 40);
        second = DialogPixel(dialog, 400, 140);
        platform::testing::MouseInput(dialog, platform::WM_LBUTTONDOWN, 160, 40);
        // The dialog holds the mouse from press to release, yet the move and the release over the
        // second cell must not change the choice.
        EXPECT_EQ(platform::GetCapture(), dialog);
        platform::testing::MouseInput(dialog, platform::WM_MOUSEMOVE, 400, 140);
        platform::testing::MouseInput(dialog, platform::WM_LBUTTONUP, 400, 140);
        EXPECT_EQ(DialogPixel(dialog, 60, 70), first);
        Press(dialog, platform::IDOK);
    });
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kDrawingColorButton);
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    ASSERT_NE(first, second);
    EXPECT_EQ(DrawRow().color, first);

    // The grey background is a colour like any other.
    platform::testing::ClearModalRecords();
    When(annotation::kPaletteDialog, [](Hwnd dialog) {
        // A point outside the grid: the dialog takes the colour of the pixel under the mouse, not
        // a palette number.
        platform::testing::Click(dialog, 20, 150);
        Press(dialog, platform::IDOK);
    });
    When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
        Press(dialog, annotation::kDrawingColorButton);
        Press(dialog, platform::IDOK);
    });
    OpenWithF2();
    EXPECT_EQ(DrawRow().color, kGrey);
}

// Colour and width behave differently. OK in Palette puts the colour into the tool's row at once,
// so a later Cancel in Tool Attributes does not take it back, whereas an accepted width waits for
// OK there.
TEST_F(Attributes, ColourAcceptedInPaletteStaysWhenToolAttributesIsCancelled) {
    const ColorRef red = platform::RGB(255, 0, 0);
    struct Case {
        const char* name;
        platform::WParam paletteButton;
        bool colourChanges;
    };
    StartWith(annotation::kDrawTool, 4, red);
    const std::vector<Case> cases = {
        {"palette OK", platform::IDOK, true},
        {"palette Cancel", platform::IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the picked colour in the row, so the second needs red put back to
        // start alike.
        app::State().toolTable[annotation::kDrawTool].color = red;
        ColorRef cell = 0;
        When(annotation::kPaletteDialog, [&](Hwnd dialog) {
            cell = DialogPixel(dialog, 250, 60);
            platform::testing::Click(dialog, 250, 60);
            Press(dialog, c.paletteButton);
        });
        When(annotation::kToolAttributesDialog, [](Hwnd dialog) {
            Press(dialog, annotation::kDrawingColorButton);
            Press(dialog, platform::IDCANCEL);
        });
        OpenWithF2();
        // With equal colours the two cases could not be told apart.
        ASSERT_NE(cell, red);
        EXPECT_EQ(DrawRow().color, c.colourChanges ? cell : red);
        EXPECT_EQ(DrawRow().width, 4);
    }
}

}  // namespace
}  // namespace annotation_test
