// The resources of WINKRVN: the string table, menu 150, the program icon, the
// colour-sample icons and the two tool cursors, registered with the platform at start.
#pragma once

#include "platform/resources.h"

namespace resources {

// Strings of the string table, by number.
inline constexpr int kMainClassName = 1;       // "KRVNClass"
inline constexpr int kMainTitle = 2;           // "PC Corvane Ver 1.1"
inline constexpr int kToolClassName = 3;       // "ToolClass"
inline constexpr int kToolboxCaption = 4;      // "ToolBox"
inline constexpr int kLoadFileTitle = 5;       // "Load A Presentation or Image"
inline constexpr int kImageClassName = 6;      // "ImageClass"
inline constexpr int kTitleClassName = 8;      // "TitleClass"
inline constexpr int kTitlePictureFile = 9;    // "WINKRVN"
inline constexpr int kSettingsFileName = 10;   // "KRVN.INI"
inline constexpr int kLoadFileFilter = 11;
inline constexpr int kPictureComponent = 12;   // "Imgread.DLL"
inline constexpr int kVerticalCaption = 13;    // "T.B."
inline constexpr int kPreviewCaption = 14;     // "Preview ToolBox"
inline constexpr int kPreviewClassName = 15;   // "ToolClass2"
inline constexpr int kTransferTitle = 19;      // empty
inline constexpr int kTransferComponent = 20;  // "FILEPASS.DLL"
inline constexpr int kPhoneBookComponent = 21; // "DIALDIR.DLL"
inline constexpr int kPhoneBookFile = 22;      // "Dialdir.qz"
inline constexpr int kManualDialLabel = 23;    // "Manual Dialing"
inline constexpr int kModemsFileName = 24;     // "MODEMS.INI"
inline constexpr int kTransferFilter = 25;

inline constexpr int kMainMenu = 150;
inline constexpr const char* kProgramIcon = "KRVN";
inline constexpr int kColorSampleIcon = 135;
inline constexpr int kLineSampleIcon = 136;
inline constexpr int kPointingCursor = 123;    // large arrow
inline constexpr int kDrawingCursor = 105;     // pen

// The program icon "KRVN" as drawn, 32 x 32 (also the desktop's icon of the program).
platform::ImageResource ProgramIconImage();

void RegisterStrings();
void RegisterMainMenu();
void RegisterImages();
// The button pictures 200-265 (even: up, odd: pressed) as 4-bit DIBs.
void RegisterBitmaps();

// Everything above and the dialog templates and bitmaps of every subsystem.
void RegisterAll();

}  // namespace resources
