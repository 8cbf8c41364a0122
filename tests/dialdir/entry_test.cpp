// The component's entry called directly, as the keypad calls it: the chosen entry
// fills the number and label buffers without passing their ends, and a pick that
// chooses nothing leaves them alone and asks for no speed change.
#include <cstring>

#include "phone_book_env.h"

namespace {

using namespace phonetest;
using DialdirFn = std::int16_t (*)(const char*, Hwnd, char*, char*, std::uint16_t*);

// Loads the component at run time and calls its exported function by pointer, so its return codes
// and output buffers can be checked directly.
class DialdirEntry : public PhoneBookEnv {
protected:
    void SetUp() override {
        PhoneBookEnv::SetUp();
        module_ = LoadLibrary("DIALDIR.DLL");
        ASSERT_NE(module_, 0) << "DIALDIR.so not found beside the tests";
        // The cast is unchecked, so DialdirFn must be kept in step with the exported function's
        // parameters.
        entry_ = reinterpret_cast<DialdirFn>(GetProcAddress(module_, "Dialdir"));
        ASSERT_NE(entry_, nullptr);
    }
    void TearDown() override {
        // The handle is 0 if loading failed. The library is released before the base TearDown
        // runs.
        if (module_) FreeLibrary(module_);
        PhoneBookEnv::TearDown();
    }
    // The keypad's buffers with guard bytes after each.
    struct Buffers {
        // 25 digits and a terminator, and below it 29 characters of label and a terminator, the
        // book's own field limits. Arrays of char have no padding between them, so a write one
        // byte too far lands in the guard that follows.
        char number[26];
        char numberGuard[8];
        char label[30];
        char labelGuard[8];
    };
    static Buffers Filled(char c) {
        Buffers b;
        std::memset(&b, c, sizeof b);
        return b;
    }

    Hmodule module_ = 0;
    DialdirFn entry_ = nullptr;
};

TEST_F(DialdirEntry, TheChosenEntryFillsItsBuffersAndNoMore) {
    // Both fields have their greatest length, so their terminators take the last byte of each
    // buffer.
    const std::string name(29, 'N');
    const std::string number(25, '7');
    WriteBook("Other\t1\t0\n" + name + "\t" + number + "\t6\n");
    // Queued before the call, because entry_ runs the dialog and returns only when it has closed.
    // Index 1 is the second entry, and the call returns 2 for it.
    platform::testing::QueueDialogAction(dialdir::kBookDialog, [](Hwnd book) {
        Choose(book, 1);
        Click(book, IDOK);
    });
    Buffers b = Filled('#');
    std::uint16_t speed = 3;
    EXPECT_EQ(entry_("Dialdir.qz", window_, b.number, b.label, &speed), 2);
    EXPECT_EQ(std::string(b.number), number);
    EXPECT_EQ(std::string(b.label), name);
    EXPECT_EQ(speed, 6);
    // The length is given because the guard bytes have no terminator.
    EXPECT_EQ(std::string(b.numberGuard, 8), std::string(8, '#'));
    EXPECT_EQ(std::string(b.labelGuard, 8), std::string(8, '#'));
}

TEST_F(DialdirEntry, NothingChosenLeavesTheBuffersAndAsksForNoSpeed) {
    WriteBook("Office\t555\t4\n");
    struct Call {
        const char* title;
        const char* file;
        int result;
    };
    for (const Call& c : {Call{"cancelled", "Dialdir.qz", 0}, Call{"no file name", "", -1},
                          Call{"unreadable", "KRVN.INI", -4}}) {
        SCOPED_TRACE(c.title);
        // Only the cancelled case gets as far as the dialog. An action queued for the other two
        // would stay behind and answer a later dialog.
        if (c.result == 0)
            platform::testing::QueueDialogAction(dialdir::kBookDialog, [](Hwnd book) { Click(book, IDCANCEL); });
        // An existing file whose first line is not the book's header, so the book refuses it and
        // the entry returns -4.
        WriteFile("KRVN.INI", "[Settings]\n");
        Buffers b = Filled('#');
        std::uint16_t speed = 4;   // as a previous pick left it
        EXPECT_EQ(entry_(c.file, window_, b.number, b.label, &speed), c.result);
        EXPECT_EQ(std::string(b.number, sizeof b.number), std::string(sizeof b.number, '#'));
        EXPECT_EQ(std::string(b.label, sizeof b.label), std::string(sizeof b.label, '#'));
        EXPECT_EQ(speed, 0) << "0 keeps the port's speed";
    }
    char number[26] = {};
    std::uint16_t speed = 0;
    // No dialog action is queued for this call or the next, so both must return before a dialog
    // opens.
    EXPECT_EQ(entry_("Dialdir.qz", window_, number, nullptr, &speed), 0) << "no label buffer: nothing to fill";
    // A null file name gives -1, like an empty one. The number buffer is passed twice merely to
    // have a label pointer that is not null.
    EXPECT_EQ(entry_(nullptr, window_, number, number, &speed), -1);
}

}  // namespace
