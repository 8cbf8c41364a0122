// The "static" class (texts and icons) and the "edit" class (one-line edits).
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include "controls.h"
#include "resource_store.h"
#include "text.h"

namespace platform::wm {

namespace {

// Backs labels, icons and one-line edits with Qt widgets. Text set by the program arrives through
// TextChanged: StaticText shows it or, for an icon, looks up the image it names, while Edit passes
// it to its line edit. In an edit, text also flows back, as Qt's textChanged signal stores it in
// the window and notifies the parent.
class StaticText : public Control {
public:
    // The low four bits of the style hold one kind as a number, so they are compared as a whole
    // and not tested as flags.
    StaticText(Window& w, QWidget* parent) : kind_(w.style & 0xF), label_(new QLabel(parent)) {
        label_->setFocusPolicy(Qt::NoFocus);
        // Mouse events pass through the label to the widget beneath it.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        Qt::Alignment align = Qt::AlignTop | Qt::AlignLeft;
        if (kind_ == SS_CENTER) align = Qt::AlignTop | Qt::AlignHCenter;
        if (kind_ == SS_RIGHT) align = Qt::AlignTop | Qt::AlignRight;
        label_->setAlignment(align);
        label_->setWordWrap(kind_ != SS_ICON);
        // Keeps Qt from reading markup in the text, so "<b>" appears as typed.
        label_->setTextFormat(Qt::PlainText);
    }
    QWidget* Widget() override { return label_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_STATIC; }
    bool IsStatic() const override { return kind_ != SS_ICON; }
    void TextChanged(const std::string& text) override {
        if (kind_ == SS_ICON) {
            // The text names the icon resource ("136" or "#136").
            const ImageResource* r = FindIconResource(text);
            // An unknown icon gives a null image, which clears the label but leaves its size
            // alone.
            const QImage image = r ? ImageFromResource(*r) : QImage();
            label_->setPixmap(QPixmap::fromImage(image));
            if (!image.isNull()) label_->resize(image.size());
            return;
        }
        label_->setText(LabelText(text));
    }
    void ApplyColors(const ControlColors& colors) override { ApplyWidgetColors(label_, colors, true); }

private:
    std::uint32_t kind_;
    QLabel* label_;
};

class EditWidget : public QLineEdit {
public:
    EditWidget(Hwnd hwnd, QWidget* parent) : QLineEdit(parent), hwnd_(hwnd) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            // Keys not taken here are ignored and go on to the parent widget; QLineEdit never
            // handles these three.
            if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    Hwnd hwnd_;
};

class Edit : public Control {
public:
    Edit(Window& w, QWidget* parent) : hwnd_(w.hwnd), edit_(new EditWidget(w.hwnd, parent)) {
        edit_->setMaxLength(kNoLimit);
        QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
            // Stored before the notification, so a handler for EN_CHANGE reads the new text.
            if (Window* win = FindWindow(hwnd_)) win->text = FromQt(text);
            // Set by the program or typed: the parent hears of every change.
            NotifyParent(hwnd_, EN_CHANGE);
        });
    }
    QWidget* Widget() override { return edit_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_EDIT; }
    void TextChanged(const std::string& text) override {
        // With a limit of 3, "abcdef" becomes "abc". Qt sends no signal when the shortened text
        // equals the old one, so the window's text is also written here.
        edit_->setText(ToQt(text));
        // The edit keeps only what its limit allows.
        if (Window* w = FindWindow(hwnd_)) w->text = FromQt(edit_->text());
    }
    bool Handle(Message msg, WParam wParam, LParam, LResult& result) override {
        if (msg == EM_LIMITTEXT) {
            // Zero restores the default limit. Qt cuts text that is already longer than the new
            // limit.
            edit_->setMaxLength(wParam == 0 ? kNoLimit : wParam);
            result = 0;
            return true;
        }
        return false;
    }

private:
    static constexpr int kNoLimit = 30000;
    Hwnd hwnd_;
    EditWidget* edit_;
};

}  // namespace

std::unique_ptr<Control> MakeStatic(Window& w, QWidget* parent) { return std::make_unique<StaticText>(w, parent); }
std::unique_ptr<Control> MakeEdit(Window& w, QWidget* parent) { return std::make_unique<Edit>(w, parent); }

}  // namespace platform::wm
