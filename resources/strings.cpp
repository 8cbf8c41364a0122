// The string table of WINKRVN.
#include "platform/resources.h"
#include "resources/resources.h"

namespace resources {

// Fills the string table one entry at a time, pairing each number from resources.h with its text.
// Code that needs a caption, class name or file name can then ask for it by number, so a text is
// changed here and its number stays.
void RegisterStrings() {
    using platform::RegisterString;
    RegisterString(kMainClassName, "KRVNClass");
    RegisterString(kMainTitle, "PC Corvane Ver 1.1");
    RegisterString(kToolClassName, "ToolClass");
    RegisterString(kToolboxCaption, "ToolBox");
    RegisterString(kLoadFileTitle, "Load A Presentation or Image");
    RegisterString(kImageClassName, "ImageClass");
    RegisterString(kTitleClassName, "TitleClass");
    RegisterString(kTitlePictureFile, "WINKRVN");
    RegisterString(kSettingsFileName, "KRVN.INI");
    // Label and pattern alternate, each closed by a bar, so a new file type needs both halves.
    RegisterString(kLoadFileFilter, "Presentation Files|*.prs|Bitmap Files|*.bmp|PCX Files|*.pcx|");
    RegisterString(kPictureComponent, "Imgread.DLL");
    RegisterString(kVerticalCaption, "T.B.");
    RegisterString(kPreviewCaption, "Preview ToolBox");
    RegisterString(kPreviewClassName, "ToolClass2");
    RegisterString(kTransferTitle, "");
    RegisterString(kTransferComponent, "FILEPASS.DLL");
    RegisterString(kPhoneBookComponent, "DIALDIR.DLL");
    RegisterString(kPhoneBookFile, "Dialdir.qz");
    RegisterString(kManualDialLabel, "Manual Dialing");
    RegisterString(kModemsFileName, "MODEMS.INI");
    // The pairs of kLoadFileFilter followed by one that matches every file.
    RegisterString(kTransferFilter,
                   "Presentation Files|*.prs|Bitmap Files|*.bmp|PCX Files|*.pcx|All Files|*.*|");
}

}  // namespace resources
