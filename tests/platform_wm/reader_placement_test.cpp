// The start-up readers run beside the main thread, not in turns with it: a reader
// just made is kept off the processor its maker runs on, where the process has
// another one.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/testing_wm.h"

namespace {

std::vector<int> ProcessorsOf(const cpu_set_t& set) {
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    return cpus;
}

// What a reader made on a thread allowed `allowed` is given, and whether the
// platform said it moved it.
struct Placement {
    bool kept = false;
    std::vector<int> maker;
    std::vector<int> reader;
};

Placement PlaceReaderFrom(const std::vector<int>& allowed) {
    Placement result;
    std::thread maker([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : allowed) CPU_SET(cpu, &set);
        if (::sched_setaffinity(0, sizeof set, &set) != 0) return;
        std::promise<void> go;
        std::thread reader([started = go.get_future()]() mutable { started.wait(); });
        result.kept = platform::testing::StartupReaderKeptOffCaller(reader);
        cpu_set_t got;
        CPU_ZERO(&got);
        ::pthread_getaffinity_np(reader.native_handle(), sizeof got, &got);
        result.reader = ProcessorsOf(got);
        ::sched_getaffinity(0, sizeof got, &got);
        result.maker = ProcessorsOf(got);
        go.set_value();
        reader.join();
    });
    maker.join();
    return result;
}

TEST(StartupReaderPlacement, AReaderLeavesItsMakersProcessorWhereThereIsAnother) {
    cpu_set_t own;
    ASSERT_EQ(::sched_getaffinity(0, sizeof own, &own), 0);
    const std::vector<int> cpus = ProcessorsOf(own);
    if (cpus.size() < 2) GTEST_SKIP() << "one processor only";

    {
        SCOPED_TRACE("two processors: the reader has the one its maker is not on");
        const Placement p = PlaceReaderFrom({cpus[0], cpus[1]});
        ASSERT_EQ(p.maker, (std::vector<int>{cpus[0], cpus[1]}));
        EXPECT_TRUE(p.kept);
        ASSERT_EQ(p.reader.size(), 1u);
        EXPECT_TRUE(p.reader[0] == cpus[0] || p.reader[0] == cpus[1]);
    }
    {
        SCOPED_TRACE("one processor: the reader keeps it, as nothing else could run it");
        const Placement p = PlaceReaderFrom({cpus[1]});
        EXPECT_FALSE(p.kept);
        EXPECT_EQ(p.reader, (std::vector<int>{cpus[1]}));
    }
}

}  // namespace
