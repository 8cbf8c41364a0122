// Dialogs from templates: units, controls by id, keys, the nested loop, the seam.
#include <gtest/gtest.h>

#include <map>

#include "dialog_support.h"
#include "platform/clock.h"
#include "platform/testing.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using namespace wmtest;

// Runs the test template as modal and modeless dialogs and checks the messages the procedure gets,
// the state of the controls and the pixels shown. A test may set DlgRec().handler to answer
// messages, then calls Run() with an action that works on the live dialog; the value given to
// EndDialog comes back as Run's result. SetUp clears both recorders, registers the template again
// and makes an owner window, so changes to these do not carry over between tests.
class Dialogs : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
        DlgRec().Clear();
        RegisterTestTemplate();
        owner = MakeWindow();
        pt::ProcessPendingMessages();
    }
    // Runs the test dialog; `inside` drives it once it is idle and must end it.
    LResult Run(std::function<void(Hwnd)> inside, LParam param = 0) {
        // The action has to be queued first, because DialogBoxParam does not return until the
        // dialog has ended.
        pt::QueueDialogAction(kTemplate, std::move(inside));
        return DialogBoxParam(1, kTemplate, owner, RecordingDlgProc, param);
    }
    // Lists the ids from the logged WM_COMMAND messages in order of arrival. Notification codes
    // are left out, so a click and a text change look alike here.
    std::vector<WParam> Commands() const {
        std::vector<WParam> ids;
        for (const auto& r : DlgRec().Only(WM_COMMAND)) ids.push_back(r.wParam);
        return ids;
    }
    Hwnd owner = 0;
};

TEST_F(Dialogs, TemplateUnitsBecomePixelsOfTheTemplateFont) {
    Rect client, edit, expectedEdit;
    // The measurements are taken inside the action, while the dialog and its controls still exist,
    // and compared after Run returns.
    LResult result = Run([&](Hwnd d) {
        GetClientRect(d, client);
        // These are the edges of kEdit in the template: x 70 and y 5, with width 60 and height 12
        // added to give 130 and 17.
        expectedEdit = MapDialogRect(d, Rect{70, 5, 130, 17});
        Rect screen;
        GetWindowRect(GetDlgItem(d, kEdit), screen);
        Point origin{0, 0};
        // This finds where the client area begins on the screen. Subtracting it turns the
        // control's screen rectangle into dialog coordinates, the ones MapDialogRect gives.
        ClientToScreen(d, origin);
        edit = Rect{static_cast<std::int16_t>(screen.left - origin.x), static_cast<std::int16_t>(screen.top - origin.y),
                    static_cast<std::int16_t>(screen.right - origin.x), static_cast<std::int16_t>(screen.bottom - origin.y)};
        EndDialog(d, 77);
    });
    EXPECT_EQ(result, 77);
    const Rect units{0, 0, 200, 120};
    EXPECT_EQ(edit, expectedEdit);
    // A 10-point serif font: about 5 to 8 pixels per 4 units across, 13 to 18 per 8 down.
    EXPECT_GE(client.width(), 200 * 5 / 4);
    // With the line above this allows a width of 250 to 400 pixels for the 200 units.
    EXPECT_LE(client.width(), 200 * 8 / 4);
    EXPECT_GE(client.height(), 120 * 13 / 8);
    // The 120 units may come to between 195 and 270 pixels.
    EXPECT_LE(client.height(), 120 * 18 / 8);
    (void)units;
}

TEST_F(Dialogs, InitDialogGetsTheParameterAndTheOwnerIsDisabledMeanwhile) {
    // Starting with true makes the test fail if the action does not run.
    bool ownerEnabledInside = true;
    Run([&](Hwnd d) {
        ownerEnabledInside = IsWindowEnabled(owner);
        EndDialog(d, 1);
    }, 0x5A5A);
    const auto inits = DlgRec().Only(WM_INITDIALOG);
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].lParam, 0x5A5A);
    EXPECT_FALSE(ownerEnabledInside);
    EXPECT_TRUE(IsWindowEnabled(owner)) << "enabled again afterwards";
    const auto& shown = pt::ShownDialogs();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].templateId, kTemplate);
    EXPECT_EQ(shown[0].caption, "Test Dialog");
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].initParam, 0x5A5A);
    EXPECT_EQ(shown[0].result, 1);
    // The text is recorded raw, with the & that marks the access key.
    EXPECT_EQ(shown[0].staticTexts, (std::vector<std::string>{"&Hello"}));
}

TEST_F(Dialogs, WithoutActionTheDialogIsCancelled) {
    DlgRec().handler = [](Hwnd d, Message m, WParam w, LParam) -> std::optional<LResult> {
        if (m == WM_COMMAND && w == IDCANCEL) {
            EndDialog(d, 0);
            return 1;
        }
        return std::nullopt;
    };
    // No action was queued, so the dialog is sent IDCANCEL. The handler ends it with 0, which is
    // the value returned here, and the log shows that one command was enough.
    EXPECT_EQ(DialogBoxParam(1, kTemplate, owner, RecordingDlgProc, 0), 0);
    EXPECT_EQ(Commands(), (std::vector<WParam>{IDCANCEL}));
}

TEST_F(Dialogs, DialogThatEndsDuringInitNeedsNoActionAndStaysHidden) {
    DlgRec().handler = [](Hwnd d, Message m, WParam, LParam) -> std::optional<LResult> {
        if (m == WM_INITDIALOG) {
            // The text is changed during initialisation, and the record checked at the end holds
            // this text and not the template's "&Hello".
            SetDlgItemText(d, kStatic, "Connect Message");
            HoldTicks(3000);
            EndDialog(d, 1);
            return 1;
        }
        return std::nullopt;
    };
    const std::uint32_t before = GetTickCount();
    EXPECT_EQ(DialogBoxParam(1, kTemplate, owner, RecordingDlgProc, 0), 1);
    // The wait inside WM_INITDIALOG accounts for the whole difference: running the dialog adds no
    // ticks of its own.
    EXPECT_EQ(GetTickCount() - before, 3000u);
    EXPECT_TRUE(Commands().empty()) << "no cancel was needed";
    EXPECT_EQ(pt::ShownDialogs().back().staticTexts, (std::vector<std::string>{"Connect Message"}));
}

TEST_F(Dialogs, UnknownTemplateGivesMinusOne) {
    // The modal call reports failure as -1, since 0 is a value a dialog may end with. The modeless
    // call returns a window handle, and there 0 means no window.
    EXPECT_EQ(DialogBoxParam(1, 9999, owner, RecordingDlgProc, 0), -1);
    EXPECT_EQ(CreateDialogParam(1, 9999, owner, RecordingDlgProc, 0), 0);
}

TEST_F(Dialogs, NestedLoopDispatchesPostedMessagesOfOtherWindows) {
    constexpr Message kPacket = WM_USER + 9;
    bool handledWhileOpen = false;
    Hwnd dialog = 0;
    Rec().handler = [&](Hwnd, Message m, WParam, LParam) -> std::optional<LResult> {
        // This looks at the dialog at the moment the packet is handled. dialog is 0 until the
        // action runs, so a packet handled without an open dialog would leave the flag false.
        if (m == kPacket) handledWhileOpen = IsWindow(dialog);
        return std::nullopt;
    };
    DlgRec().handler = [&](Hwnd d, Message m, WParam w, LParam) -> std::optional<LResult> {
        if (m == WM_COMMAND && w == kOther) EndDialog(d, 5);
        return std::nullopt;
    };
    const LResult r = Run([&](Hwnd d) {
        dialog = d;
        // The packet is posted ahead of the command that ends the dialog, so the nested loop has
        // to dispatch it to the owner first.
        PostMessage(owner, kPacket, 0, 0);   // as a packet arriving while the dialog is open
        PostMessage(d, WM_COMMAND, kOther, 0);
    });
    EXPECT_EQ(r, 5);
    EXPECT_TRUE(handledWhileOpen);
}

TEST_F(Dialogs, EnterEscapeAndTheCloseBox) {
    // act is one user gesture, and expected is the id of the command it should send to the dialog.
    struct Case {
        const char* name;
        std::function<void(Hwnd)> act;
        WParam expected;
    };
    const std::vector<Case> cases = {
        {"Enter goes to the default button", [](Hwnd d) { pt::KeyStroke(GetDlgItem(d, kEdit), VK_RETURN); }, kDefault},
        {"Enter on a focused push button is that button",
         [](Hwnd d) {
             // The focus has to move first: Enter presses the focused push button, and goes to the
             // default button when the focus is in the edit field.
             SetFocus(GetDlgItem(d, kOther));
             pt::KeyStroke(GetDlgItem(d, kOther), VK_RETURN);
         },
         kOther},
        {"Escape cancels", [](Hwnd d) { pt::KeyStroke(GetDlgItem(d, kEdit), VK_ESCAPE); }, IDCANCEL},
        {"the close box cancels", [](Hwnd d) { pt::WindowManagerClose(d); }, IDCANCEL},
        {"a click sends the button's id", [](Hwnd d) { pt::ClickControl(GetDlgItem(d, kOther)); }, kOther},
    };
    for (const Case& c : cases) {
        DlgRec().Clear();
        DlgRec().handler = [](Hwnd d, Message m, WParam w, LParam) -> std::optional<LResult> {
            // The dialog ends with the id of the command it received, so Run's result tells which
            // button the gesture reached.
            if (m == WM_COMMAND) EndDialog(d, w);
            return std::nullopt;
        };
        EXPECT_EQ(Run(c.act), static_cast<LResult>(c.expected)) << c.name;
        const auto commands = DlgRec().Only(WM_COMMAND);
        ASSERT_FALSE(commands.empty()) << c.name;
        // Keys and the close box arrive in the same form as a mouse click, with BN_CLICKED in the
        // high word of lParam.
        EXPECT_EQ(HIWORD(commands[0].lParam), BN_CLICKED) << c.name;
    }
}

TEST_F(Dialogs, ControlsByIdTextsAndChecks) {
    Run([&](Hwnd d) {
        EXPECT_TRUE(SetDlgItemText(d, kEdit, "555-1234"));
        EXPECT_EQ(GetDlgItemText(d, kEdit), "555-1234");
        EXPECT_EQ(GetDlgItemText(d, kEdit, 4), "555") << "cut to the buffer, terminator included";
        SetDlgItemInt(d, kStatic, -12, true);
        EXPECT_EQ(GetDlgItemText(d, kStatic), "-12");
        // The last argument asks for an unsigned number. The value is taken as 16 bits, so -1 is
        // written as 65535.
        SetDlgItemInt(d, kStatic, -1, false);
        EXPECT_EQ(GetDlgItemText(d, kStatic), "65535");
        // No control in the template has id 999, so there is nothing to set and the call reports
        // false.
        EXPECT_FALSE(SetDlgItemText(d, 999, "x"));

        // The limit also applies to text set by the program: of the seven digits below the first
        // five are kept.
        SendDlgItemMessage(d, kEdit, EM_LIMITTEXT, 5, 0);
        SetDlgItemText(d, kEdit, "1234567");
        EXPECT_EQ(GetDlgItemText(d, kEdit), "12345");

        CheckDlgButton(d, kCheck, 1);
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 1);
        // Of the buttons with ids from kRadio1 to kRadio2 the last argument is checked and the
        // other cleared. It works on the plain radio buttons too, as the program asks for it.
        CheckRadioButton(d, kRadio1, kRadio2, kRadio2);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio1), 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kRadio2), 1);
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, PlainButtonsWaitForTheProgramAutomaticOnesChangeThemselves) {
    Run([&](Hwnd d) {
        // Messages from the dialog's creation are dropped, so Commands() below lists the two
        // clicks alone.
        DlgRec().log.clear();
        pt::ClickControl(GetDlgItem(d, kCheck));
        EXPECT_EQ(IsDlgButtonChecked(d, kCheck), 0) << "a plain check box is checked by the program";
        pt::ClickControl(GetDlgItem(d, kAutoCheck));
        EXPECT_EQ(IsDlgButtonChecked(d, kAutoCheck), 1);
        // Both kinds report the click; the difference is in who changes the check mark.
        EXPECT_EQ(Commands(), (std::vector<WParam>{kCheck, kAutoCheck}));

        pt::ClickControl(GetDlgItem(d, kAuto1));
        pt::ClickControl(GetDlgItem(d, kAuto3));
        EXPECT_EQ(IsDlgButtonChecked(d, kAuto1), 1) << "A3 starts a group of its own";
        pt::ClickControl(GetDlgItem(d, kAuto2));
        EXPECT_EQ(IsDlgButtonChecked(d, kAuto1), 0) << "A1 and A2 are one group";
        EXPECT_EQ(IsDlgButtonChecked(d, kAuto2), 1);
        CheckDlgButton(d, kAuto2, 0);
        EXPECT_EQ(IsDlgButtonChecked(d, kAuto2), 0) << "the program may uncheck a group's button";

        // The whole rectangle takes the click, also the empty part right of a short text.
        Rect r;
        GetClientRect(GetDlgItem(d, kAutoCheck), r);
        // The point lies two pixels inside the right edge at half height. The box was checked by
        // the earlier click, so a click that counts turns it back to 0.
        pt::Click(GetDlgItem(d, kAutoCheck), r.right - 2, r.bottom / 2);
        EXPECT_EQ(IsDlgButtonChecked(d, kAutoCheck), 0);
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, EditReportsChanges) {
    Run([&](Hwnd d) {
        DlgRec().log.clear();
        pt::KeyStroke(GetDlgItem(d, kEdit), '4');
        EXPECT_EQ(GetDlgItemText(d, kEdit), "4");
        const auto commands = DlgRec().Only(WM_COMMAND);
        // One keystroke must give exactly one notification, so a program that reacts to it does
        // not run twice.
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam, kEdit);
        EXPECT_EQ(HIWORD(commands[0].lParam), EN_CHANGE);
        // The control's handle is in the low word of lParam, below the notification code, while
        // wParam carries its id.
        EXPECT_EQ(LOWORD(commands[0].lParam), GetDlgItem(d, kEdit));
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, ComboBoxSortsAndSearchesByPrefix) {
    Run([&](Hwnd d) {
        // lParam carries the address of a std::string. The parameter s lives until the send has
        // returned, which is long enough for this synchronous call.
        auto add = [&](std::string s) { return SendDlgItemMessage(d, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(&s)); };
        add("Hayes");
        add("cable");
        add("Zoom");
        // The result is the index at which the entry was inserted: with cable, Hayes and Zoom in
        // the list, Generic goes in at 1.
        EXPECT_EQ(add("Generic"), 1) << "sorted without regard to case: cable, Generic, Hayes, Zoom";
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_GETCOUNT, 0, 0), 4);
        std::string text;
        // The text is written to the string behind lParam and its length is returned, 5 for cable.
        // Index 9 below is past the four entries and gives -1.
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_GETLBTEXT, 0, reinterpret_cast<LParam>(&text)), 5);
        EXPECT_EQ(text, "cable");
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_GETLBTEXT, 9, reinterpret_cast<LParam>(&text)), -1);
        // Adding entries does not select one.
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_GETCURSEL, 0, 0), -1);
        struct Case {
            WParam after;
            const char* prefix;
            LResult found;
        };
        // The search starts behind the entry given in after and wraps round. After 3, "c" is found
        // at 0 straight away; after 0 it passes 1, 2 and 3 and comes back to 0. 0xFFFF is -1 in 16
        // bits and starts at the top. Case is ignored, so "ha" finds Hayes at 2.
        for (Case c : {Case{0xFFFF, "ha", 2}, Case{0xFFFF, "Z", 3}, Case{3, "c", 0}, Case{0, "c", 0},
                       Case{0xFFFF, "x", -1}}) {
            std::string prefix = c.prefix;
            EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_SELECTSTRING, c.after, reinterpret_cast<LParam>(&prefix)), c.found)
                << c.prefix << " after " << c.after;
        }
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_SETCURSEL, 1, 0), 1);
        EXPECT_EQ(GetDlgItemText(d, kCombo), "Generic");
        // An index out of range fails and also clears the selection, so the next line reads -1 and
        // not the earlier 1.
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_SETCURSEL, 10, 0), -1);
        EXPECT_EQ(SendDlgItemMessage(d, kCombo, CB_GETCURSEL, 0, 0), -1);
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, ScrollBarControlTellsTheDialog) {
    Run([&](Hwnd d) {
        const Hwnd bar = GetDlgItem(d, kBar);
        SetScrollRange(bar, SB_CTL, 1, 10, true);
        SetScrollPos(bar, SB_CTL, 3, true);
        DlgRec().log.clear();
        pt::ScrollBarAction(bar, SB_CTL, SB_LINEUP);
        const auto scrolls = DlgRec().Only(WM_HSCROLL);
        ASSERT_GE(scrolls.size(), 1u);
        EXPECT_EQ(scrolls[0].wParam, SB_LINEUP);
        EXPECT_EQ(HIWORD(scrolls[0].lParam), bar);
        // The bar reports the action but does not move itself. Its position stays at 3 until the
        // program sets another, as this dialog does not.
        EXPECT_EQ(GetScrollPos(bar, SB_CTL), 3);
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, AProgressBarKeepsItsPositionWithinItsRangeAndShowsIt) {
    Run([&](Hwnd d) {
        // The control is made by hand in the running dialog, so its place and size are in pixels
        // and not in dialog units.
        const Hwnd bar = CreateWindow("msctls_progress32", "", WS_CHILD | WS_VISIBLE, 5, 60, 120, 14, d, 78, 1);
        ASSERT_NE(bar, 0);
        int w = 0, h = 0;
        // A picture taken before the bar has any progress, for comparison at the end.
        const std::vector<ColorRef> empty = pt::ShownPixels(d, w, h);
        EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 0) << "0 to 100 until a range is set";
        SendMessage(bar, PBM_SETRANGE32, 0, 5000);
        // PBM_SETPOS returns the position it replaces, so each before is the after of the previous
        // row. 9000 is beyond the range and is held at 5000, which the next row then finds as the
        // old position.
        const struct {
            WParam set;
            LResult before, after;
        } cases[] = {{1250, 0, 1250}, {9000, 1250, 5000}, {0, 5000, 0}, {2500, 0, 2500}};
        for (const auto& c : cases) {
            EXPECT_EQ(SendMessage(bar, PBM_SETPOS, c.set, 0), c.before) << c.set;
            EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), c.after) << c.set;
        }
        // The last row left the position at 2500 of 5000.
        EXPECT_NE(pt::ShownPixels(d, w, h), empty) << "half way shows on the screen";
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, BackgroundAndGroupBoxLinesAreInTheDialogsPixels) {
    DlgRec().handler = [](Hwnd, Message m, WParam w, LParam l) -> std::optional<LResult> {
        if (m != WM_CTLCOLOR) return std::nullopt;
        const std::uint16_t type = HIWORD(l);
        // Combo box, edit and other colour questions get no answer here, so they keep their
        // default colours.
        if (type != CTLCOLOR_DLG && type != CTLCOLOR_BTN && type != CTLCOLOR_STATIC) return std::nullopt;
        // Text cells are filled with the background colour and the rest with the returned brush;
        // the same grey for both keeps the cells from standing out.
        SetBkColor(static_cast<Hdc>(w), RGB(192, 192, 192));
        return GetStockObject(LTGRAY_BRUSH);
    };
    Run([&](Hwnd d) {
        pt::ProcessPendingMessages();
        // This copy is kept because the log is cleared further down, and the questions asked at
        // the start are examined last.
        const std::vector<Received> seenAtStart = DlgRec().Only(WM_CTLCOLOR);
        // These are the edges of the group box in dialog units: 100 and 30, with width 90 and
        // height 50 added.
        const Rect frame = MapDialogRect(d, Rect{100, 30, 190, 80});
        const Hdc dc = GetDC(d);
        EXPECT_EQ(GetPixel(dc, 2, 2), kGrey);
        // The bottom edge is exclusive, so the last row of the frame is one pixel above it.
        const ColorRef line = GetPixel(dc, frame.left, frame.bottom - 1);
        EXPECT_NE(line, kGrey) << "the group box's frame is drawn into the dialog";
        ReleaseDC(d, dc);
        DlgRec().log.clear();
        const Hwnd late = CreateWindow("static", "made later", WS_CHILD | WS_VISIBLE, 5, 80, 60, 12, d, 77, 1);
        ASSERT_EQ(DlgRec().Count(WM_CTLCOLOR), 1) << "a control made in a running dialog asks at once";
        // The low word of lParam is the control that the question is about, and the high word is
        // the kind of colour asked for.
        EXPECT_EQ(LOWORD(DlgRec().Only(WM_CTLCOLOR)[0].lParam), late);
        std::vector<std::uint16_t> types;
        for (const auto& r : DlgRec().Only(WM_CTLCOLOR)) types.push_back(HIWORD(r.lParam));
        ASSERT_EQ(types, (std::vector<std::uint16_t>{CTLCOLOR_STATIC}));
        types.clear();
        for (const auto& r : seenAtStart) types.push_back(HIWORD(r.lParam));
        // The dialog itself, static texts and buttons must each have asked at least once; the
        // order and number of the questions are left open.
        EXPECT_NE(std::find(types.begin(), types.end(), CTLCOLOR_DLG), types.end());
        EXPECT_NE(std::find(types.begin(), types.end(), CTLCOLOR_STATIC), types.end());
        EXPECT_NE(std::find(types.begin(), types.end(), CTLCOLOR_BTN), types.end());
        EndDialog(d, 1);
    });
}

TEST_F(Dialogs, ADisabledButtonKeepsItsGreyTextWhateverColourTheDialogAsks) {
    DlgRec().handler = [](Hwnd, Message m, WParam w, LParam l) -> std::optional<LResult> {
        // Only questions about buttons are answered, so the blue can come from no other kind of
        // control.
        if (m != WM_CTLCOLOR || HIWORD(l) != CTLCOLOR_BTN) return std::nullopt;
        SetTextColor(static_cast<Hdc>(w), RGB(0, 0, 255));
        return GetStockObject(LTGRAY_BRUSH);
    };
    auto bluePixels = [](Hwnd control) {
        pt::ProcessPendingMessages();
        int width = 0, height = 0;
        int n = 0;
        // A pixel counts when blue is above 160 with red and green below 110. Pure blue passes,
        // while a grey such as (192, 192, 192) fails on red and green.
        for (const ColorRef c : pt::ShownPixels(control, width, height))
            if (GetBValue(c) > 160 && GetRValue(c) < 110 && GetGValue(c) < 110) ++n;   // smoothed text edges too
        return n;
    };
    Run([&](Hwnd d) {
        const Hwnd other = GetDlgItem(d, kOther);
        EXPECT_GT(bluePixels(other), 0) << "an enabled button shows the asked colour";
        EnableWindow(other, false);
        // Zero after disabling means that the button was painted again in its own grey although
        // the handler still asks for blue.
        EXPECT_EQ(bluePixels(other), 0);
        EndDialog(d, 1);
    });
}

// A dialog that shows itself and does its work inside WM_INITDIALOG (a notice held on
// screen for a while) shows its controls in their colours while it is up.
TEST_F(Dialogs, ADialogShownInsideItsInitialisationHasItsColoursAtOnce) {
    // If the test fails, -1 says that initialisation was not reached and 0 that no blue pixel was
    // shown.
    int blueWhileInitialising = -1;
    DlgRec().handler = [&](Hwnd h, Message m, WParam w, LParam l) -> std::optional<LResult> {
        if (m == WM_CTLCOLOR && HIWORD(l) == CTLCOLOR_STATIC) {
            SetTextColor(static_cast<Hdc>(w), RGB(0, 0, 255));
            return GetStockObject(LTGRAY_BRUSH);
        }
        if (m != WM_INITDIALOG) return std::nullopt;
        ShowWindow(h, SW_SHOW);
        SetDlgItemText(h, kStatic, "Trying To Initialize");
        // No message loop runs during WM_INITDIALOG, so the new text has to be painted by this
        // call before the pixels are read.
        UpdateWindow(h);
        int width = 0, height = 0;
        blueWhileInitialising = 0;
        for (const ColorRef c : pt::ShownPixels(GetDlgItem(h, kStatic), width, height))
            if (GetBValue(c) > 160 && GetRValue(c) < 110 && GetGValue(c) < 110) ++blueWhileInitialising;
        return 1;
    };
    // The action does nothing but end the dialog; the pixels were counted earlier, during
    // initialisation.
    Run([](Hwnd d) { EndDialog(d, 1); });
    EXPECT_GT(blueWhileInitialising, 0);
}

TEST_F(Dialogs, ModelessDialogShowsAtOnceAndLives) {
    // The template is copied and registered under an id of its own, so the one behind kTemplate
    // stays without WS_VISIBLE.
    DialogTemplate t = *FindDialogTemplate(kTemplate);
    t.style |= WS_VISIBLE;
    RegisterDialogTemplate(kTemplate + 1, t);
    const Hwnd d = CreateDialogParam(1, kTemplate + 1, owner, RecordingDlgProc, 0);
    ASSERT_NE(d, 0);
    EXPECT_TRUE(IsWindowVisible(d));
    EXPECT_EQ(DlgRec().Count(WM_INITDIALOG), 1);
    EXPECT_EQ(PixelOf(d, 1, 1), kGrey) << "painted before any loop ran";
    pt::ProcessPendingMessages();
    EXPECT_TRUE(IsWindow(d)) << "modeless dialogs are not cancelled by the seam";
    DestroyWindow(d);
    EXPECT_FALSE(IsWindow(d));
    ASSERT_FALSE(pt::ShownDialogs().empty());
    EXPECT_EQ(pt::ShownDialogs().back().templateId, kTemplate + 1) << "recorded when destroyed";
}

// The colour questions a new dialog asks of its procedure, one per control, may be
// answered by destroying a control or the dialog itself.
TEST_F(Dialogs, ColourAnswersThatDestroyAControlOrTheDialogLeaveCreationSafe) {
    // Counts the colour questions by control handle. The handler holds this map and both flags by
    // reference, so changing them later prepares it for the second dialog.
    std::map<Hwnd, int> asked;
    bool destroyDialog = false;
    bool destroyed = false;
    DlgRec().handler = [&](Hwnd d, Message m, WParam, LParam l) -> std::optional<LResult> {
        // Questions about the dialog itself are passed over; the destruction is to happen at a
        // control's question.
        if (m != WM_CTLCOLOR || LOWORD(l) == d) return std::nullopt;
        ++asked[static_cast<Hwnd>(LOWORD(l))];
        if (!destroyed) {
            // The flag is set before DestroyWindow, so a question that arrives during the
            // destruction cannot start another one.
            destroyed = true;
            // The first control to ask triggers this. In the first half it removes kEdit while
            // other controls have yet to be asked; in the second it removes the dialog.
            DestroyWindow(destroyDialog ? d : GetDlgItem(d, kEdit));
        }
        return std::nullopt;
    };
    const Hwnd d = CreateDialogParam(1, kTemplate, owner, RecordingDlgProc, 0);
    ASSERT_NE(d, 0);
    EXPECT_EQ(GetDlgItem(d, kEdit), 0);
    int controls = 0;
    // kEdit is left out because it was destroyed. The others must have survived it, and none may
    // be skipped or asked again because the set of controls changed on the way.
    for (std::uint16_t id : {kStatic, kCheck, kAutoCheck, kRadio1, kCombo, kBar, kOther, kDefault}) {
        const Hwnd c = GetDlgItem(d, id);
        ASSERT_NE(c, 0) << id;
        EXPECT_EQ(asked[c], 1) << "control " << id << " is asked once";
        ++controls;
    }
    EXPECT_EQ(asked[GetDlgItem(d, IDCANCEL)], 1) << "the last control too, and only once";
    DestroyWindow(d);

    // The handles counted for the first dialog have to go, or the size checked below would include
    // them.
    asked.clear();
    destroyDialog = true;
    destroyed = false;
    const Hwnd gone = CreateDialogParam(1, kTemplate, owner, RecordingDlgProc, 0);
    EXPECT_EQ(gone, 0) << "a dialog destroyed while it was made is not handed out";
    EXPECT_EQ(asked.size(), 1u) << "no question goes to the controls of a dialog that is gone";
    pt::ProcessPendingMessages();
    // Destroying the dialog during its creation must not take its owner along.
    EXPECT_TRUE(IsWindow(owner));
}

}  // namespace
