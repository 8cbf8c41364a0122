// ZMODEM sessions, both sides ours, stepped in turn over two joined in-memory lines
// on the test clock: files of every subpacket shape arrive byte-identical in either
// check and with a receiver that cannot stream; damage and losses anywhere are
// repaired from the first bad byte (ZRPOS); a refused offer, a cancel from either
// side, silence and a sender whose data is shorter than its size end both sides
// with the right result, and a full disk with a disk error.
#include <signal.h>
#include <sys/resource.h>

#include "components/filepass/file_transfer.h"
#include "stepped_sides.h"
#include "two_lines.h"

namespace {

using namespace filepass;
using transfertest::FileBytes;
using transfertest::Stream;
namespace z = filepass::zmodem;
namespace fs = std::filesystem;

// What lrzsz's rz says it can do: full duplex, overlapped writing, CRC-32.
constexpr std::uint8_t kCan = z::CANFDX | z::CANOVIO | z::CANFC32;

class Zmodem : public transfertest::SteppedSides {
protected:
    // The headers in a stream of one side, in order (their subpackets left out).
    std::vector<std::uint8_t> HeaderTypes(const Stream& s) {
        z::Decoder d;
        std::vector<std::uint8_t> types;
        for (std::uint8_t b : s)
            if (const z::Event e = d.feed(b); e.kind == z::Event::Kind::Header) types.push_back(e.header.type);
        return types;
    }
    std::size_t CountHeaders(const Stream& s, std::uint8_t type) {
        const auto types = HeaderTypes(s);
        return static_cast<std::size_t>(std::count(types.begin(), types.end(), type));
    }
    // Plays a receiver for the sender on the sending port: says ZRINIT with the given
    // flags and, once offered the file, asks for it from position.
    void Answer(Transfer& sender, std::uint8_t f0, std::uint8_t f1 = 0, std::uint32_t position = 0) {
        Stream script;
        z::Encoder().hexHeader(z::Header::Flags(z::ZRINIT, f0, f1), script);
        platform::testing::MemoryPortFeed("sending", script);
        for (int i = 0; i < 5; ++i) sender.poll();
        ASSERT_EQ(HeaderTypes(platform::testing::MemoryPortTake("sending")), std::vector<std::uint8_t>{z::ZFILE});
        AskFrom(position);
    }
    void AskFrom(std::uint32_t position) {
        Stream script;
        z::Encoder().hexHeader(z::Header::At(z::ZRPOS, position), script);
        platform::testing::MemoryPortFeed("sending", script);
    }
};

struct Shape {
    const char* name;
    std::size_t size;
    bool crc32;
    std::uint16_t receiverBuffer;
    bool escapeControls = false;
};

class ZmodemShapes : public Zmodem, public ::testing::WithParamInterface<Shape> {};

TEST_P(ZmodemShapes, ArriveByteIdentical) {
    const Shape& shape = GetParam();
    const std::string bytes = FileBytes(shape.size, 3);
    FileSender sender(sendPort_, Source(bytes), "IN.BIN");
    z::ReceiveOptions options;
    options.crc32 = shape.crc32;
    options.bufferSize = shape.receiverBuffer;
    options.escapeControls = shape.escapeControls;
    FileReceiver receiver(receivePort_, Target(), options);
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_TRUE(Received() == bytes) << "the file differs";
    EXPECT_EQ(receiver.bytesDone(), bytes.size());
    // ZMODEM from the first frame: the receiver's ZRINIT, the sender's binary headers.
    ASSERT_GE(lines_.sentByA_.size(), 3u);
    EXPECT_EQ(lines_.sentByA_[0], z::ZPAD);
    EXPECT_EQ(lines_.sentByA_[2], shape.crc32 ? z::ZBIN32 : z::ZBIN);
    EXPECT_EQ(std::count(lines_.sentByB_.begin(), lines_.sentByB_.end(), CRC_START), 0) << "no YMODEM prompt";
    if (shape.escapeControls) {
        // Up to the session's end, a hex ZFIN whose line end is raw by its form.
        const auto& s = lines_.sentByA_;
        const Stream hex{z::ZPAD, z::ZPAD, z::ZDLE, z::ZHEX};
        const auto fin = std::find_end(s.begin(), s.end(), hex.begin(), hex.end());
        const auto end = static_cast<std::size_t>(fin - s.begin());
        for (std::size_t i = 1; i < end; ++i)
            if ((s[i] & 0x60) == 0 && s[i] != z::ZDLE && s[i - 1] != z::ZDLE) {
                ADD_FAILURE() << "a raw control byte " << int(s[i]) << " at " << i;
                break;
            }
    }
    if (shape.receiverBuffer) {
        EXPECT_GE(CountHeaders(lines_.sentByB_, z::ZACK), bytes.size() / shape.receiverBuffer) << "a ZACK a segment";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ZmodemShapes,
    ::testing::Values(Shape{"Empty", 0, true, 0}, Shape{"OneByte", 1, true, 0}, Shape{"Bytes1023", 1023, true, 0},
                      Shape{"Bytes1024", 1024, true, 0}, Shape{"Bytes1025", 1025, true, 0},
                      Shape{"Bytes300K", 300 * 1024 + 7, true, 0}, Shape{"Crc16", 70000, false, 0},
                      Shape{"ReceiverWithABuffer", 70000, true, 4096},
                      Shape{"EveryControlEscaped", 70000, true, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Faults on the line that the session gets over. The sender's stream begins with the
// ZFILE frame (about 60 bytes); the receiver's with ZRINIT (21 bytes) and ZRPOS (20).
struct LineFault {
    const char* name;
    bool towardsReceiver;
    std::function<transfertest::Fault()> make;
    bool zrposAgain;   // the receiver had to ask again from a position
};

class ZmodemFaults : public Zmodem, public ::testing::WithParamInterface<LineFault> {};

TEST_P(ZmodemFaults, AreRepairedFromTheFirstBadByte) {
    const LineFault& f = GetParam();
    (f.towardsReceiver ? lines_.aToB_ : lines_.bToA_) = f.make();
    const std::string bytes = FileBytes(150 * 1024, 5);
    FileSender sender(sendPort_, Source(bytes), "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::Complete);
    EXPECT_EQ(receiver.outcome(), Outcome::Complete);
    EXPECT_TRUE(Received() == bytes) << "the file differs";
    EXPECT_EQ(CountHeaders(lines_.sentByB_, z::ZRPOS) > 1, f.zrposAgain);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ZmodemFaults,
    ::testing::Values(
        LineFault{"DataByteChanged", true, [] { return transfertest::FlipByteAt(40000); }, true},
        LineFault{"DataBytesLost", true, [] { return transfertest::LoseBytesAt(70000, 30); }, true},
        LineFault{"OfferChanged", true, [] { return transfertest::FlipByteAt(20); }, false},
        LineFault{"ReceiverInitLost", false, [] { return transfertest::LoseBytesAt(0, 21); }, false},
        LineFault{"FirstPositionLost", false, [] { return transfertest::LoseBytesAt(25, 5); }, true},
        LineFault{"OneByteInAThousandChanged", true, [] { return transfertest::Noise(1e-3, 9); }, true},
        // Data sent raw to our receiver: a line that eats flow-control bytes makes it
        // ask for one place again and again, and the sender escapes them from then on;
        // XONs put in on the way are told apart from data by the subpacket's check.
        LineFault{"FlowControlBytesEaten", true, [] { return transfertest::EatFlowControl(); }, true},
        LineFault{"XonsPutInOnTheWay", true, [] { return transfertest::PutInXonEvery(200); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// What the sender's data looks like to each kind of receiver, told by its ZRINIT
// alone: only ours (both bits of kTakesRaw, CRC-32, no escaped controls) gets
// flow-control bytes and DLE raw; lrzsz's rz (its ZRINIT as it sends it), a receiver
// with only one of the bits set, or one asking for CRC-16 or escaped controls gets
// them escaped.
struct ZrinitCase {
    const char* name;
    std::uint8_t f0;
    std::uint8_t f1;
    bool raw;
};

class ZmodemRawData : public Zmodem, public ::testing::WithParamInterface<ZrinitCase> {};

TEST_P(ZmodemRawData, IsSentOnlyToAReceiverThatSaysItTakesIt) {
    const ZrinitCase& c = GetParam();
    // Each byte that a line might eat, among others.
    std::string bytes = FileBytes(3000, 11);
    for (std::size_t i = 0; i < bytes.size(); i += 10) bytes[i] = "\x10\x11\x13\x90\x91\x93"[i / 10 % 6];
    FileSender sender(sendPort_, Source(bytes), "IN.BIN");
    Answer(sender, c.f0, c.f1);
    for (int i = 0; i < 5; ++i) sender.poll();
    const Stream data = platform::testing::MemoryPortTake("sending");
    ASSERT_EQ(HeaderTypes(data), (std::vector<std::uint8_t>{z::ZDATA, z::ZEOF}));
    auto mightBeEaten = [](std::uint8_t b) { return (b & 0x7F) == 0x10 || (b & 0x7F) == 0x11 || (b & 0x7F) == 0x13; };
    const auto inFile = static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), mightBeEaten));
    const auto raw = static_cast<std::size_t>(std::count_if(data.begin(), data.end(), mightBeEaten));
    EXPECT_EQ(raw, c.raw ? inFile : 0u) << "each one raw, or none";
    // Read as the receiver it spoke to would: the data is the file's.
    z::Decoder decoder;
    z::ReceiveOptions options;
    options.crc32 = (c.f0 & z::CANFC32) != 0;
    options.escapeControls = (c.f0 & z::ESCCTL) != 0;
    decoder.rawData(c.raw && z::OffersRaw(options));
    std::string got;
    for (std::uint8_t b : data) {
        const z::Event e = decoder.feed(b);
        ASSERT_NE(e.kind, z::Event::Kind::BadData);
        if (e.kind == z::Event::Kind::Data) got.append(decoder.data().begin(), decoder.data().end());
    }
    EXPECT_TRUE(got == bytes) << "the data differs";
}

INSTANTIATE_TEST_SUITE_P(Receivers, ZmodemRawData,
                         ::testing::Values(ZrinitCase{"Ours", kCan, z::kTakesRaw, true},
                                           ZrinitCase{"Rz", kCan, 0, false},
                                           ZrinitCase{"OneBitOnly", kCan, 0x80, false},
                                           ZrinitCase{"OtherBitOnly", kCan, 0x40, false},
                                           ZrinitCase{"Crc16", z::CANFDX | z::CANOVIO, z::kTakesRaw, false},
                                           ZrinitCase{"EscapedControls", kCan | z::ESCCTL, z::kTakesRaw, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Our receiver says it takes data raw unless it asks for CRC-16 or escaped controls, or is told not to.
TEST_F(Zmodem, OurReceiverOffersRawDataInItsZrinit) {
    struct Case {
        bool crc32, escapeControls, takeRaw, offered;
    };
    for (const Case c : {Case{true, false, true, true}, Case{false, false, true, false}, Case{true, true, true, false},
                         Case{true, false, false, false}}) {
        z::ReceiveOptions options;
        options.crc32 = c.crc32;
        options.escapeControls = c.escapeControls;
        options.takeRaw = c.takeRaw;
        z::Decoder decoder;
        z::Event e;
        for (std::uint8_t b : z::InitFrame(options))
            if (const z::Event got = decoder.feed(b); got.kind == z::Event::Kind::Header) e = got;
        ASSERT_EQ(e.header.type, z::ZRINIT);
        EXPECT_EQ(e.header.f1(), c.offered ? z::kTakesRaw : 0) << c.crc32 << c.escapeControls << c.takeRaw;
    }
}

// A receiver that answers nothing to a full window (its ZACK lost on the way, or it
// missed the frame's start): the sender goes again from what was confirmed, with a
// header of its own, once what it sent had time to arrive and be answered, well
// before the stall limit.
TEST_F(Zmodem, AnUnansweredWindowIsSentAgainFromWhatWasConfirmed) {
    FileSender sender(sendPort_, Source(FileBytes(40000, 4)), "IN.BIN", {9600, false});
    Answer(sender, kCan);
    const std::uint32_t start = platform::GetTickCount();
    z::Decoder decoder;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> frames;   // (when, from where)
    std::size_t sent = 0;
    while (sender.poll() && frames.size() < 2 && platform::GetTickCount() - start < kStallLimit) {
        const Stream out = platform::testing::MemoryPortTake("sending");
        sent += out.size();
        for (std::uint8_t b : out)
            if (const z::Event e = decoder.feed(b); e.kind == z::Event::Kind::Header && e.header.type == z::ZDATA)
                frames.emplace_back(platform::GetTickCount() - start, e.header.position());
        platform::PollStep();
    }
    ASSERT_EQ(frames.size(), 2u) << "sent again";
    EXPECT_EQ(frames[1].second, 0u) << "from what was confirmed";
    // A window at 9600 bit/s is 4096 bytes (4.3 s of the line), and the answer's margin 3 s.
    EXPECT_GE(frames[1].first, z::kAnswerMargin + 4096 * 10000 / 9600 - 100);
    EXPECT_LT(frames[1].first, z::kAnswerMargin + 4096 * 10000 / 9600 + 1500);
    EXPECT_LT(sent, 2u * 4096u + 1000u) << "a window each time";
    EXPECT_FALSE(sender.outcome());
}

// A ZRPOS flushes what the sender still had queued, and the line may stop inside an
// escape: the header that starts again reads as a header after a ZDLE cut short
// (which would take its first byte as the escaped one), to rz and to ours.
TEST_F(Zmodem, TheHeaderAfterAFlushIsReadWhereTheLineStoppedInsideAnEscape) {
    FileSender sender(sendPort_, Source(FileBytes(40000, 6)), "IN.BIN", {57600, false});
    Answer(sender, kCan);
    for (int i = 0; i < 5; ++i) sender.poll();
    const Stream before = platform::testing::MemoryPortTake("sending");
    const auto escape = std::find(before.begin() + 100, before.end(), z::ZDLE);   // inside the data
    ASSERT_NE(escape, before.end());
    AskFrom(1000);
    for (int i = 0; i < 5; ++i) sender.poll();
    const Stream again = platform::testing::MemoryPortTake("sending");
    Stream line(before.begin(), escape + 1);   // up to a ZDLE, and the rest flushed
    line.insert(line.end(), again.begin(), again.end());
    z::Decoder decoder;
    std::vector<std::uint32_t> frames;
    for (std::uint8_t b : line)
        if (const z::Event e = decoder.feed(b); e.kind == z::Event::Kind::Header && e.header.type == z::ZDATA)
            frames.push_back(e.header.position());
    EXPECT_EQ(frames, (std::vector<std::uint32_t>{0, 1000}));
}

// The sender's ZEOF or ZFIN lost, or the receiver's ZRINIT after the file: the ends
// are asked for again, and the file stays whole.
TEST_F(Zmodem, LostEndsAreAskedForAgain) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        platform::testing::MemoryPortTake("sending");
        platform::testing::MemoryPortTake("receiving");
        lines_ = transfertest::JoinedLines("sending", "receiving");
        const std::string bytes = FileBytes(5000, which);
        FileSender sender(sendPort_, Source(bytes), "IN.BIN");
        FileReceiver receiver(receivePort_, Target());
        // Drop the first header of the given type on its way.
        const std::uint8_t type = which == 0 ? z::ZEOF : which == 1 ? z::ZFIN : z::ZRINIT;
        const bool fromSender = which < 2;
        auto decoder = std::make_shared<z::Decoder>();
        auto dropped = std::make_shared<bool>(false);
        auto seen = std::make_shared<int>(0);
        transfertest::Fault drop = [=](Stream& chunk, std::size_t) {
            if (*dropped) return;
            for (std::size_t i = 0; i < chunk.size(); ++i) {
                const z::Event e = decoder->feed(chunk[i]);
                // The receiver's first ZRINIT opens the session: its second is the one after the file.
                if (e.kind == z::Event::Kind::Header && e.header.type == type && ++*seen == (type == z::ZRINIT ? 2 : 1)) {
                    *dropped = true;
                    chunk.erase(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(i + 1));
                    return;
                }
            }
        };
        (fromSender ? lines_.aToB_ : lines_.bToA_) = drop;
        Run(&sender, &receiver);
        EXPECT_TRUE(*dropped);
        EXPECT_EQ(sender.outcome(), Outcome::Complete);
        EXPECT_EQ(receiver.outcome(), Outcome::Complete);
        EXPECT_TRUE(Received() == bytes) << "the file differs";
    }
}

TEST_F(Zmodem, ARefusedOfferEndsBothSidesAndNoFileIsWritten) {
    FileSender sender(sendPort_, Source(FileBytes(20000)), "SALES.PRS");
    z::ReceiveOptions options;
    std::vector<Offer> asked;
    options.accept = [&](const Offer& offer) {
        asked.push_back(offer);
        return false;
    };
    FileReceiver receiver(receivePort_, Target(), options);
    Run(&sender, &receiver);
    EXPECT_EQ(sender.outcome(), Outcome::CancelledByPeer);
    EXPECT_EQ(receiver.outcome(), Outcome::CancelledHere);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].name, "SALES.PRS");
    EXPECT_EQ(asked[0].size, 20000u);
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_EQ(CountHeaders(lines_.sentByB_, z::ZSKIP), 1u);
    EXPECT_EQ(CountHeaders(lines_.sentByA_, z::ZDATA), 0u) << "no data was sent";
}

// Either side's user cancels mid-file: the other side hears it at once.
class ZmodemCancelling : public Zmodem, public ::testing::WithParamInterface<bool> {};

TEST_P(ZmodemCancelling, EndsBothSidesAndTellsThePeer) {
    const bool receiverCancels = GetParam();
    FileSender sender(sendPort_, Source(FileBytes(400 * 1024)), "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    Transfer& canceller = receiverCancels ? static_cast<Transfer&>(receiver) : sender;
    std::uint32_t cancelledAt = 0;
    std::uint32_t heardAt = 0;
    Transfer& other = receiverCancels ? static_cast<Transfer&>(sender) : receiver;
    Run(&sender, &receiver, 400000, [&] {
        if (receiver.bytesDone() >= 100000 && !cancelledAt) {
            canceller.cancel();
            cancelledAt = platform::GetTickCount();
        }
        if (other.outcome() && !heardAt) heardAt = platform::GetTickCount();
    });
    EXPECT_EQ(canceller.outcome(), Outcome::CancelledHere);
    EXPECT_EQ(other.outcome(), Outcome::CancelledByPeer);
    EXPECT_LT(receiver.bytesDone(), 400u * 1024u);
    EXPECT_LE(heardAt - cancelledAt, kQuietBeforeEnd + 100) << "at once (a receiver waits for the line's quiet)";
    platform::ComStat stat;
    platform::GetCommError(receivePort_, &stat);
    EXPECT_EQ(stat.cbInQue, 0) << "the receiver leaves nothing of the transfer on its port";
}

INSTANTIATE_TEST_SUITE_P(Sides, ZmodemCancelling, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Sender"; });

// A side whose peer falls silent mid-file gives up after the stated time without
// progress, and tells the peer.
class ZmodemSilence : public Zmodem, public ::testing::WithParamInterface<bool> {};

TEST_P(ZmodemSilence, EndsTheTransferAfterTheStallLimit) {
    const bool senderFallsSilent = GetParam();
    FileSender sender(sendPort_, Source(FileBytes(400 * 1024)), "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    std::uint32_t silentSince = 0;
    Transfer& waiting = senderFallsSilent ? static_cast<Transfer&>(receiver) : sender;
    Transfer& silent = senderFallsSilent ? static_cast<Transfer&>(sender) : receiver;
    bool going = true;
    const std::uint32_t start = platform::GetTickCount();
    while (going && platform::GetTickCount() - start < 200000) {
        if (!silentSince) {
            silent.poll();
            if (receiver.bytesDone() >= 50000) silentSince = platform::GetTickCount();
        }
        lines_.join();
        going = waiting.poll();
        lines_.join();
        platform::PollStep();
    }
    EXPECT_EQ(waiting.outcome(), Outcome::TimedOut);
    const std::uint32_t held = platform::GetTickCount() - silentSince;
    EXPECT_GE(held, kStallLimit - 5000);
    EXPECT_LE(held, kStallLimit + 2000);
}

INSTANTIATE_TEST_SUITE_P(Sides, ZmodemSilence, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "SenderSilent" : "ReceiverSilent"; });

// A sender whose offer says more than its data holds (a file that shrank, a broken
// peer): the receiver takes nothing as a file and tells the sender.
TEST_F(Zmodem, ASenderWhoseDataIsShorterThanItsSizeIsRefused) {
    FileReceiver receiver(receivePort_, Target());
    z::Encoder e;
    Stream script;
    e.binaryHeader(z::Header::Flags(z::ZFILE, z::ZCBIN), z::Check::Crc32, script);
    const std::string offer = std::string("IN.BIN") + '\0' + "5000 0 100644 0 1 5000" + '\0';
    e.subpacket(Stream(offer.begin(), offer.end()), z::ZCRCW, z::Check::Crc32, script);
    e.binaryHeader(z::Header::At(z::ZDATA, 0), z::Check::Crc32, script);
    e.subpacket(Stream(3000, 'd'), z::ZCRCE, z::Check::Crc32, script);
    e.binaryHeader(z::Header::At(z::ZEOF, 3000), z::Check::Crc32, script);
    platform::testing::MemoryPortFeed("receiving", script);
    const std::uint32_t start = platform::GetTickCount();
    while (receiver.poll() && platform::GetTickCount() - start < 60000) platform::PollStep();
    EXPECT_EQ(receiver.outcome(), Outcome::LineFailure);
    EXPECT_LE(platform::GetTickCount() - start, 2 * kQuietBeforeEnd);
    const Stream answers = platform::testing::MemoryPortTake("receiving");
    const Stream cancel = z::CancelSequence();
    ASSERT_GE(answers.size(), cancel.size());
    EXPECT_TRUE(std::equal(cancel.begin(), cancel.end(), answers.end() - static_cast<std::ptrdiff_t>(cancel.size())));
    EXPECT_EQ(CountHeaders(answers, z::ZRINIT), 1u) << "only the first: the file was not taken";
}

// A disk that fills up under the receiver (a file size limit stands in for it).
TEST_F(Zmodem, AFullDiskEndsBothSidesWithADiskError) {
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    const std::string bytes = FileBytes(200 * 1024);
    const std::string source = Source(bytes);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    FileSender sender(sendPort_, source, "IN.BIN");
    FileReceiver receiver(receivePort_, Target());
    Run(&sender, &receiver);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    EXPECT_EQ(receiver.outcome(), Outcome::DiskError);
    EXPECT_EQ(sender.outcome(), Outcome::CancelledByPeer);
}

}  // namespace
