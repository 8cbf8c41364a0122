// The transfer component (FILEPASS.so): its two entries, called by the program for
// each transfer, and the progress dialog that runs a transfer to its end.
//
// Both entries get the address of the program's live LinkConfig (the port is open
// and set up), run the whole transfer over that port, and return when it has ended:
// ZMODEM, or YMODEM with a peer that knows only that (file_transfer.h). Over the
// internet modem (a port whose device is "modem:..."), an offered file is received
// only after the user accepts it. Between two sides of ours, ZMODEM's data crosses
// with only ZDLE escaped: our receiver says so in its ZRINIT with a pair of flag bits
// that no other receiver sets, and other peers see the protocol as they know it
// (zmodem_frames.h). The results: 0 complete, -1 cancelled on this side,
// -2 cancelled by the peer, -3 timed out, -4 disk error, -5 the line failed (too many
// damaged frames, lost sequence, a file that is not what the sender announced, or
// the port went away).
#pragma once

#include <cstdint>
#include <string>

#include "components/filepass/offer.h"
#include "components/filepass/ymodem.h"
#include "link/link_config.h"
#include "platform/types.h"

#define FILEPASS_EXPORT extern "C" __attribute__((visibility("default")))

// Sends the file fileName (resolved in the current directory) under the name fileTitle.
FILEPASS_EXPORT std::int16_t FT_Transmit(line::LinkConfig* link, const char* fileName, const char* fileTitle,
                                         platform::Hwnd owner);
// Receives one file and writes it at targetPath; targetName is shown to the user.
FILEPASS_EXPORT std::int16_t FT_Receive(line::LinkConfig* link, const char* targetPath, const char* targetName,
                                        platform::Hwnd owner);

namespace filepass {

// The progress dialog: what is passing, how many bytes, and a Cancel button.
inline constexpr int kProgressDialog = 300;
inline constexpr std::uint16_t kWhatText = 301;
inline constexpr std::uint16_t kBytesText = 302;
inline constexpr std::uint16_t kProgressBar = 303;
// How often the dialog looks at a quiet line (its time-outs), and how often it shows
// the count while bytes pass; the transfer itself is not paced by either.
inline constexpr std::uint32_t kQuietCheckMs = 100;
inline constexpr std::uint32_t kShowEveryMs = 100;

// Runs the transfer to its end in the progress dialog owned by owner (or without a
// dialog when none can be made); Cancel there cancels the transfer.
Outcome RunWithProgress(Transfer& transfer, platform::Hwnd owner, const std::string& what);
// The progress dialog of the transfer that runs (its owner when there is no dialog).
platform::Hwnd ProgressWindow();
// What the progress dialog says of a transfer: bytes done of the total with the
// percentage and, once half a second of moving lets it be judged, the rate and the
// time left ("41,000 of 78,000 bytes (52 %), 3 KB/s, 12 s left").
std::string ProgressText(std::uint64_t done, std::uint64_t total, std::uint64_t movedBytes, std::uint32_t movedMs);

// Over the internet modem a file is taken only when the user says so: the question
// names the file and its size; true for Yes.
inline constexpr const char* kOfferCaption = "Receive File";
std::string OfferQuestion(const Offer& offer);
bool AskToTakeOffer(const Offer& offer);

}  // namespace filepass
