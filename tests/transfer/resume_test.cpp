// Resuming: a ZMODEM transfer that broke off (the sender gone, a cancel on either
// side) leaves its part beside the target, never under the target's name; the same
// file from the same sender then goes on from the part's end once the part is found
// to be the sender's file, and the whole file is checked at the end. A part that is
// not the sender's file, or a whole that does not match the sender's check, is not used.
#include <sys/stat.h>

#include "components/filepass/file_transfer.h"
#include "components/filepass/partial_file.h"
#include "stepped_sides.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;
using transfertest::Stream;
namespace z = filepass::zmodem;
namespace fs = std::filesystem;

constexpr std::size_t kFileSize = 300 * 1024;

class Resume : public transfertest::SteppedSides {
protected:
    // The offer our sender makes for IN.BIN as it is now.
    Offer OfferOf(const std::string& bytes) {
        struct stat st {};
        ::stat((scratch_ / "IN.BIN").c_str(), &st);
        return Offer{"IN.BIN", bytes.size(), static_cast<std::uint64_t>(st.st_mtime)};
    }
    std::string PartPath(const std::string& bytes) { return PartialFile(Target(), OfferOf(bytes)).path(); }
    // Where the sender's first ZDATA frame starts, and the ZCRC requests the receiver made.
    std::optional<std::uint32_t> FirstDataAt(const Stream& s) {
        z::Decoder d;
        for (std::uint8_t b : s)
            if (const z::Event e = d.feed(b); e.kind == z::Event::Kind::Header && e.header.type == z::ZDATA)
                return e.header.position();
        return std::nullopt;
    }
    std::vector<std::uint32_t> CrcRequests(const Stream& s) {
        z::Decoder d;
        std::vector<std::uint32_t> asked;
        for (std::uint8_t b : s)
            if (const z::Event e = d.feed(b); e.kind == z::Event::Kind::Header && e.header.type == z::ZCRC)
                asked.push_back(e.header.position());
        return asked;
    }
    void NewSession() {
        platform::testing::MemoryPortTake("sending");
        platform::testing::MemoryPortTake("receiving");
        platform::FlushComm(sendPort_, 1);
        platform::FlushComm(receivePort_, 1);
        lines_ = transfertest::JoinedLines("sending", "receiving");
    }
};

enum class Break { SenderGone, ReceiverCancels, SenderCancels };

class BrokenTransfers : public Resume, public ::testing::WithParamInterface<Break> {};

TEST_P(BrokenTransfers, GoOnFromWhereTheyStopped) {
    const std::string bytes = FileBytes(kFileSize, 31);
    const std::string source = Source(bytes);
    std::uint64_t held = 0;
    {
        FileSender sender(sendPort_, source, "IN.BIN");
        FileReceiver receiver(receivePort_, Target());
        bool broken = false;
        if (GetParam() == Break::SenderGone) {
            lines_.aToB_ = [&](Stream& chunk, std::size_t) {
                if (broken) chunk.clear();
            };
        }
        Run(&sender, &receiver, 400000, [&] {
            if (broken || receiver.bytesDone() < kFileSize / 2) return;
            broken = true;   // the sender gone: nothing of it reaches the receiver from here on
            if (GetParam() == Break::ReceiverCancels) receiver.cancel();
            if (GetParam() == Break::SenderCancels) sender.cancel();
        });
        EXPECT_NE(receiver.outcome(), Outcome::Complete);
        EXPECT_FALSE(fs::exists(Target())) << "no part under the target's name";
        held = fs::exists(PartPath(bytes)) ? fs::file_size(PartPath(bytes)) : 0;
        EXPECT_GE(held, kFileSize / 2);
        EXPECT_LT(held, kFileSize);
    }
    NewSession();
    FileSender sender(sendPort_, source, "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_TRUE(Received() == bytes) << "the file differs";
    EXPECT_FALSE(fs::exists(PartPath(bytes))) << "the part became the target";
    EXPECT_EQ(CrcRequests(lines_.sentByB_), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(held), 0}));
    EXPECT_EQ(FirstDataAt(lines_.sentByA_), held) << "the data goes on from the part's end";
    EXPECT_LT(lines_.sentByA_.size(), (kFileSize - held) * 11 / 10) << "only the rest crossed the line";
}

INSTANTIATE_TEST_SUITE_P(Breaks, BrokenTransfers,
                         ::testing::Values(Break::SenderGone, Break::ReceiverCancels, Break::SenderCancels),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Break::SenderGone: return std::string("SenderGone");
                                 case Break::ReceiverCancels: return std::string("ReceiverCancels");
                                 default: return std::string("SenderCancels");
                             }
                         });

// A part under the same name, size and time whose bytes are not the sender's: the
// sender's check of the part's length tells, and the whole file comes again.
TEST_F(Resume, APartThatIsNotTheSendersFileIsNotUsed) {
    const std::string bytes = FileBytes(kFileSize, 32);
    const std::string source = Source(bytes);
    std::string other = bytes.substr(0, 100000);
    other[5000] ^= 0x40;
    std::ofstream(PartPath(bytes), std::ios::binary) << other;
    FileSender sender(sendPort_, source, "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_TRUE(Received() == bytes) << "the file differs";
    EXPECT_EQ(CrcRequests(lines_.sentByB_), std::vector<std::uint32_t>{100000});
    EXPECT_EQ(FirstDataAt(lines_.sentByA_), 0u);
}

// A sender whose check of the whole file does not match what the part and the new
// data make: nothing is taken, and the part is dropped (it led to a wrong file).
TEST_F(Resume, AWholeThatDoesNotMatchTheSendersCheckIsNotTaken) {
    const std::string bytes = FileBytes(3000, 33);
    Source(bytes);
    const Offer offer = OfferOf(bytes);
    std::ofstream(PartPath(bytes), std::ios::binary) << bytes.substr(0, 1000);
    FileReceiver receiver(receivePort_, Target());
    auto feed = [&](const std::function<void(z::Encoder&, Stream&)>& build) {
        z::Encoder e;
        Stream s;
        build(e, s);
        platform::testing::MemoryPortFeed("receiving", s);
        for (int i = 0; i < 50; ++i) {
            receiver.poll();
            platform::PollStep();
        }
        return CrcRequests(platform::testing::MemoryPortTake("receiving"));
    };
    const auto crcOf = [&](std::size_t n) {
        return Crc32Of(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), n));
    };
    EXPECT_EQ(feed([&](z::Encoder& e, Stream& s) {
                  e.binaryHeader(z::Header::Flags(z::ZFILE, z::ZCBIN), z::Check::Crc32, s);
                  const std::string text = FormatOffer(offer);
                  e.subpacket(Stream(text.begin(), text.end()), z::ZCRCW, z::Check::Crc32, s);
              }),
              std::vector<std::uint32_t>{1000});
    EXPECT_EQ(feed([&](z::Encoder& e, Stream& s) {
                  e.binaryHeader(z::Header::At(z::ZCRC, crcOf(1000)), z::Check::Crc32, s);
              }),
              std::vector<std::uint32_t>{0});
    feed([&](z::Encoder& e, Stream& s) {
        e.binaryHeader(z::Header::At(z::ZCRC, crcOf(3000) ^ 1), z::Check::Crc32, s);
        e.binaryHeader(z::Header::At(z::ZDATA, 1000), z::Check::Crc32, s);
        e.subpacket(Stream(bytes.begin() + 1000, bytes.end()), z::ZCRCE, z::Check::Crc32, s);
        e.binaryHeader(z::Header::At(z::ZEOF, 3000), z::Check::Crc32, s);
    });
    const std::uint32_t start = platform::GetTickCount();
    while (receiver.poll() && platform::GetTickCount() - start < 10000) platform::PollStep();
    EXPECT_EQ(receiver.outcome(), Outcome::LineFailure);
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_FALSE(fs::exists(PartPath(bytes)));
}

}  // namespace
