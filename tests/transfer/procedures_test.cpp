// Sending and receiving through the running program with the stand-in component:
// the guards, the component's loading, the file dialogs and overwrite questions,
// the name packet before the call, and how each result is reported.
#include "transfer_env.h"

namespace {

using namespace platform;
using transfertest::ComponentCall;
using transfertest::TransferEnv;
namespace fs = std::filesystem;

constexpr const char* kExists = "\nAlready Exists.\nOverwrite Existing File?";

class Sending : public TransferEnv {};
class Receiving : public TransferEnv {};

TEST_F(Sending, NeedsALinkAndThenOpensNoDialog) {
    Start();
    Command(86);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "Not Currently Connected, Cannot Transfer File");
    EXPECT_TRUE(platform::testing::ShownFileDialogs().empty());
    EXPECT_TRUE(calls().empty());
}

// The fields of the recorded call show the program during the transfer, and the checks on the live
// state after it show what was put back. Both are needed: muting and the busy state must hold for
// the call and end with it.
TEST_F(Sending, PutsTheShortNameOnTheLineBeforeTheCallFromTheFilesDirectory) {
    StartConnected();
    fs::create_directories(scratch_ / "SHOWS");
    WriteFile("SHOWS/SALES.PRS", "slides");
    platform::testing::QueueFileDialogAnswer((scratch_ / "SHOWS" / "SALES.PRS").string(), 1);
    Command(86);

    const auto& dialogs = platform::testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_EQ(dialogs[0].filterIndex, 1);
    const std::vector<std::pair<std::string, std::string>> filters{
        {"Presentation Files", "*.prs"}, {"Bitmap Files", "*.bmp"}, {"PCX Files", "*.pcx"}, {"All Files", "*.*"}};
    EXPECT_EQ(dialogs[0].filters, filters);

    ASSERT_EQ(calls().size(), 1u);
    const ComponentCall& call = calls()[0];
    EXPECT_EQ(call.entry, "FT_Transmit");
    // The bare name is enough because the program makes the file's directory current before the
    // call, as the directory check below shows.
    EXPECT_EQ(call.file, "SALES.PRS");
    EXPECT_EQ(call.name, "SALES.PRS");
    EXPECT_EQ(call.owner, window_);
    EXPECT_EQ(fs::path(call.directory), scratch_ / "SHOWS");
    // Equality, not a search: the whole packet is on the line before the component starts, and
    // nothing else is.
    EXPECT_EQ(call.lineBefore, OfferPacket("SALES.PRS"));
    EXPECT_TRUE(call.linkIsTheProgramsOwn);
    EXPECT_TRUE(call.muted);
    EXPECT_TRUE(call.busy);
    EXPECT_FALSE(line::PortNotificationsMuted()) << "armed again after the call";
    EXPECT_EQ(app::State().busyNesting, 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Sending, AFileWhosePathIs128CharactersOrMoreIsSent) {
    StartConnected();
    // The directory name alone has 154 characters, so the path passes 128 wherever the scratch
    // directory lies, yet it stays under the usual limit of 255 for one name.
    const std::string deep = "DEEP" + std::string(150, 'D');
    fs::create_directories(scratch_ / deep);
    WriteFile(deep + "/SALES.PRS", "slides");
    const std::string path = (scratch_ / deep / "SALES.PRS").string();
    ASSERT_GE(path.size(), 128u);
    platform::testing::QueueFileDialogAnswer(path, 1);
    Command(86);
    ASSERT_EQ(calls().size(), 1u) << "the chosen file is sent, not silently dropped";
    EXPECT_EQ(calls()[0].file, "SALES.PRS");
    EXPECT_EQ(fs::path(calls()[0].directory), scratch_ / deep);
    EXPECT_TRUE(Boxes().empty());
}

// Four dialogs open in all: the cancelled one and the next on filter 1, the third on 2 because 2
// was chosen in the second, and the save-as dialog on 1 again, since the two directions do not
// share the remembered filter.
TEST_F(Sending, ACancelledDialogSendsNothingAndEachDialogKeepsItsOwnFilter) {
    StartConnected();
    WriteFile("PIC.BMP", "bm");
    Command(86);   // no answer queued: cancelled
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(LineBytes().empty());

    platform::testing::QueueFileDialogAnswer((scratch_ / "PIC.BMP").string(), 2);
    Command(86);
    platform::testing::QueueFileDialogAnswer((scratch_ / "PIC.BMP").string(), 2);
    Command(86);
    ASSERT_EQ(calls().size(), 2u);

    // The receiving side's save-as dialog starts from its own filter.
    WriteFile("OLD.PRS", "old");
    // No sends the program on to the save-as dialog, which has no queued answer and so counts as
    // cancelled; only its opening filter matters here.
    platform::testing::QueueMessageBoxAnswer(IDNO);
    PeerOffers("OLD.PRS");
    const auto& dialogs = platform::testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 4u);
    EXPECT_EQ(dialogs[0].filterIndex, 1);
    EXPECT_EQ(dialogs[1].filterIndex, 1);
    EXPECT_EQ(dialogs[2].filterIndex, 2) << "the transmit filter is remembered";
    EXPECT_TRUE(dialogs[3].save);
    EXPECT_EQ(dialogs[3].filterIndex, 1);
}

// A component that is missing, or lacks the entry a side needs, is reported on that
// side before any dialog; nothing goes on the line.
struct MissingCase {
    const char* name;
    const char* folder;   // nullptr: no component at all
    // True sends with the menu command, false lets the peer offer a file.
    bool sending;
    const char* message;
};

class MissingComponent : public TransferEnv, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingComponent, IsReportedOnItsSideOnly) {
    const MissingCase& c = GetParam();
    if (c.folder) UseComponent(c.folder);
    else UseNoComponent();
    StartConnected();
    // The offered name exists on purpose: if the overwrite question came before the component
    // check, a different box would appear and the single-box check would fail.
    WriteFile("SALES.PRS", "old");
    if (c.sending) Command(86);
    else PeerOffers("SALES.PRS");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, c.message);
    EXPECT_EQ(Boxes()[0].flags & MB_ICONSTOP, MB_ICONSTOP);
    EXPECT_TRUE(platform::testing::ShownFileDialogs().empty());
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(LineBytes().empty());
    EXPECT_EQ(ReadFile(scratch_ / "SALES.PRS"), "old");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingComponent,
    ::testing::Values(MissingCase{"NoComponentSending", nullptr, true, "Unable To Locate The Transmit .DLL file"},
                      MissingCase{"NoComponentReceiving", nullptr, false, "Unable To Locate The Transmit .DLL file"},
                      MissingCase{"NoTransmitEntry", "filepass-no-transmit", true,
                                  "Unable to locate The Transmit File - .DLL Invalid"},
                      MissingCase{"NoReceiveEntry", "filepass-no-receive", false,
                                  "Unable to locate The Receive File - .DLL Invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each result of the component, on both sides: its message, and whether the
// received file stays.
struct ResultCase {
    const char* name;
    std::int16_t result;
    const char* message;   // nullptr: no message
};

class Results : public TransferEnv, public ::testing::WithParamInterface<ResultCase> {};

// One result is played through a send and then a receive, so two calls are expected, and either
// the same message twice or none.
TEST_P(Results, AreReportedAndOnlyACompleteFileStays) {
    const ResultCase& c = GetParam();
    StartConnected();
    answer() = c.result;
    // The stand-in writes part of the file before it answers.
    during() = [](const ComponentCall& call) {
        // Without this partial file, a missing NEW.PRS would prove nothing. The bare name lands in
        // the scratch directory, which is current during a receive.
        if (call.entry == "FT_Receive") std::ofstream(call.file, std::ios::binary) << "part";
    };
    WriteFile("SEND.PRS", "x");
    platform::testing::QueueFileDialogAnswer((scratch_ / "SEND.PRS").string(), 1);
    Command(86);
    PeerOffers("NEW.PRS");

    ASSERT_EQ(calls().size(), 2u);
    std::vector<std::string> expected;
    if (c.message) expected = {c.message, c.message};
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(HasFile("NEW.PRS"), c.result == 0);
    EXPECT_TRUE(HasFile("SEND.PRS"));
}

// Silence does not mean success: -5 and 3 show no message, yet the received file is removed,
// because only 0 keeps it.
INSTANTIATE_TEST_SUITE_P(Cases, Results,
                         ::testing::Values(ResultCase{"Complete", 0, nullptr},
                                           ResultCase{"CancelledHere", -1, "File Transfer Canceled Locally"},
                                           ResultCase{"CancelledByPeer", -2,
                                                      "File Transfer Canceled by Remote System"},
                                           ResultCase{"TimedOut", -3, "File Transfer Timed-Out"},
                                           ResultCase{"DiskError", -4, "File Transfer caused a Disk Error"},
                                           ResultCase{"OtherFailure", -5, nullptr},
                                           ResultCase{"PositiveValue", 3, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Receiving, ANewNameGoesToTheCurrentDirectoryWithoutAQuestion) {
    StartConnected();
    PeerOffers("SALES.PRS");
    EXPECT_TRUE(Boxes().empty());
    ASSERT_EQ(calls().size(), 1u);
    const ComponentCall& call = calls()[0];
    EXPECT_EQ(call.entry, "FT_Receive");
    EXPECT_EQ(call.file, "SALES.PRS");
    EXPECT_EQ(call.name, "SALES.PRS");
    EXPECT_EQ(fs::path(call.directory), scratch_);
    EXPECT_EQ(call.owner, window_);
    EXPECT_TRUE(call.muted);
    EXPECT_TRUE(call.busy);
    EXPECT_TRUE(call.lineBefore.empty()) << "the receiving side sends nothing before its component";
    EXPECT_FALSE(line::PortNotificationsMuted());
}

TEST_F(Receiving, WithoutALinkAnOfferIsIgnored) {
    Start();
    const std::string name = "SALES.PRS";
    // GHND zero-fills the block, so the extra byte already ends the string and only the characters
    // need copying.
    const Hglobal block = GlobalAlloc(GHND, name.size() + 1);
    {
        // The inner scope releases the lock before the command is sent, so the handler does not
        // meet a block still locked by the test.
        GlobalLockGuard lock(block);
        std::copy(name.begin(), name.end(), lock.get<char>());
    }
    Command(103, block);
    GlobalFree(block);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Refusal is silent, with neither a box nor a call. The names cover a parent directory, a
// subdirectory, an absolute path, a drive prefix and no name at all.
TEST_F(Receiving, ANameWithADirectoryIsNeverWritten) {
    StartConnected();
    for (const char* name : {"../SALES.PRS", "sub/SALES.PRS", "/tmp/SALES.PRS", "C:SALES.PRS", ""})
        transfer::ReceiveFile(window_, name);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Receiving, AnExistingFileIsKeptOnCancelAndOverwrittenOnYes) {
    StartConnected();
    WriteFile("SALES.PRS", "old");
    platform::testing::QueueMessageBoxAnswer(IDCANCEL);
    PeerOffers("SALES.PRS");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, std::string("SALES.PRS") + kExists);
    EXPECT_EQ(Boxes()[0].caption, "Transfer File Exists");
    // The low four bits hold the set of buttons; the mask leaves the icon out of the comparison.
    EXPECT_EQ(Boxes()[0].flags & 0x000F, MB_YESNOCANCEL);
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(platform::testing::ShownFileDialogs().empty());

    platform::testing::QueueMessageBoxAnswer(IDYES);
    PeerOffers("SALES.PRS");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].file, "SALES.PRS");
    // One question from each of the two offers; a third box would be a result message.
    EXPECT_EQ(Boxes().size(), 2u) << "no error after a complete transfer";
}

// Yes gives up the old content for good: after a failed transfer the file is removed like any
// other partial one, and the earlier version is not brought back.
TEST_F(Receiving, AnOverwrittenFileIsGoneWhenTheTransferTimesOut) {
    StartConnected();
    WriteFile("SALES.PRS", "old");
    answer() = -3;
    during() = [](const ComponentCall& call) { std::ofstream(call.file, std::ios::binary) << "par"; };
    platform::testing::QueueMessageBoxAnswer(IDYES);
    PeerOffers("SALES.PRS");
    EXPECT_FALSE(HasFile("SALES.PRS"));
    EXPECT_EQ(BoxTexts().back(), "File Transfer Timed-Out");
}

// No to the overwrite question: the save-as dialog opens on the filter of the
// offered file's kind, and a name without a "." takes the chosen filter's extension
// (under "All Files" the offered file's own). A chosen name that exists was asked
// about by the dialog itself: no second question.
struct SaveAsCase {
    const char* name;
    const char* offered;
    int opensOn;   // the filter the dialog opens on
    // The name as the dialog returns it, before the program adds an extension.
    const char* typed;
    int filter;    // the filter chosen
    // The name expected after that step, without its directory.
    const char* target;
    // Puts a file under the target name beforehand, to show that no second question follows.
    bool targetExists = false;
};

class SaveAs : public TransferEnv, public ::testing::WithParamInterface<SaveAsCase> {};

TEST_P(SaveAs, ChoosesTheTarget) {
    const SaveAsCase& c = GetParam();
    StartConnected();
    // The offered name has to exist, or no question is asked and the save-as dialog is never
    // reached.
    WriteFile(c.offered, "old");
    fs::create_directories(scratch_ / "OTHER");
    if (c.targetExists) WriteFile(std::string("OTHER/") + c.target, "chosen");
    platform::testing::QueueMessageBoxAnswer(IDNO);
    platform::testing::QueueFileDialogAnswer((scratch_ / "OTHER" / c.typed).string(), c.filter);
    PeerOffers(c.offered);

    const auto& dialogs = platform::testing::ShownFileDialogs();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].title, "");
    EXPECT_EQ(dialogs[0].filters.size(), 4u);
    EXPECT_EQ(dialogs[0].filterIndex, c.opensOn);
    ASSERT_EQ(calls().size(), 1u);
    // Unlike a receive into the current directory, the component gets the full path here, while
    // the name it is given is only the last part.
    EXPECT_EQ(calls()[0].file, (scratch_ / "OTHER" / c.target).string());
    EXPECT_EQ(calls()[0].name, c.target);
    EXPECT_EQ(ReadFile(scratch_ / c.offered), "old");
    EXPECT_EQ(Boxes().size(), 1u) << "only the first question";
}

// Letter case shows where an extension came from: REPORT under filter 1 becomes REPORT.prs, from
// the pattern, but under filter 4 it becomes REPORT.PRS, from the offered SALES.PRS. README has no
// extension to lend, so REPORT stays bare, and a typed REPORT.TXT is kept even under the bitmap
// filter.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAs,
    ::testing::Values(SaveAsCase{"Presentation", "SALES.PRS", 1, "REPORT", 1, "REPORT.prs"},
                      SaveAsCase{"Bitmap", "PHOTO.BMP", 2, "REPORT", 2, "REPORT.bmp"},
                      SaveAsCase{"Pcx", "SCAN.pcx", 3, "REPORT", 3, "REPORT.pcx"},
                      SaveAsCase{"OtherKind", "NOTES.TXT", 4, "REPORT", 4, "REPORT.TXT"},
                      SaveAsCase{"NoExtension", "README", 4, "REPORT", 4, "REPORT"},
                      SaveAsCase{"AllFilesChosen", "SALES.PRS", 1, "REPORT", 4, "REPORT.PRS"},
                      SaveAsCase{"AnotherFilterChosen", "PHOTO.BMP", 2, "REPORT", 1, "REPORT.prs"},
                      SaveAsCase{"OwnExtension", "SALES.PRS", 1, "REPORT.TXT", 2, "REPORT.TXT"},
                      SaveAsCase{"OwnExtensionThatExists", "SALES.PRS", 1, "REPORT.TXT", 2, "REPORT.TXT", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The dialog returned REPORT, but the file to be written is REPORT.bmp, which the dialog could not
// have asked about. The program therefore asks itself, so each of the first two offers uses two
// box answers, one on each side of the dialog.
TEST_F(Receiving, AnExtendedNameThatExistsIsAskedAboutAgain) {
    StartConnected();
    WriteFile("SALES.PRS", "old");
    // The lower-case extension has to match what the bitmap filter adds, since names may differ by
    // case on the file system.
    WriteFile("REPORT.bmp", "older");
    const std::string extended = (scratch_ / "REPORT.bmp").string();

    platform::testing::QueueMessageBoxAnswer(IDNO);
    platform::testing::QueueFileDialogAnswer((scratch_ / "REPORT").string(), 2);
    platform::testing::QueueMessageBoxAnswer(IDNO);
    PeerOffers("SALES.PRS");
    EXPECT_TRUE(calls().empty()) << "No empties the target";
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, extended + kExists);
    // Only Yes and No this time, without the Cancel button of the first question.
    EXPECT_EQ(Boxes()[1].flags, MB_YESNO | MB_ICONEXCLAMATION);

    platform::testing::QueueMessageBoxAnswer(IDNO);
    platform::testing::QueueFileDialogAnswer((scratch_ / "REPORT").string(), 2);
    platform::testing::QueueMessageBoxAnswer(IDYES);
    PeerOffers("SALES.PRS");
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].file, extended);
    EXPECT_EQ(platform::testing::ShownFileDialogs().back().filterIndex, 1)
        << "the dialog opens on the offered file's filter, whichever was chosen before";

    platform::testing::QueueMessageBoxAnswer(IDNO);   // and the save-as dialog cancelled
    PeerOffers("SALES.PRS");
    // Still the one call from the Yes pass; the cancelled dialog added none.
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(ReadFile(scratch_ / "SALES.PRS"), "old");
    // This holds even after the Yes: no during() is set here, and the program does not empty or
    // remove the file itself before the call.
    EXPECT_EQ(ReadFile(scratch_ / "REPORT.bmp"), "older");
}

}  // namespace
