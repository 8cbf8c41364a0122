// The running program for the link tests (the app's test environment), with the far
// end of its in-memory line and a few readers of what the link showed.
#pragma once

#include <string>
#include <vector>

#include "app/app_env.h"
#include "link/link.h"
#include "platform/dialog.h"
#include "protocol/receive.h"

namespace linktest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class LinkEnv : public apptest::AppEnv {
protected:
    static constexpr const char* kLineName = "app-line";

    // The far end sends bytes; the driver notifies as a real line would (at ten
    // bytes, or when the line falls quiet), and the notifications are handled.
    void PeerSends(const Bytes& bytes) {
        platform::testing::MemoryPortFeed(kLineName, bytes);
        platform::testing::MemoryPortQuiet(kLineName);
        platform::testing::ProcessPendingMessages();
    }

    // Advances the test clock second by second, handling the timers on the way.
    static void Seconds(int n) {
        for (int i = 0; i < n; ++i) {
            platform::testing::AdvanceClock(1000);
            platform::testing::ProcessPendingMessages();
        }
    }

    static const platform::testing::ShownDialog* LastDialog(int templateId) {
        const auto& shown = platform::testing::ShownDialogs();
        for (auto it = shown.rbegin(); it != shown.rend(); ++it)
            if (it->templateId == templateId) return &*it;
        return nullptr;
    }

    static bool ShowedText(const platform::testing::ShownDialog* d, const std::string& text) {
        if (!d) return false;
        for (const auto& t : d->staticTexts)
            if (t == text) return true;
        return false;
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : Boxes()) out.push_back(b.text);
        return out;
    }

    line::LinkConfig& Link() { return app::State().linkConfig; }
};

}  // namespace linktest
