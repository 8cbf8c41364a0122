// The phone book as the keypad uses it: an entry picked is dialled with its name as
// the label and its speed reaches the port; entries added, edited and deleted are
// kept in Dialdir.qz; Cancel picks nothing; a damaged, unreadable or unwritable
// book gives its result and the program's message.
#include <filesystem>

#include "phone_book_env.h"

namespace {

using namespace phonetest;
namespace fs = std::filesystem;

// Drives the running program through its dialogs and checks what reached the modem line, the
// screen and the book on disk. A test queues its script first, since the dialogs open and close
// inside the keypad command: PickFromKeypad queues the book's and the keypad's actions, sends the
// command and returns the Phone Book's result, while AnswerNextDial queues the modem's reply and
// collects the bytes sent. Results are read once the command has returned. Two parameterised
// fixtures send tables of speeds and failures down the same path.
class PhoneBookPick : public PhoneBookEnv {};

// The list counts from 0 and the result from 1, so that 0 can mean nothing was picked: index 1,
// "Home", gives 2.
TEST_F(PhoneBookPick, APickedEntryIsDialledWithItsNameAsLabel) {
    WriteBook("Office\t555 0100\t0\nHome\t555 0199\t0\n");
    // Must come before the pick: the dialling dialog opens while PickFromKeypad is still running,
    // and its queued action both captures the command and feeds the answer.
    AnswerNextDial("CONNECT\r\n");
    int listed = 0;
    const auto r = PickFromKeypad([&](Hwnd book) {
        listed = Count(book);
        Choose(book, 1);
        Click(book, IDOK);
    });
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(r, 2) << "the entry's position";
    // ATDT is the default prefix that SetUp puts in MODEMS.INI. No ATZ comes before it, because
    // speed 0 leaves the port as it is.
    EXPECT_EQ(dialled_, Text("ATDT555 0199\r"));
    EXPECT_TRUE(ShowedText(LastDialog(kDialling), "Home"));
    EXPECT_TRUE(ShowedText(LastDialog(kDialling), "555 0199"));
    // An ASSERT, because the next line dereferences the record.
    ASSERT_NE(LastDialog(kKeypad), nullptr);
    EXPECT_EQ(LastDialog(kKeypad)->result, 1);
    EXPECT_EQ(Link().connected, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PhoneBookPick, ADoubleClickDialsTheEntry) {
    WriteBook("Office\t555 0100\t0\n");
    AnswerNextDial("CONNECT\r\n");
    const auto r = PickFromKeypad([](Hwnd book) {
        Choose(book, 0);
        // Only the list's notification is sent; the dial button is never clicked, so the double
        // click alone must close the book with the entry's result.
        Click(book, dialdir::kEntryList, LBN_DBLCLK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(dialled_, Text("ATDT555 0100\r"));
}

TEST_F(PhoneBookPick, FullLengthNameAndNumberArriveWhole) {
    // With the number below, this checks that nothing is lost between the file, the book and the
    // label. The label shows all 29 characters.
    const std::string name(29, 'N');
    const std::string number = "1234567890123456789012345";   // 25, the room of the number
    WriteBook(name + "\t" + number + "\t0\n");
    AnswerNextDial("CONNECT\r\n");
    // No entry is chosen here: a book that has entries opens with one already selected, which is
    // why OK alone dials.
    PickFromKeypad([](Hwnd book) { Click(book, IDOK); });
    EXPECT_TRUE(ShowedText(LastDialog(kDialling), name));
    // The book hands over 25 digits and the final 5 is dropped, leaving 1 to 0 twice and then
    // 1234.
    EXPECT_EQ(dialled_, Text("ATDT123456789012345678901234\r")) << "the keypad dials at most 24 characters";
}

// The label of a picked entry must not outlive an edit of the number. The first call is answered
// busy so that the same keypad can make a second, typed one.
TEST_F(PhoneBookPick, ANumberTypedAfterAPickIsManualHoweverOftenItWasEdited) {
    constexpr std::uint16_t kNumber = 106;
    constexpr std::uint16_t kDial = 129;
    WriteBook("Home\t555 0199\t0\n");
    AnswerNextDial("BUSY\r\n");
    std::string firstLabel;
    // Queued by hand instead of through PickFromKeypad, whose keypad action presses the phone-book
    // key and does no more; here the keypad has to be used again after the pick.
    platform::testing::QueueDialogAction(dialdir::kBookDialog, [](Hwnd book) { Click(book, IDOK); });
    platform::testing::QueueDialogAction(kKeypad, [&](Hwnd keypad) {
        Click(keypad, kPhoneBookKey);   // dialled as "Home"; busy, so the keypad stays
        // Copied now, because the second call replaces the record LastDialog finds. The label is
        // the dialog's first static text.
        firstLabel = LastDialog(kDialling) ? LastDialog(kDialling)->staticTexts.front() : "";
        SetDlgItemText(keypad, kNumber, "5550000");
        // Edited so often that a 16-bit count would come round to 0.
        for (int i = 0; i < 0xFFFF; ++i) Click(keypad, kNumber, EN_CHANGE);
        // Queued only now, after the busy call has used up the first answer. It also clears
        // dialled_, so the check at the end sees the second command alone.
        AnswerNextDial("CONNECT\r\n");
        Click(keypad, kDial);
    });
    Command(84);
    EXPECT_EQ(firstLabel, "Home");
    EXPECT_TRUE(ShowedText(LastDialog(kDialling), "Manual Dialing"));
    EXPECT_FALSE(ShowedText(LastDialog(kDialling), "Home"));
    EXPECT_EQ(dialled_, Text("ATDT5550000\r"));
}

TEST_F(PhoneBookPick, CancelPicksNothingAndKeepsTheSpeed) {
    WriteBook("Fast\t555 0100\t8\n");
    const auto r = PickFromKeypad([](Hwnd book) { Click(book, IDCANCEL); });
    // PickFromKeypad gives an empty optional when the book never opened, and that is not equal to
    // 0, so this also proves that the dialog ran and was cancelled.
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastDialog(kDialling), nullptr) << "nothing dialled";
    EXPECT_TRUE(BoxTexts().empty());
    // The entry asks for word 8, which would move the port to 56000. Looking at it and cancelling
    // must leave the 2400 from SetUp.
    EXPECT_EQ(platform::testing::MemoryPortState(apptest::kLine)->baudRate, 2400);
    // SetUp drained the line after its own initialisation, so bytes found here could only come
    // from this pick.
    EXPECT_EQ(LineBytes(), Bytes{}) << "the modem was not initialised again";
}

// One speed word of the book and its effect on a port that SetUp left at 2400.
struct SpeedCase {
    const char* title;
    // Written as the third field of the entry. 0 keeps the current speed; the other words stand
    // for a speed, such as 1 for 1200 and 3 for 4800.
    int speedWord;
    std::uint16_t code;   // the SpeedCode the port runs at afterwards
    // True when the word asks for a speed other than the current one; the port is then closed,
    // opened again and the modem initialised before the dial.
    bool reopened;
};

// Takes WithParamInterface and not TestWithParam, because PhoneBookEnv already brings the test
// base class.
class PhoneBookSpeed : public PhoneBookEnv, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PhoneBookSpeed, TheEntrysSpeedReachesThePort) {
    const SpeedCase& c = GetParam();
    WriteBook("Peer\t5550100\t" + std::to_string(c.speedWord) + "\n");
    AnswerNextDial("CONNECT\r\n");
    PickFromKeypad([&](Hwnd book) {
        // The modem's answer to the initialisation after the reopen must wait on the
        // line, not in the driver of the port about to be closed: the port is closed
        // here already (the program's own close then finds it closed).
        if (c.reopened) {
            platform::CloseComm(Link().portState[0]);
            // Fed after the close, so the bytes stay on the line until the reopened port reads
            // them as the answer to ATZ.
            platform::testing::MemoryPortFeed(kLineName, Text("OK\r\n"));
        }
        Click(book, IDOK);
    });
    EXPECT_TRUE(platform::testing::MemoryPortIsOpen(apptest::kLine));
    const auto state = platform::testing::MemoryPortState(apptest::kLine);
    // Stops before the dereference below when the port did not come back, and prints the program's
    // message boxes as the likely reason.
    ASSERT_TRUE(state.has_value()) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(state->baudRate, c.code);
    // Read back from the settings file, so this checks that a new speed is saved as well as set.
    // Without a reopen the 2400 written by SetUp must still stand.
    const std::string portSet = platform::GetPrivateProfileString("Ports", "PortSet", "", 32,
                                                                  (scratch_ / "MODEMS.INI").string());
    // The setting is stored as a signed 16-bit number: 1200 is written as "1200", while a code
    // above 32767 is written as a negative number.
    EXPECT_EQ(portSet, c.reopened ? std::to_string(static_cast<std::int16_t>(c.code)) : "2400");
    // The dialling action takes all the bytes sent since the last read, so a reinitialisation
    // shows up as ATZ in front of the dial command.
    const Bytes expected = c.reopened ? Text("ATZ\rATDT5550100\r") : Text("ATDT5550100\r");
    EXPECT_EQ(dialled_, expected) << "a new speed initialises the modem again before the dial";
    EXPECT_EQ(Link().connected, 1);
    EXPECT_TRUE(BoxTexts().empty());
}

// "Keep" and "Same" reach the same end by different ways: word 0 asks for no change, and word 2
// asks for the 2400 already in use. Neither may reopen the port.
INSTANTIATE_TEST_SUITE_P(Words, PhoneBookSpeed,
                         ::testing::Values(SpeedCase{"Keep", 0, 2400, false}, SpeedCase{"Same", 2, 2400, false},
                                           SpeedCase{"S1200", 1, 1200, true}, SpeedCase{"S4800", 3, 4800, true},
                                           SpeedCase{"S9600", 4, CBR_9600, true},
                                           SpeedCase{"S14400", 5, CBR_14400, true},
                                           SpeedCase{"S56000", 8, CBR_56000, true}),
                         [](const auto& info) { return std::string(info.param.title); });

// What the internet modem dials: digits with * for . and # for :, directory numbers,
// and host addresses up to the 24 characters the keypad dials; each is kept in the
// book as typed and dialled whole.
TEST_F(PhoneBookPick, InternetModemNumbersAreKeptAndDialledWhole) {
    // The last one is exactly 24 characters long, 21 for the host and 3 for ":64", so it sits on
    // the keypad's limit and must not lose its end.
    const std::string numbers[] = {"127*0*0*1#6400", "17", "krvn.example.org:6400", "[::1]:6400",
                                   "192.168.100.200#65535", "presenter.example.net:64"};
    // Grows by one line a round, so each round also checks that the earlier entries are still in
    // the file, unchanged and in the order they were added.
    std::string lines;
    int added = 0;
    for (const std::string& number : numbers) {
        SCOPED_TRACE(number);
        const std::string name = "Host " + std::to_string(added);
        platform::testing::QueueDialogAction(dialdir::kEntryDialog,
                                             [&](Hwnd editor) { FillEntry(editor, name, number, 0); });
        AnswerNextDial("CONNECT\r\n");
        EXPECT_EQ(PickFromKeypad([&](Hwnd book) {
                      Click(book, dialdir::kAddButton);
                      // A new entry goes to the end of the list, so its index is the number added
                      // before it: in the third round index 2, with the result 3.
                      Choose(book, added);
                      Click(book, IDOK);
                  }),
                  added + 1);
        lines += name + "\t" + number + "\t0\n";
        EXPECT_EQ(Book(), std::string(kHeader) + lines);
        EXPECT_EQ(dialled_, Text("ATDT" + number + "\r"));
        EXPECT_EQ(Link().connected, 1);
        Link().connected = 0;   // ready for the next call
        // Throws away what was sent after the dial was captured; otherwise the next round would
        // find it in front of its own command.
        LineBytes();
        ++added;
    }
    EXPECT_TRUE(BoxTexts().empty());
}

// Three visits to one book, each ended with Cancel: changes are written as they are made, so
// cancelling drops the pick but not the edits.
TEST_F(PhoneBookPick, AddEditAndDeleteAreKeptInTheFile) {
    // Add to a book that does not exist yet: it is made.
    platform::testing::QueueDialogAction(dialdir::kEntryDialog,
                                         [](Hwnd editor) { FillEntry(editor, "Office", "555 0100", 4); });
    int afterAdd = 0;
    EXPECT_EQ(PickFromKeypad([&](Hwnd book) {
                  Click(book, dialdir::kAddButton);
                  afterAdd = Count(book);
                  Click(book, IDCANCEL);
              }),
              0);
    EXPECT_EQ(afterAdd, 1);
    EXPECT_EQ(Book(), std::string(kHeader) + "Office\t555 0100\t4\n");

    // Add a second, then edit the first: the editor starts with the entry.
    platform::testing::QueueDialogAction(dialdir::kEntryDialog,
                                         [](Hwnd editor) { FillEntry(editor, "  Home ", "555 0199", 0); });
    std::string shownName, shownNumber;
    LResult shownSpeed = -1;
    // Queued after the editor action for Home. Actions for one dialog run in order, so Add takes
    // the first and Edit this one.
    platform::testing::QueueDialogAction(dialdir::kEntryDialog, [&](Hwnd editor) {
        // The fields must be read before FillEntry overwrites them and closes the editor.
        shownName = GetDlgItemText(editor, dialdir::kNameEdit);
        shownNumber = GetDlgItemText(editor, dialdir::kNumberEdit);
        // The position in the speed list is the speed word itself, so the 4 stored in the file is
        // expected back as selection 4.
        shownSpeed = SendDlgItemMessage(editor, dialdir::kSpeedList, CB_GETCURSEL, 0, 0);
        FillEntry(editor, "Office (new)", "555 0111", 8);
    });
    PickFromKeypad([](Hwnd book) {
        Click(book, dialdir::kAddButton);
        // Selects Office explicitly, so the edit does not depend on which entry is selected after
        // the Add.
        Choose(book, 0);
        Click(book, dialdir::kEditButton);
        Click(book, IDCANCEL);
    });
    EXPECT_EQ(shownName, "Office");
    EXPECT_EQ(shownNumber, "555 0100");
    EXPECT_EQ(shownSpeed, 4);
    // The blanks around "  Home " were trimmed before saving, and the edited entry kept its place
    // as the first line.
    EXPECT_EQ(Book(), std::string(kHeader) + "Office (new)\t555 0111\t8\nHome\t555 0199\t0\n");

    // Delete asks first: No keeps the entry, Yes removes it.
    platform::testing::QueueMessageBoxAnswer(IDNO);
    // Answers are used in order: the first Delete gets No and the second Yes. The second click
    // chooses nothing anew, so the entry must still be selected after the No.
    platform::testing::QueueMessageBoxAnswer(IDYES);
    int afterDelete = 0;
    PickFromKeypad([&](Hwnd book) {
        Choose(book, 0);
        Click(book, dialdir::kDeleteButton);
        Click(book, dialdir::kDeleteButton);
        afterDelete = Count(book);
        Click(book, IDCANCEL);
    });
    EXPECT_EQ(afterDelete, 1);
    // Guards the index below. Exactly two boxes also means that neither the refused nor the
    // carried-out delete reported an error.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1].text, "Delete the entry \"Office (new)\"?");
    EXPECT_EQ(Book(), std::string(kHeader) + "Home\t555 0199\t0\n");
    // A new book is first written under this name; none may be left once the change is made.
    EXPECT_FALSE(HasFile("Dialdir.qz.tmp"));
}

TEST_F(PhoneBookPick, AnEntryWithoutNameOrNumberIsRefusedAndTheEditorStaysOpen) {
    WriteBook("");
    bool stillOpen = false;
    platform::testing::QueueDialogAction(dialdir::kEntryDialog, [&](Hwnd editor) {
        // A number of blanks only counts as missing. FillEntry ends with OK, so the refusal has
        // already happened when the next line runs.
        FillEntry(editor, "Office", "   ", 0);
        stillOpen = IsWindow(editor);
        // The focus must be on the field that is at fault, here the number.
        const bool numberFocused = GetFocus() == GetDlgItem(editor, dialdir::kNumberEdit);
        EXPECT_TRUE(numberFocused);
        // The refused editor is still running and has to be closed before the Add click in the
        // book can return.
        Click(editor, IDCANCEL);
    });
    int count = -1;
    PickFromKeypad([&](Hwnd book) {
        Click(book, dialdir::kAddButton);
        count = Count(book);
        Click(book, IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"An entry needs a name and a number."});
    EXPECT_EQ(Book(), kHeader);
}

TEST_F(PhoneBookPick, WithNothingChosenDialEditAndDeleteDoNothing) {
    WriteBook("");
    // Starts with the value that fails, so the check cannot pass if the book never opens.
    bool dialEnabled = true;
    const auto r = PickFromKeypad([&](Hwnd book) {
        dialEnabled = IsWindowEnabled(GetDlgItem(book, IDOK));
        // Click sends WM_COMMAND straight to the dialog, past the disabled button, so the handler
        // itself has to ignore a dial with nothing selected. The same goes for the two clicks
        // below.
        Click(book, IDOK);
        Click(book, dialdir::kEditButton);
        Click(book, dialdir::kDeleteButton);
        EXPECT_TRUE(IsWindow(book));
        Click(book, IDCANCEL);
    });
    EXPECT_FALSE(dialEnabled);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(LastDialog(dialdir::kEntryDialog), nullptr);
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(PhoneBookPick, DamagedLinesAreDroppedAndTheFileIsKeptBeforeItIsWritten) {
    // Two of the five lines survive: Office and Last. The others lack tabs, carry the speed 9 or
    // hold a zero byte. The length 16 is given because a string built from the bare literal would
    // end at that zero.
    const std::string damaged = std::string(kHeader) +
                                "Office\t555 0100\t0\r\n"       // a CR before the LF is fine
                                "no tabs here\n"
                                "Bad speed\t555\t9\n" +
                                std::string("Zero\0byte\t555\t0\n", 16) +
                                "Last\t555 0199\t1";             // no LF at the end
    WriteFile("Dialdir.qz", damaged);
    // Reading alone leaves the file as it was; this Add forces the write that drops the damaged
    // lines for good.
    platform::testing::QueueDialogAction(dialdir::kEntryDialog, [](Hwnd editor) { FillEntry(editor, "New", "1", 0); });
    int listed = 0;
    PickFromKeypad([&](Hwnd book) {
        listed = Count(book);
        Click(book, dialdir::kAddButton);
        Click(book, IDCANCEL);
    });
    EXPECT_EQ(listed, 2);
    EXPECT_TRUE(BoxTexts().empty());
    // The rewrite evens out the form too: the CR is gone, Last has gained its LF and the new entry
    // follows.
    EXPECT_EQ(Book(), std::string(kHeader) + "Office\t555 0100\t0\nLast\t555 0199\t1\nNew\t1\t0\n");
    // The backup must equal the old file byte for byte, because the dropped lines are found
    // nowhere else.
    EXPECT_EQ(ReadText("Dialdir.qz.bak"), damaged);
}

// Declared ahead because the two types need each other: a FailureCase takes the fixture in
// prepare, and the fixture has FailureCase as its parameter.
class PhoneBookFailure;

struct FailureCase {
    const char* title;
    std::function<void(PhoneBookFailure&)> prepare;   // before the keypad opens
    int failAllocations;                              // made to fail as the phone-book key is pressed
    // Null where the book is not expected to open; no action is then queued for it.
    std::function<void(Hwnd)> inBook;                 // in the Phone Book, when it opens
    // Compared only in the rows that have inBook.
    int result;
    // The full list of boxes in the order shown, questions included, so an extra message fails the
    // row as well.
    std::vector<std::string> messages;
};

// Opens the environment's protected helpers to the prepare functions, which are not members of the
// fixture.
class PhoneBookFailure : public PhoneBookEnv, public ::testing::WithParamInterface<FailureCase> {
public:
    // Writes the book and hides the base class's Book(), which reads it; the test therefore names
    // PhoneBookEnv::Book() in full.
    void Book(const std::string& entries) { WriteBook(entries); }
    // Writes the text as given, without the header line that Book adds, so a row can supply a
    // wrong header of its own.
    void File(const std::string& text) { WriteFile("Dialdir.qz", text); }
    fs::path Scratch() const { return scratch_; }
    // The temporary file's name is taken by a folder: no new book can be written.
    void BlockWrites() {
        fs::create_directory(scratch_ / "Dialdir.qz.tmp");
        // The file inside keeps the folder from being taken away by a plain remove, which only
        // works on an empty one.
        std::ofstream(scratch_ / "Dialdir.qz.tmp" / "keep") << "x";
    }
};

TEST_P(PhoneBookFailure, GivesItsResultAndMessage) {
    const FailureCase& c = GetParam();
    c.prepare(*this);
    // Looked at after prepare, which may have made a book, removed the folder or put a directory
    // in the book's place. Only a regular file has contents to compare later.
    const bool hadBook = fs::is_regular_file(scratch_ / "Dialdir.qz");
    const std::string before = hadBook ? PhoneBookEnv::Book() : "";
    const auto r = PickFromKeypad(c.inBook, c.failAllocations);
    if (c.inBook) {
        EXPECT_EQ(r, c.result);
    }
    EXPECT_EQ(BoxTexts(), c.messages);
    EXPECT_EQ(LastDialog(kDialling), nullptr) << "nothing dialled";
    if (hadBook) {
        EXPECT_EQ(PhoneBookEnv::Book(), before) << "the book on disk is untouched";
    }
}

// The first five rows fail while the book is being opened, the last two on a change made in it. A
// failed write gives -3, and the entry that was to be added or deleted leaves no trace on disk.
INSTANTIATE_TEST_SUITE_P(
    Files, PhoneBookFailure,
    ::testing::Values(
        FailureCase{"NoFolderToMakeItIn", [](PhoneBookFailure& e) { fs::remove_all(e.Scratch()); }, 0, nullptr, -1,
                    {"Unable To Create A Phone Book File"}},
        FailureCase{"NotAFile", [](PhoneBookFailure& e) { fs::create_directory(e.Scratch() / "Dialdir.qz"); }, 0,
                    nullptr, -2, {"Unable To Open Existing Phone Book"}},
        FailureCase{"NotAPhoneBook", [](PhoneBookFailure& e) { e.File("[Phone]\nOffice=5550100\n"); }, 0, nullptr,
                    -4, {"Unable To Read From The PhoneBook.QZ File"}},
        FailureCase{"ANewerVersion",
                    [](PhoneBookFailure& e) { e.File("PC Corvane Phone Book\t2\nOffice\t1\t0\t+\n"); }, 0,
                    nullptr, -4, {"Unable To Read From The PhoneBook.QZ File"}},
        FailureCase{"NoMemoryForTheEntries", [](PhoneBookFailure& e) { e.Book("Office\t555 0100\t0\n"); }, 1,
                    nullptr, -5, {"Unable To Allocate Enough Memory For The Phone Book"}},
        FailureCase{"AnAddThatCannotBeWritten",
                    [](PhoneBookFailure& e) {
                        e.Book("Office\t555 0100\t0\n");
                        // Blocked only once the book is in place, so that it opens normally and
                        // the Add is the first thing to fail.
                        e.BlockWrites();
                        platform::testing::QueueDialogAction(
                            dialdir::kEntryDialog, [](Hwnd editor) { FillEntry(editor, "Home", "555 0199", 0); });
                    },
                    0, [](Hwnd book) { Click(book, dialdir::kAddButton); }, -3,
                    {"Unable To Write To The PhoneBook.QZ file"}},
        FailureCase{"ADeleteThatCannotBeWritten",
                    [](PhoneBookFailure& e) {
                        e.Book("Office\t555 0100\t0\n");
                        e.BlockWrites();
                        // Without the Yes the delete would stop at its question and never try to
                        // write.
                        platform::testing::QueueMessageBoxAnswer(IDYES);
                    },
                    0, [](Hwnd book) { Click(book, dialdir::kDeleteButton); }, -3,
                    {"Delete the entry \"Office\"?", "Unable To Write To The PhoneBook.QZ file"}}),
    [](const auto& info) { return std::string(info.param.title); });

}  // namespace
