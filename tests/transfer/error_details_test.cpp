// The detail beneath a transfer's error box: the file sent or the target written,
// and the component file when it is missing or broken.
#include <gmock/gmock.h>

#include "transfer_env.h"

namespace {

using transfertest::ComponentCall;
using transfertest::TransferEnv;
using ::testing::HasSubstr;

class TransferErrorDetails : public TransferEnv {};

TEST_F(TransferErrorDetails, EachFailedResultNamesTheFileOnBothSides) {
    // One row per result code, run in both directions. The -4 row's receiver text stops at "Check
    // that " because the folder that follows is known only at run time; the last check of the test
    // covers it.
    const struct {
        std::int16_t result;
        const char* sent;       // the sender's detail, after the file
        const char* received;   // the receiver's
    } cases[] = {
        {-1, " was cancelled on this side. Send it again", " was cancelled on this side. The part received was removed."},
        {-2, " was cancelled on the other side.", " was cancelled on the other side. The part received was removed."},
        {-3, " stopped: the other side gave no answer in time.", " stopped: the other side gave no answer in time."},
        {-4, " could not be read.", " could not be written. Check that "},
    };
    StartConnected();
    // Only a receive may write here: opening the file truncates it, and in a send that would be
    // SEND.PRS itself.
    during() = [](const ComponentCall& call) {
        if (call.entry == "FT_Receive") std::ofstream(call.file, std::ios::binary) << "part";
    };
    WriteFile("SEND.PRS", "x");
    const std::string sent = (scratch_ / "SEND.PRS").string();
    const std::string received = (scratch_ / "NEW.PRS").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Without this the boxes of earlier rounds would add up, and the count of two below would
        // fail from the second row on.
        platform::testing::ClearModalRecords();
        answer() = c.result;
        platform::testing::QueueFileDialogAnswer(sent, 1);
        // The send goes first, so box 0 holds the sender's detail and box 1 the receiver's.
        Command(86);
        PeerOffers("NEW.PRS");
        ASSERT_EQ(Boxes().size(), 2u);
        EXPECT_EQ(Boxes()[0].text, Boxes()[1].text) << "the fixed texts as before";
        EXPECT_THAT(Boxes()[0].detail, HasSubstr(sent + c.sent));
        EXPECT_THAT(Boxes()[1].detail, HasSubstr(received + c.received));
    }
    // Still the boxes of the last round, so -4 has to stay the last row of the table.
    EXPECT_THAT(Boxes()[1].detail, HasSubstr("Check that " + scratch_.string() + " may be written"));
}

TEST_F(TransferErrorDetails, AMissingComponentIsNamedWhereItWasLookedFor) {
    UseNoComponent();
    StartConnected();
    Command(86);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Unable To Locate The Transmit .DLL file");
    // Compared whole, so the folder searched and the file name must both appear.
    EXPECT_EQ(Boxes()[0].detail, "The transfer component " + (scratch_ / "empty-path-dir" / "FILEPASS.so").string() +
                                     " was not found or could not be loaded. Install PC Corvane again.");
}

}  // namespace
