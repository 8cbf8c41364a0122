// The progress dialog's words: bytes done of the total, the share, the rate and
// the time left, as a person reads them.
#include <algorithm>
#include <cstdio>
#include <string>

#include "components/filepass/filepass.h"

namespace filepass {

namespace {

// 1234567 as "1,234,567".
std::string Grouped(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string RateText(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1024.0 * 1024.0) std::snprintf(text, sizeof text, "%.1f MB/s", bytesPerSecond / (1024.0 * 1024.0));
    else if (bytesPerSecond >= 1024.0) std::snprintf(text, sizeof text, "%.0f KB/s", bytesPerSecond / 1024.0);
    else std::snprintf(text, sizeof text, "%.0f bytes/s", bytesPerSecond);
    return text;
}

std::string TimeLeftText(std::uint64_t seconds) {
    if (seconds < 60) return std::to_string(seconds) + " s left";
    return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s left";
}

}  // namespace

std::string ProgressText(std::uint64_t done, std::uint64_t total, std::uint64_t movedBytes, std::uint32_t movedMs) {
    std::string text = Grouped(done);
    if (total > 0) text += " of " + Grouped(total);
    text += " bytes";
    if (total > 0) text += " (" + std::to_string(std::min<std::uint64_t>(done * 100 / total, 100)) + " %)";
    // A rate and a time left only once there is something to judge them by.
    if (movedMs >= 500 && movedBytes > 0) {
        const double rate = static_cast<double>(movedBytes) * 1000.0 / movedMs;
        text += ", " + RateText(rate);
        if (total > done) text += ", " + TimeLeftText(static_cast<std::uint64_t>((total - done) / rate + 0.999));
    }
    return text;
}

}  // namespace filepass
