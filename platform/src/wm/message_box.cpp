// Message boxes: a QMessageBox run in a nested loop of our own, so posted messages
// (received packets among them) keep being handled while it is open.
#include <QMessageBox>
#include <QPushButton>

#include "../internal.h"
#include "modal_seam.h"
#include "platform/gdi.h"
#include "text.h"
#include "widgets.h"
#include "wm.h"

namespace platform::wm {

namespace {

// Shows a message box and turns the button pressed into an ID code or, when the modal seam is on
// or the platform is not ready, answers at once from the queued answers without building a widget.
// Both paths first ask the owner for a background colour, share one default answer and end by
// recording what was shown. The live path disables the owner, runs the nested loop until the box
// finishes or is gone, then enables the owner again.
int DefaultAnswer(std::uint16_t flags) {
    switch (flags & 0x0F) {
    case MB_YESNOCANCEL: return IDCANCEL;
    case MB_YESNO: return IDNO;
    default: return IDOK;
    }
}

// The icon is read from bits 4 to 7 and the button set from bits 0 to 3, so one flags word carries
// both.
QMessageBox::Icon IconOf(std::uint16_t flags) {
    switch (flags & 0xF0) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// The owner's answer to WM_CTLCOLOR(CTLCOLOR_MSGBOX): the box's background colour.
std::optional<QColor> OwnerBackground(Hwnd owner) {
    if (!IsWindow(owner)) return std::nullopt;
    const Hdc dc = ScratchSurface();
    if (!dc) return std::nullopt;
    const ColorRef before = GetBkColor(dc);
    const LResult brush = SendMessage(owner, WM_CTLCOLOR, dc, MAKELONG(0, CTLCOLOR_MSGBOX));
    std::optional<QColor> colour;
    // The owner can answer by setting the surface's background colour, which wins, or by returning
    // a brush. Setting the colour the surface already had looks like no change, so the brush is
    // tried then.
    if (GetBkColor(dc) != before) colour = detail::ResolveColor(dc, GetBkColor(dc));
    else if (brush) colour = detail::BrushColor(dc, static_cast<Hbrush>(brush));
    detail::DestroyImageSurface(dc);
    return colour;
}

QWidget* TopLevelWidget(Hwnd hwnd) {
    Window* w = FindWindow(hwnd);
    while (w && w->IsChild()) w = FindWindow(w->parent);
    return w ? w->host.data() : nullptr;
}

}  // namespace

}  // namespace platform::wm

namespace platform {

using namespace wm;

int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, std::uint16_t flags) {
    return MessageBox(owner, text, caption, flags, std::string());
}

int MessageBox(Hwnd owner, const std::string& text, const std::string& caption, std::uint16_t flags,
               const std::string& detail) {
    const std::string shownCaption = caption.empty() ? std::string(kDefaultMessageBoxCaption) : caption;
    // Asked ahead of the seam test, so the owner gets its WM_CTLCOLOR even when no box is built.
    const std::optional<QColor> background = OwnerBackground(owner);

    if (ModalSeamOn() || !PlatformReady()) {
        const int answer = TakeMessageBoxAnswer().value_or(DefaultAnswer(flags));
        RecordMessageBox(testing::ShownMessageBox{owner, shownCaption, text, flags, answer, detail});
        return answer;
    }

    // The guarded pointer turns null if the box is destroyed during the loop, for instance along
    // with its parent widget; the loop condition and the clean-up below both depend on that.
    QPointer<QMessageBox> box = new QMessageBox(IconOf(flags), ToQt(shownCaption), ToQt(text), QMessageBox::NoButton,
                                                TopLevelWidget(owner));
    // Qt's informative text: a paragraph of its own beneath the main text. A detail
    // names files, so it is read in the file system's encoding.
    if (!detail.empty()) box->setInformativeText(PathToQt(detail));
    QPushButton* yes = nullptr;
    QPushButton* no = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* ok = nullptr;
    switch (flags & 0x0F) {
    case MB_YESNOCANCEL:
        yes = box->addButton(QMessageBox::Yes);
        no = box->addButton(QMessageBox::No);
        cancel = box->addButton(QMessageBox::Cancel);
        box->setEscapeButton(cancel);
        break;
    case MB_YESNO:
        yes = box->addButton(QMessageBox::Yes);
        no = box->addButton(QMessageBox::No);
        break;
    default:
        ok = box->addButton(QMessageBox::Ok);
        box->setEscapeButton(ok);
        break;
    }
    if (background) {
        QPalette pal = box->palette();
        pal.setColor(QPalette::Window, *background);
        box->setPalette(pal);
        box->setAutoFillBackground(true);
    }
    box->setWindowModality(Qt::ApplicationModal);
    bool finished = false;
    // Stands when the loop ends with no button clicked, as when a quit is posted: MB_YESNO then
    // gives IDNO.
    int answer = DefaultAnswer(flags);
    // Both handlers write to locals by reference, so the box must be gone before this function
    // returns.
    QObject::connect(box, &QMessageBox::buttonClicked, box, [&](QAbstractButton* b) {
        if (b == yes) answer = IDYES;
        else if (b == no) answer = IDNO;
        else if (b == cancel) answer = IDCANCEL;
        else if (b == ok) answer = IDOK;
    });
    QObject::connect(box, &QMessageBox::finished, box, [&finished] { finished = true; });
    // An owner that was already disabled is left alone, and so is not enabled by mistake
    // afterwards. The loop dispatches messages that may destroy the owner, hence the second
    // IsWindow test.
    const bool disableOwner = IsWindow(owner) && IsWindowEnabled(owner);
    if (disableOwner) EnableWindow(owner, false);
    box->show();
    RunModalLoop([&] { return finished || box.isNull(); }, nullptr);
    if (box) {
        box->hide();
        delete box.data();
    }
    if (disableOwner && IsWindow(owner)) EnableWindow(owner, true);
    RecordMessageBox(testing::ShownMessageBox{owner, shownCaption, text, flags, answer, detail});
    return answer;
}

}  // namespace platform
