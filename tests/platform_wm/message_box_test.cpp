// Message boxes through the modal seam: answers, defaults, records, colours.
#include <gtest/gtest.h>

#include "platform/testing.h"
#include "recorder.h"
#include "support/platform_env.h"

namespace {

using namespace platform;
namespace pt = platform::testing;
using wmtest::Rec;

// Each test shows boxes with no user present: MessageBox takes its answer from the queue filled by
// QueueMessageBoxAnswer, or falls back to a default when the queue is empty. The boxes are kept in
// call order in ShownMessageBoxes, which the tests read back afterwards. SetUp empties the shared
// recorder after the base set-up, so messages logged for an owner window belong to the current
// test.
class MessageBoxes : public krvn_test::PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        Rec().Clear();
    }
};

TEST_F(MessageBoxes, DefaultAnswersWithoutQueuedOnes) {
    struct Case {
        std::uint16_t flags;
        int answer;
    };
    // With nothing queued, the button set alone decides: a question falls back to IDNO, or to
    // IDCANCEL where the box offers it, so no default ever says yes.
    for (Case c : {Case{MB_OK | MB_ICONSTOP, IDOK}, Case{MB_YESNO | MB_ICONQUESTION, IDNO},
                   Case{MB_YESNOCANCEL | MB_ICONQUESTION, IDCANCEL}}) {
        EXPECT_EQ(MessageBox(0, "text", "caption", c.flags), c.answer) << c.flags;
    }
}

TEST_F(MessageBoxes, QueuedAnswersAreTakenInOrderAndRecorded) {
    const Hwnd owner = wmtest::MakeWindow();
    pt::QueueMessageBoxAnswer(IDYES);
    pt::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBox(owner, "Are You Sure You Want To Exit?", "Exit Confirmation", MB_YESNOCANCEL | MB_ICONQUESTION), IDYES);
    // IDNO comes back although this box only has an OK button: a queued answer is returned as it
    // is, not checked against the flags.
    EXPECT_EQ(MessageBox(0, "Error Initializing Com Port", "", MB_OK | MB_ICONSTOP), IDNO);
    const auto& shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].caption, "Exit Confirmation");
    EXPECT_EQ(shown[0].text, "Are You Sure You Want To Exit?");
    EXPECT_EQ(shown[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(shown[0].answer, IDYES);
    EXPECT_EQ(shown[1].caption, kDefaultMessageBoxCaption) << "no caption given: the default one";
    EXPECT_EQ(shown[1].owner, 0);
}

TEST_F(MessageBoxes, ADetailIsRecordedApartFromTheText) {
    MessageBox(0, "Error Opening Communications Port", "", MB_OK | MB_ICONSTOP, "COM1 is the device /dev/ttyS0.");
    MessageBox(0, "Error Initializing Com Port", "", MB_OK | MB_ICONSTOP);
    const auto& shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Error Opening Communications Port") << "the text is the one given, nothing added";
    EXPECT_EQ(shown[0].detail, "COM1 is the device /dev/ttyS0.");
    EXPECT_EQ(shown[1].detail, "") << "a box without detail has none";
}

TEST_F(MessageBoxes, OwnerIsAskedForTheBoxColour) {
    const Hwnd owner = wmtest::MakeWindow();
    Rec().log.clear();
    Rec().handler = [](Hwnd, Message m, WParam wp, LParam) -> std::optional<LResult> {
        // Only the colour question is answered here. The result is the background brush, a stock
        // object, so nobody has to delete it.
        if (m != WM_CTLCOLOR) return std::nullopt;
        SetBkColor(static_cast<Hdc>(wp), RGB(192, 192, 192));
        return GetStockObject(LTGRAY_BRUSH);
    };
    MessageBox(owner, "x", "", MB_OK);
    const auto asks = Rec().Only(WM_CTLCOLOR);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(HIWORD(asks[0].lParam), CTLCOLOR_MSGBOX);
    EXPECT_NE(asks[0].wParam, 0) << "with a surface to set the colour on";
}

}  // namespace
