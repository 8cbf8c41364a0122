// The question over the internet modem, where the caller may be anyone: a file the
// peer offers is received only when the user says so.
#include <string>

#include "components/filepass/filepass.h"
#include "platform/window.h"

namespace filepass {

std::string OfferQuestion(const Offer& offer) {
    std::string text = "The other side offers the file\n" + offer.name;
    if (offer.size) text += " (" + std::to_string(*offer.size) + " bytes)";
    return text + ".\nReceive it?";
}

bool AskToTakeOffer(const Offer& offer) {
    return platform::MessageBox(ProgressWindow(), OfferQuestion(offer), kOfferCaption,
                                platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
}

}  // namespace filepass
