// Tool toggle, undo and board clear, and how undo and board clear reach the peer.
#include "annotation_env.h"

namespace annotation_test {
namespace {

class AnnotationCommands : public AnnotationEnv {};

TEST_F(AnnotationCommands, ToggleSwitchesTheToolAndTwiceReturns) {
    StartWithTool(annotation::kPointerTool);
    Connect();
    Command(annotation::kToggleToolCommand);
    EXPECT_EQ(app::State().currentTool, annotation::kDrawTool);
    Command(annotation::kToggleToolCommand);
    EXPECT_EQ(app::State().currentTool, annotation::kPointerTool);
    EXPECT_TRUE(LineBytes().empty()) << "the tool is this side's own";
}

TEST_F(AnnotationCommands, UndoAndBoardClearAreMirroredOnlyFromTheLocalCommands) {
    // Each local command is paired with the one that arrives from the peer. Both clear the list,
    // but the peer's form must send nothing, or the two sides would echo it to each other.
    const struct {
        std::uint16_t command;
        std::vector<std::uint8_t> sent;
    } cases[] = {
        {annotation::kUndoCommand, {0xC0, 0x6C, 0x03}},
        {annotation::kPeerUndoCommand, {}},
        {annotation::kBoardClearCommand, {0xC0, 0x6D, 0x03}},
        {annotation::kPeerBoardClearCommand, {}},
    };
    StartWithTool(annotation::kDrawTool);
    Connect();
    for (const auto& c : cases) {
        Drag({{10, 10}, {20, 20}});
        // Drains the packets of the drag, so the next read holds only what the command sent.
        LineBytes();
        Command(c.command);
        EXPECT_EQ(LineBytes(), c.sent) << "command " << c.command;
        // An empty list is a zero block with a count of 1, not 0, so the count alone does not tell
        // whether strokes exist.
        EXPECT_EQ(app::State().strokeBlock, 0);
        EXPECT_EQ(app::State().strokeCount, 1u);
    }
    // The last case has already cleared the list, so this undo has nothing to erase and must still
    // be mirrored.
    Command(annotation::kUndoCommand);
    EXPECT_EQ(LineBytes(), (std::vector<std::uint8_t>{0xC0, 0x6C, 0x03})) << "also with no list";
}

TEST_F(AnnotationCommands, UndoErasesTheLines) {
    StartWithTool(annotation::kDrawTool);
    SetDrawPen(3, platform::RGB(0, 0, 255));
    Drag({{10, 40}, {90, 40}});
    // Stops here if the line was never drawn, since the grey check after the undo would then prove
    // nothing.
    ASSERT_NE(Pixel(50, 40), kGrey);
    Command(annotation::kUndoCommand);
    EXPECT_EQ(Pixel(50, 40), kGrey);
}

TEST_F(AnnotationCommands, BoardClearLeavesAnEmptyBoardWithTheTitleAndTheDefaultPalette) {
    StartWithTool(annotation::kDrawTool);
    SetDrawPen(3, platform::RGB(0, 0, 255));
    platform::SetWindowText(window_, "PC Corvane Ver 1.1 - SLIDE.BMP");
    Drag({{10, 40}, {90, 40}});
    const platform::Hpalette before = app::State().currentPalette;
    Command(annotation::kBoardClearCommand);
    // The file name suffix goes with the slide.
    EXPECT_EQ(platform::GetWindowText(window_), "PC Corvane Ver 1.1");
    EXPECT_EQ(Pixel(50, 40), kGrey);
    EXPECT_EQ(Entries().size(), 0u);
    EXPECT_NE(app::State().currentPalette, 0);
    EXPECT_EQ(platform::GetPaletteSize(app::State().currentPalette), 256);
    (void)before;
}

}  // namespace
}  // namespace annotation_test
