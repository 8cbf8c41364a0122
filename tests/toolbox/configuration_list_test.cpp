// The edits of a user-defined toolbox list: appending, finding and dropping
// entries, also of lists read from a settings file that hold an id twice.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_env.h"
#include "app/settings.h"
#include "platform/memory.h"
#include "toolbox/toolbox_list.h"

namespace configuration_list_test {
namespace {

// Edits user-defined toolbox lists held in global memory blocks and reads the ids back after each
// step. An empty list is the handle 0: the first ListAdd creates the block and removing the last
// entry frees it, so the functions change the caller's handle. Make builds a block through the
// settings text format, which also allows lists with a repeated id, and Ids turns a list that
// can't be read into an empty vector.
class ToolboxList : public apptest::AppEnv {
protected:
    static platform::Hglobal Make(const std::vector<std::uint16_t>& ids) {
        return app::BuildUserToolboxList(static_cast<std::uint16_t>(ids.size()), app::FormatUserToolboxIds(ids));
    }
    static std::vector<std::uint16_t> Ids(platform::Hglobal list) {
        return app::ReadUserToolboxList(list).value_or(std::vector<std::uint16_t>{});
    }
};

TEST_F(ToolboxList, AddingAndRemovingKeepThePickOrder) {
    const std::size_t blocks = platform::GlobalBlockCount();
    platform::Hglobal list = 0;
    EXPECT_FALSE(toolbox::ListContains(list, 12));
    // Both edits return the number of entries afterwards, not a position.
    EXPECT_EQ(toolbox::ListAdd(list, 12), 1);
    EXPECT_EQ(toolbox::ListAdd(list, 10), 2);
    EXPECT_EQ(toolbox::ListAdd(list, 22), 3);
    EXPECT_EQ(Ids(list), (std::vector<std::uint16_t>{12, 10, 22}));
    EXPECT_TRUE(toolbox::ListContains(list, 10));
    EXPECT_EQ(toolbox::ListRemove(list, 10), 2);
    EXPECT_EQ(Ids(list), (std::vector<std::uint16_t>{12, 22}));
    EXPECT_FALSE(toolbox::ListContains(list, 10));
    EXPECT_EQ(toolbox::ListRemove(list, 12), 1);
    EXPECT_EQ(toolbox::ListRemove(list, 22), 0);
    EXPECT_EQ(list, 0) << "the last entry's removal frees the block";
    EXPECT_EQ(platform::GlobalBlockCount(), blocks);
    // No list at all gives nullopt, which differs from the 0 returned when a removal has just
    // emptied one.
    EXPECT_EQ(toolbox::ListRemove(list, 22), std::nullopt);
}

TEST_F(ToolboxList, AStoredListWithAnIdTwiceOrAnIdAbsent) {
    platform::Hglobal twice = Make({10, 12, 10, 30});
    // Both entries with id 10 go in one call, so four entries become two.
    EXPECT_EQ(toolbox::ListRemove(twice, 10), 2) << "the count is what is left";
    EXPECT_EQ(Ids(twice), (std::vector<std::uint16_t>{12, 30}));
    platform::GlobalFree(twice);

    platform::Hglobal only = Make({10, 10});
    EXPECT_EQ(toolbox::ListRemove(only, 10), 0);
    // One removal takes out both copies, which empties the list and sets the handle to 0; nothing
    // is left to free.
    EXPECT_EQ(only, 0);

    platform::Hglobal absent = Make({12, 30});
    // An id that isn't there is no error: the unchanged count comes back.
    EXPECT_EQ(toolbox::ListRemove(absent, 44), 2);
    EXPECT_EQ(Ids(absent), (std::vector<std::uint16_t>{12, 30}));
    platform::GlobalFree(absent);
}

}  // namespace
}  // namespace configuration_list_test
