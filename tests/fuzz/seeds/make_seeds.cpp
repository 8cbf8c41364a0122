// Writes the seed corpora of the fuzz targets, each input made by the program's
// own builders and code paths: DIBs by the picture component's builder,
// presentations by the presentation builder's format, packets by the encoder,
// settings files as the program writes them at close, phone books as the
// component saves them, and a sending side's bytes as the transfer component's
// sender puts them on the line.
//
//   fuzz_seeds CORPUS_DIR [PICTURES_DIR]
//
// PICTURES_DIR (the test pictures of tests/fixtures/make_pictures.py) adds every
// .bmp and .pcx there to the picture target's seeds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/state.h"
#include "components/dialdir/phone_book.h"
#include "components/filepass/ymodem.h"
#include "components/filepass/zmodem_receiver.h"
#include "components/filepass/zmodem_sender.h"
#include "fixtures/resource_bombs.h"
#include "harness/modem_steps.h"
#include "harness/program.h"
#include "harness/samples.h"
#include "platform/comm.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "protocol/peer_packets.h"

namespace {

namespace fs = std::filesystem;
using fuzzing::Bytes;

// Root of the output, with one subdirectory for each target. main sets it to an absolute path
// before the first Seed call, so a later change of working directory does not move the output.
fs::path corpus;

// Creates the target's directory on first use. A seed already there under the same name is
// replaced, so names must be unique within a target; seeds of names no longer written stay on
// disk.
void Seed(const std::string& target, const std::string& name, const Bytes& bytes) {
    fs::create_directories(corpus / target);
    // Binary mode keeps bytes such as 0x0A from being translated on platforms that do so.
    std::ofstream out(corpus / target / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The terminating zero of a literal is not part of the result.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The first argument is taken by value and extended, so the caller's bytes stay as they were. A
// braced argument such as {0} is a list of one byte, not a size.
Bytes Join(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// The stream buffer iterator delivers raw bytes, white space included. A file that cannot be
// opened gives an empty result, not an error.
Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void DibSeeds() {
    // A width of 19 leaves every depth with rows that need padding to a multiple of 4 bytes: 3
    // bytes become 4 at 1 bit, 10 become 12 at 4 bits, 19 become 20 at 8 bits and 57 become 60 at
    // 24 bits.
    for (const int bits : {1, 4, 8, 24}) {
        Seed("dib", "windows-" + std::to_string(bits) + "bit", fuzzing::SampleDib(19, 7, bits));
    }
    Seed("dib", "os2-4bit", fuzzing::Os2Form(fuzzing::SampleDib(13, 5, 4)));
    Seed("dib", "os2-8bit", fuzzing::Os2Form(fuzzing::SampleDib(6, 6, 8)));
    Seed("dib", "rle8", fuzzing::SampleRle8Dib(21, 9));
    Bytes topDown = fuzzing::SampleDib(8, 4, 8);
    // Bytes 8 to 11 of the header hold the height, lowest byte first, so FC FF FF FF reads as -4.
    // A negative height marks rows stored from the top down; its size must stay the 4 given to
    // SampleDib, or the pixel data would no longer match.
    for (int i = 8; i < 12; ++i) topDown[static_cast<std::size_t>(i)] = i == 8 ? 0xFC : 0xFF;   // height -4
    Seed("dib", "top-down-8bit", topDown);
    // The one-slide bomb's DIB: its header and the 16 bytes behind it.
    const Bytes slide = bombs::OneBitPresentation(1);
    Bytes header(40, 0);
    // The first header field is the header's own size, 40.
    header[0] = 40;
    // After the 2 bytes that open the presentation, a record keeps width, height, planes, depth
    // and compression at its offsets 4 to 19. Those 16 bytes go to the same offsets of the DIB
    // header; the header's remaining fields stay zero.
    std::copy(slide.begin() + 2 + 4, slide.begin() + 2 + 20, header.begin() + 4);
    Seed("dib", "bomb-32767x2048-1bit", Join(header, Bytes(slide.end() - 16, slide.end())));
}

void PresentationSeeds() {
    using fuzzing::SampleDib;
    Seed("presentation", "three-slides",
         fuzzing::SamplePresentation({SampleDib(24, 16, 8), fuzzing::SampleRle8Dib(30, 12),
                                      fuzzing::Os2Form(SampleDib(9, 9, 4))}));
    Seed("presentation", "one-24bit-slide", fuzzing::SamplePresentation({SampleDib(10, 6, 24)}));
    // 33 pixels are one bit more than a 32-bit unit holds, so each row takes 8 bytes instead of 4.
    Seed("presentation", "one-1bit-slide", fuzzing::SamplePresentation({SampleDib(33, 3, 1)}));
    Bytes skipped = fuzzing::SamplePresentation({SampleDib(4, 4, 8), SampleDib(5, 5, 4), SampleDib(6, 6, 1)});
    // The second record of another kind: it is passed over.
    const std::size_t second = 2 + (skipped[2] | (skipped[3] << 8) | (skipped[4] << 16));
    // The first record starts at offset 2 with its length in three bytes, lowest first, and that
    // length counts the length field too. With 2C 01 00 it is 300, so the second record starts at
    // 302 and its kind byte, at record offset 20, is at 322.
    skipped[second + 20] = 7;
    Seed("presentation", "kind-7-record-between", skipped);
    Seed("presentation", "bomb-one-slide-32767x2048", bombs::OneBitPresentation(1));
    Seed("presentation", "bomb-three-slides", bombs::OneBitPresentation(3));
}

void PictureSeeds(const fs::path& picturesDir) {
    Seed("picture", "windows-4bit.bmp", fuzzing::SampleBmp(fuzzing::SampleDib(11, 7, 4)));
    Seed("picture", "windows-24bit.bmp", fuzzing::SampleBmp(fuzzing::SampleDib(5, 3, 24)));
    Seed("picture", "rle8.bmp", fuzzing::SampleBmp(fuzzing::SampleRle8Dib(17, 6)));
    Seed("picture", "os2-8bit.bmp", fuzzing::SampleBmp(fuzzing::Os2Form(fuzzing::SampleDib(4, 4, 8))));
    Seed("picture", "8bit.pcx", fuzzing::SamplePcx(13, 5, false));
    Seed("picture", "24bit.pcx", fuzzing::SamplePcx(9, 4, true));
    Seed("picture", "bomb-rle8-32767x2048.bmp", bombs::EndOfBitmapRle8Bmp());
    Seed("picture", "bomb-24bit-32767x2048.pcx", bombs::OneRunPcx24());
    // The path is empty when main got no second argument; the built seeds are then the whole
    // corpus.
    if (picturesDir.empty()) return;
    // Only the directory itself is read, not those below it. A path that cannot be opened as a
    // directory throws, which ends the run.
    for (const auto& entry : fs::directory_iterator(picturesDir)) {
        const std::string ext = entry.path().extension().string();
        // The extension is compared by exact case, so PIC.BMP is passed over. A picture keeps its
        // file name and replaces a built seed of the same name.
        if (ext == ".bmp" || ext == ".pcx") Seed("picture", entry.path().filename().string(), ReadFile(entry.path()));
    }
}

// KRVN.INI and MODEMS.INI as the program writes them at close, after a start from
// settings a user could have made, then a zero byte between them.
void SettingsSeeds() {
    struct Start {
        const char* name;
        const char* krvn;
        const char* modems;
    };
    const Start starts[] = {
        {"first-run", "", ""},
        {"user-toolbox-menu-and-colours",
         "[DefWindow]\nDisplayState=1\nDisplayX=-20\nDisplayY=40\nDisplayWidth=500\nDisplayHeight=300\n"
         "[DefConfig]\nToolBoxConf=2\nMenuConf=1\nIcons=3\nDefIcons=12*10*30*\nUserToolConfig=1\n"
         "[DefToolNum]\nToolIndex=1\n[Draw]\nTool=1\nColor=16711680\nWidth=5\nFill=1\n",
         "[Ports]\nPortNum=COM1\nPortSet=-234\n[Modems]\nDefault Modem=Null Modem\n"},
        {"maximised-with-modem-types", "[DefWindow]\nDisplayState=2\n",
         "[Ports]\nPortNum=COM2\nPortSet=4800\n[Modems]\nDefault Modem=Null Modem\n[ModemTypes]\nHayes_Smart=\n"
         "Fast_Modem=\n[Hayes_Smart]\nName=Hayes Smart\nInit=ATZ\nPrefix=ATDT\nSuffix=S0=1\nHangup=ATH0\n"
         "[Fast_Modem]\nName=Fast Modem\nInit=AT&F\nPrefix=ATDP\nSuffix=\nHangup=+++ATH\n"},
    };
    for (const Start& s : starts) {
        // Closing writes both settings files, so a running program has to end before the starting
        // settings are written, or it would overwrite them. From the second pass on this call
        // finds the program already ended.
        fuzzing::EndProgram();
        fuzzing::WriteScratchFile("KRVN.INI", std::string_view(s.krvn));
        fuzzing::WriteModemsIni(s.modems);
        // The start takes in the settings just written and the close below writes them back in the
        // program's own form; the files must not be read before that close.
        fuzzing::Program();
        fuzzing::EndProgram();
        const Bytes krvn = ReadFile(fuzzing::ScratchPath("KRVN.INI"));
        Bytes modems = ReadFile(fuzzing::ScratchPath("MODEMS.INI"));
        // Without the [Devices] lines the target puts in front itself.
        const std::string text(modems.begin(), modems.end());
        const std::size_t ports = text.find("[Ports]");
        // Cuts off everything before [Ports]: in "[Devices]\nX\n[Ports]\n" the section is found at
        // 12 and 12 bytes go. Without that section nothing is removed.
        modems.erase(modems.begin(), modems.begin() + static_cast<std::ptrdiff_t>(ports == std::string::npos ? 0 : ports));
        Seed("settings", s.name, Join(Join(krvn, {0}), modems));
    }
}

void ModemSeeds() {
    const char* answers[] = {
        "ATZS0=1\r\r\nOK\r\n", "ERROR\r\n", "OOK\r\n", "\r\nCONNECT 9600\r\n", "ATDT5551234\r\r\nBUSY\r\n",
        "NO CARRIER\r\n", "NO DIALTONE\r\n", "CONNECT 2400/ARQ\r\n", "RING\r\nCONNECT\r\n",
        "\r\nRING\r\n\r\nRING\r\n\r\nCONNECT 57600\r\n", "RING\r\nCONNECT FAST\r\n",
    };
    for (int exchange = 0; exchange < 4; ++exchange) {
        // The count restarts for each exchange, so an answer has the same number and the same
        // speed in all four.
        int n = 0;
        for (const char* answer : answers) {
            // 1, 5, 17 or 64 bytes a second.
            const std::uint8_t perSecond[] = {0, 4, 16, 63};
            // The target reads the exchange from the low two bits and the speed as the upper six
            // plus one. For the third answer in exchange 1, n is 2 and the byte is 16 << 2 | 1 =
            // 65, giving exchange 1 at 17 bytes a second. The largest, 63 << 2 | 3 = 255, just
            // fits. Exchange 0 ignores the speed and gets its answer whole.
            const auto choice = static_cast<std::uint8_t>(perSecond[n % 4] << 2 | exchange);
            // n goes up only here, after the speed was picked, so file names count from 1 while
            // the speeds count from 0.
            Seed("modem", "exchange" + std::to_string(exchange) + "-" + std::to_string(++n), Join({choice}, Text(answer)));
        }
    }
}

// The internet modem's interpreter: the command lines a terminal program or the
// program's own modem set-up types, the calls they make and the calls that come in.
void ModemInterpreterSeeds() {
    using fuzzing::modem_steps::Builder;
    const auto seed = [](const std::string& name, const Builder& b) { Seed("modem_interpreter", name, b.bytes()); };
    seed("init", Builder().terminal("AT&FE0V1X4\r").terminal("ATS0=1\r").terminal("ati0i3i4&v\r"));
    seed("registers", Builder().terminal("ATS7=5S12=0S2=43S0?S7?\r").terminal("A/").terminal("ATS300=1\r"));
    seed("numeric", Builder().terminal("ATV0Q0X0\r").terminal("ATDT10.0.0.9\r").dialEnded(2).terminal("ATX3DT10.0.0.9\r").dialEnded(2));
    // The Hayes escape "+++" counts only with silence around it, hence the waits on both sides.
    // ATO goes back to the call, and a second escape is needed before ATH can be a command. The
    // data string is given its length, 10, because it holds a zero byte.
    seed("dial-and-talk", Builder()
                              .terminal("ATDT127*0*0*1#6401\r")
                              .wait(200)
                              .dialEnded(0)
                              .network("hello from afar")
                              .terminal(std::string("data \x00\xff+\r\n", 10))
                              .wait(1100)
                              .terminal("+++")
                              .wait(1100)
                              .terminal("ATO\r")
                              .wait(1100)
                              .terminal("+++")
                              .wait(1100)
                              .terminal("ATH\r"));
    // The target's directory lists 1 and 22, so 22 can be dialled and 99 is not found. A dialEnded
    // step has effect only while a call is being dialled, so it has to follow the dial command.
    seed("directory", Builder().terminal("ATDT22\r").dialEnded(0).lost().terminal("ATDL\r").dialEnded(3).terminal("ATDT99\r"));
    // A deadline step moves the clock straight to the interpreter's next time-out, here that of a
    // call nobody ends.
    seed("no-answer", Builder().terminal("ATS7=2DT[::1]:6401\r").wait(2500).deadline());
    seed("dial-given-up", Builder().terminal("ATD host.example\r").wait(100).terminal("x"));
    seed("answer", Builder().ring("192.0.2.7:51000").wait(3000).deadline().terminal("ATA\r").network("+++").lost());
    seed("auto-answer", Builder().terminal("ATS0=2\r").ring("10.1.1.1").deadline().deadline().deadline().network("bytes"));
    // The target lets a new caller ring only when the line is free, so the first one must be gone
    // before the second rings.
    seed("caller-gone", Builder().ring("10.1.1.2").wait(3000).callerGone().ring("10.1.1.3").terminal("ATZ\r"));
    seed("long-line", Builder().terminal("AT" + std::string(300, '1') + "\r").terminal("AT\bTT\r"));
}

void ReceiveSeeds() {
    auto packet = [](std::uint16_t code, std::int16_t first = 0, std::int16_t second = 0, std::string name = {}) {
        protocol::PacketData data;
        // The packet data only points at the name, which lives until the lambda returns; the
        // encoding below is done by then. Without a name the path keeps its default.
        if (!name.empty()) data.path = &name;
        data.x = 30, data.y = 40, data.width = 400, data.height = 300;
        return protocol::EncodePeerPacket(code, data, first, second);
    };
    // The system command 0xF020 is 61472, too large for a signed 16-bit value; the cast keeps its
    // bits, as -4064.
    const std::vector<std::pair<std::string, Bytes>> packets = {
        {"next", packet(12, 1)},
        {"previous", packet(10, 0)},
        {"show", packet(14, 2)},
        {"load-presentation", packet(18, 0, 0, "OTHER.PRS")},
        {"load-bmp", packet(18, 0, 0, "PIC.BMP")},
        {"load-pcx", packet(18, 0, 0, "PIC.PCX")},
        {"scroll-horizontal", packet(78, 10, 4)},
        {"scroll-vertical", packet(79, 0, 3)},
        {"system-command", packet(80, static_cast<std::int16_t>(0xF020))},
        {"placement", packet(82)},
        {"close-show", packet(83)},
        {"file-offered", packet(103, 0, 0, "NEW.TXT")},
        {"pointer", packet(104, 1, 0)},
        {"hang-up", packet(107)},
        {"undo", packet(108)},
        {"board-clear", packet(109)},
        {"minimise", packet(110, 0, 0)},
        {"maximise", packet(110, 0, 2)},
    };
    Bytes all;
    for (const auto& [name, bytes] : packets) {
        Seed("receive", name, Join({0}, bytes));
        // These two get only their own seeds and are left out of the chain of packets.
        if (name != "hang-up" && name != "file-offered") all = Join(all, bytes);
    }
    // A drawn line: press, moves, release with the Draw tool.
    Bytes line;
    protocol::PacketData point;
    for (std::int16_t phase : {0, 1, 1, 2}) {
        // The phases 0, 1, 1, 2 give x = 10, 15, 15, 20, so the second move repeats the point of
        // the first.
        point.x = static_cast<std::int16_t>(10 + 5 * phase);
        point.y = 12;
        line = Join(line, protocol::EncodePeerPacket(104, point, 1, phase));
    }
    Seed("receive", "drawn-line", Join({0}, line));
    Seed("receive", "everything-7-bytes-a-time", Join({7}, all));
    // XON and XOFF control characters and plain text stand in front of a whole packet, which has
    // to be found behind them.
    Seed("receive", "noise-then-next", Join({3}, Join(Text("\x11\x13junk"), packet(12, 2))));
}

void PhoneBookSeeds() {
    dialdir::PhoneBook book;
    book.append({"Office", "555 1234", 0});
    book.append({"Home", "9,555 9876", 4});
    book.append({"#Lab", "*70 555 0000", 8});
    book.save(fuzzing::ScratchPath("book.qz"));
    const Bytes saved = ReadFile(fuzzing::ScratchPath("book.qz"));
    for (std::uint8_t choice = 0; choice < 4; ++choice) {
        // The target takes the action from the low two bits and the list row from the rest.
        // Setting bit 2 selects row 1, the second: choice 3 becomes 7, which edits that row.
        Seed("phonebook", "book-choice" + std::to_string(choice), Join({static_cast<std::uint8_t>(choice | 4)}, saved));
    }
    // The byte 1 dials row 0, with a line that is no entry at the end of the book.
    Seed("phonebook", "with-a-dropped-line", Join({1}, Join(saved, Text("not an entry\n"))));
    Seed("phonebook", "header-only", Join({0}, Text("PC Corvane Phone Book\t1\n")));
    fuzzing::RemoveScratchFile("book.qz");
}

// What the transfer component's sender puts on the line for a file of `size` bytes,
// sent to its receiver over two joined in-memory lines, as the target's steps; in
// ZMODEM, or in YMODEM as to a peer that speaks only that.
template <typename SenderType, typename ReceiverType>
Bytes SenderSteps(std::size_t size) {
    // Each side has its own in-memory port, and the loop below acts as the cable between them. The
    // same two names serve every call, so the ports are closed again at the end.
    platform::SetCommDevice("COM3", "memory:seed-send");
    platform::SetCommDevice("COM4", "memory:seed-receive");
    const int sendPort = platform::OpenComm("COM3", 4096, 4096);
    const int receivePort = platform::OpenComm("COM4", 4096, 4096);
    std::string content(size, '\0');
    // A fixed pattern, so every run gives the same seeds: it starts 0, 16, 32, 49. At i = 64 it
    // gives 1048, whose low byte is 0x18, the ZMODEM escape character, so the larger files make
    // the sender escape data.
    for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131) >> 3);
    fuzzing::WriteScratchFile("SEND.DAT", content);
    SenderType sender(sendPort, fuzzing::ScratchPath("SEND.DAT"), "SEND.DAT");
    ReceiverType receiver(receivePort, fuzzing::ScratchPath("GOT.DAT"));
    Bytes steps;
    bool sending = true, receiving = true;
    // The round limit ends the loop even if one side never finishes. A side whose poll returned
    // false is not polled again.
    for (int round = 0; round < 20000 && (sending || receiving); ++round) {
        if (sending) sending = sender.poll();
        // Taken after the poll in the same round, so the bytes of the sender's last poll are still
        // recorded and delivered.
        const Bytes sent = platform::testing::MemoryPortTake("seed-send");
        for (std::size_t at = 0; at < sent.size(); at += 128) {
            const std::size_t n = std::min<std::size_t>(128, sent.size() - at);
            // A step is a length byte, one less than the count, and then the data. 300 bytes
            // become 127 with 128 bytes, 127 with 128 and 43 with 44. Length bytes thus stay
            // within 0 to 127, and nothing sent means no step.
            steps.push_back(static_cast<std::uint8_t>(n - 1));
            steps.insert(steps.end(), sent.begin() + static_cast<std::ptrdiff_t>(at),
                         sent.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        platform::testing::MemoryPortFeed("seed-receive", sent);
        if (receiving) receiving = receiver.poll();
        // The receiver's replies go back to the sender but are not recorded: the steps hold one
        // direction only.
        platform::testing::MemoryPortFeed("seed-send", platform::testing::MemoryPortTake("seed-receive"));
        // The clock moves only when told to, so without this no time-out of either side could run
        // out.
        platform::testing::AdvanceClock(5);
    }
    platform::CloseComm(sendPort);
    platform::CloseComm(receivePort);
    fuzzing::RemoveScratchFile("SEND.DAT");
    fuzzing::RemoveScratchFile("GOT.DAT");
    return steps;
}

void TransferSeeds() {
    // Besides the empty and the one-byte file, 300 and 1500 are multiples of neither 128 nor 1024,
    // so their last block is only partly filled.
    for (const std::size_t size : {0, 1, 300, 1500}) {
        Seed("transfer", "file-of-" + std::to_string(size) + "-bytes", SenderSteps<filepass::Sender, filepass::Receiver>(size));
        Seed("transfer", "zmodem-file-of-" + std::to_string(size) + "-bytes",
             SenderSteps<filepass::zmodem::Sender, filepass::zmodem::Receiver>(size));
    }
    // The length byte 1 announces two bytes, both CAN, the character that cancels a transfer.
    Seed("transfer", "cancelled", {1, 0x18, 0x18});
    Seed("transfer", "silence", {0xFF, 0xFF});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [PICTURES_DIR]\n", argv[0]);
        return 2;
    }
    // Both paths are made absolute before the program starts, so relative arguments count from the
    // directory the tool was called in.
    corpus = fs::absolute(argv[1]);
    const fs::path pictures = argc > 2 ? fs::absolute(argv[2]) : fs::path();
    fuzzing::StartProgram();
    DibSeeds();
    PresentationSeeds();
    PictureSeeds(pictures);
    // Leaves the program ended; the seeds after this one are made without starting it again.
    SettingsSeeds();
    ModemSeeds();
    ModemInterpreterSeeds();
    ReceiveSeeds();
    PhoneBookSeeds();
    TransferSeeds();
    fuzzing::EndProgram();
    return 0;
}
