// The "button" class: push buttons, check boxes, radio buttons, group boxes and
// owner-drawn buttons (painted by the parent with WM_DRAWITEM into their image).
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "controls.h"
#include "text.h"
#include "widgets.h"

namespace platform::wm {

namespace {

constexpr std::uint16_t ODS_DISABLED_STATE = 0x4;

// The button kind sits in the low four bits of the style; masking keeps flags such as WS_GROUP
// from disturbing the comparisons.
std::uint32_t Kind(const Window& w) { return w.style & 0xF; }

// ---- push buttons -----------------------------------------------------------------

class PushButtonWidget : public QPushButton {
public:
    PushButtonWidget(Hwnd hwnd, QWidget* parent) : QPushButton(parent), hwnd_(hwnd) {
        // Qt makes buttons inside a QDialog auto-default, which would let a focused button take
        // over the default role. Here only BS_DEFPUSHBUTTON asks for it.
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] { NotifyParent(hwnd_, BN_CLICKED); });
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            // An ignored key event travels on to the parent widget, so a key that nobody took is
            // not swallowed here.
            if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
            return;
        }
        QPushButton::keyPressEvent(e);
    }

private:
    Hwnd hwnd_;
};

class PushButton : public Control {
public:
    PushButton(Window& w, QWidget* parent) : widget_(new PushButtonWidget(w.hwnd, parent)) {
        if (Kind(w) == BS_DEFPUSHBUTTON) widget_->setDefault(true);
    }
    QWidget* Widget() override { return widget_; }
    void TextChanged(const std::string& text) override { widget_->setText(ToQt(text)); }
    void ApplyColors(const ControlColors& colors) override { ApplyWidgetColors(widget_, colors, false); }
    bool IsPushButton() const override { return true; }

private:
    PushButtonWidget* widget_;
};

// ---- check boxes and radio buttons ---------------------------------------------------

// A check box or radio button whose state only the program changes (the plain
// styles), or that changes itself when clicked (the automatic styles).
template <typename Base>
class CheckWidget : public Base {
public:
    CheckWidget(Hwnd hwnd, bool automatic, QWidget* parent) : Base(parent), hwnd_(hwnd), automatic_(automatic) {
        QObject::connect(this, &QAbstractButton::clicked, this, [this] { NotifyParent(hwnd_, BN_CLICKED); });
    }

protected:
    // Qt calls this before it emits clicked. An automatic button has therefore already changed
    // when BN_CLICKED reaches the parent, while a plain one still notifies but waits for
    // BM_SETCHECK to change.
    void nextCheckState() override {
        if (automatic_) Base::nextCheckState();
    }
    // The whole control rectangle takes the click, not only the box and its text.
    bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
            return;
        }
        Base::keyPressEvent(e);
    }

private:
    Hwnd hwnd_;
    bool automatic_;
};

// Serves four styles through one QAbstractButton pointer. Only automatic radio buttons get a
// group; for the other kinds group_ stays null.
class CheckButton : public Control {
public:
    CheckButton(Window& w, QWidget* parent) {
        const std::uint32_t kind = Kind(w);
        radio_ = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
        const bool automatic = kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON;
        if (radio_) {
            auto* r = new CheckWidget<QRadioButton>(w.hwnd, automatic, parent);
            // QRadioButton by default excludes all its siblings under the same parent. With that
            // off, plain radio buttons stay independent and automatic ones exclude each other only
            // within their QButtonGroup.
            r->setAutoExclusive(false);
            button_ = r;
            if (kind == BS_AUTORADIOBUTTON) JoinGroup(w, parent);
        } else {
            button_ = new CheckWidget<QCheckBox>(w.hwnd, automatic, parent);
        }
    }
    QWidget* Widget() override { return button_; }
    void TextChanged(const std::string& text) override { button_->setText(ToQt(text)); }
    void ApplyColors(const ControlColors& colors) override { ApplyWidgetColors(button_, colors, false); }
    // Messages other than the two check messages return false, and ControlWindowProc then hands
    // them to DefWindowProc.
    bool Handle(Message msg, WParam wParam, LParam, LResult& result) override {
        if (msg == BM_GETCHECK) {
            result = button_->isChecked() ? 1 : 0;
            return true;
        }
        if (msg == BM_SETCHECK) {
            // An exclusive group refuses to uncheck its checked button; the program may.
            const bool wasExclusive = group_ && group_->exclusive();
            if (wasExclusive) group_->setExclusive(false);
            // setChecked emits toggled but not clicked, so a change made by the program sends no
            // BN_CLICKED back to it. With exclusivity off, checking this button leaves the others
            // in the group as they are.
            button_->setChecked(wParam != 0);
            if (wasExclusive) group_->setExclusive(true);
            result = 0;
            return true;
        }
        return false;
    }
    QButtonGroup* Group() const { return group_; }

private:
    // Automatic radio buttons form a group from one with WS_GROUP (or the first)
    // up to the next with WS_GROUP.
    void JoinGroup(Window& w, QWidget* parent) {
        Window* p = FindWindow(w.parent);
        if (p && !(w.style & WS_GROUP) && p->children.size() >= 2) {
            // The new button must already be the last entry in the parent's children, so the one
            // before it is at size - 2: with three children, index 1. Only this direct neighbour
            // is looked at, so a different control in between starts a new group.
            Window* previous = FindWindow(p->children[p->children.size() - 2]);
            if (previous && previous->className == "button" && Kind(*previous) == BS_AUTORADIOBUTTON && previous->control)
                group_ = static_cast<CheckButton*>(previous->control.get())->Group();
        }
        if (!group_) {
            // The group is a child of the parent widget, not of the first button, so it outlives
            // any single member.
            group_ = new QButtonGroup(parent);
            group_->setExclusive(true);
        }
        group_->addButton(button_);
    }

    QAbstractButton* button_ = nullptr;
    QButtonGroup* group_ = nullptr;
    bool radio_ = false;
};

// ---- group boxes ------------------------------------------------------------------------

// A frame with a title drawn into the parent's image, so that the parent's pixels
// (GetPixel on its surface) include it; its widget only holds the place.
class GroupBox : public Control {
public:
    GroupBox(Window& w, QWidget* parent) : hwnd_(w.hwnd), widget_(new QWidget(parent)) {
        // Mouse events pass through the frame, so it does not block the controls or the parent
        // beneath it. Without a system background the widget also leaves the frame drawn in the
        // parent's image visible.
        widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget_->setAttribute(Qt::WA_NoSystemBackground);
        widget_->setFocusPolicy(Qt::NoFocus);
    }
    QWidget* Widget() override { return widget_; }
    bool PaintsIntoParent() const override { return true; }
    // The title is read from the window at paint time, so a new text only needs the parent
    // repainted, with its background erased to remove the old title.
    void TextChanged(const std::string&) override {
        if (Window* p = FindWindow(GetParent(hwnd_))) InvalidateRect(p->hwnd, nullptr, true);
    }
    void ApplyColors(const ControlColors& colors) override { colors_ = colors; }
    void PaintIntoParent(QImage& image) override {
        Window* w = FindWindow(hwnd_);
        if (!w) return;
        // The geometry is in the parent's coordinates, which are those of the image being painted.
        const QRect r = widget_->geometry();
        QPainter p(&image);
        p.setFont(widget_->font());
        const QFontMetrics fm(widget_->font());
        const int mid = fm.height() / 2;
        p.setPen(QColor(128, 128, 128));
        p.setBrush(Qt::NoBrush);
        // The top edge runs through the middle of the title line. A one-pixel outline covers one
        // pixel more than the size given, hence the - 1: with height 60 and font height 16 the
        // frame runs from row 8 to row 59, the last one.
        p.drawRect(r.left(), r.top() + mid, r.width() - 1, r.height() - mid - 1);
        const QString title = LabelText(w->text);
        if (title.isEmpty()) return;
        const QRect textRect(r.left() + 8, r.top(), fm.horizontalAdvance(title) + 4, fm.height());
        // The fill cuts a gap in the frame line behind the title. Without a chosen background it
        // takes the colour of a pixel just inside the frame's corner, clamped so that a box partly
        // outside the image still reads a valid pixel.
        if (colors_.hasBackground) p.fillRect(textRect, colors_.background);
        else p.fillRect(textRect, image.pixelColor(std::clamp(r.left() + 2, 0, image.width() - 1),
                                                   std::clamp(r.top() + mid + 2, 0, image.height() - 1)));
        p.setPen(colors_.hasText ? colors_.text : QColor(Qt::black));
        p.drawText(textRect, Qt::AlignCenter, title);
    }

private:
    Hwnd hwnd_;
    QWidget* widget_;
    ControlColors colors_;
};

// ---- owner-drawn buttons ----------------------------------------------------------------

class OwnerDrawWidget : public QWidget {
public:
    OwnerDrawWidget(Hwnd hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
        // The paint event covers the widget from the backing image, so Qt need not clear it first,
        // which would flicker.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::ClickFocus);
    }
    // Only marks the drawing as stale. The parent is asked once at the next paint, however many
    // invalidations came before it.
    void RedrawAll() {
        needsFullDraw_ = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        if (needsFullDraw_) {
            // Cleared before drawing, so an invalidation made by the parent's handler is kept for
            // the next paint. The update() inside Draw brings one more paint event, which then
            // only copies the image.
            needsFullDraw_ = false;
            Draw(ODA_DRAWENTIRE);
        }
        Window* w = FindWindow(hwnd_);
        if (!w || !w->backing) return;
        QPainter p(this);
        p.drawImage(e->rect(), *w->backing, e->rect());
    }
    void resizeEvent(QResizeEvent*) override {
        // The image must match the widget's size, since paintEvent copies equal rectangles; the
        // new image then needs a full drawing.
        if (Window* w = FindWindow(hwnd_)) ResizeBacking(*w, size());
        needsFullDraw_ = true;
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !IsWindowEnabled(hwnd_)) return;
        // Focus moves before pressed_ is set, so the focus drawing still shows the button up and
        // the ODA_SELECT drawing then shows it down.
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        pressed_ = true;
        inside_ = true;
        Draw(ODA_SELECT);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!pressed_) return;
        const bool inside = rect().contains(e->position().toPoint());
        // Only crossing the edge redraws: the button comes up when the held pointer leaves and
        // goes down again when it returns.
        if (inside == inside_) return;
        inside_ = inside;
        Draw(ODA_SELECT);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !pressed_) return;
        inside_ = rect().contains(e->position().toPoint());
        // Decided before the flags are reset. The notification comes last, when the button is
        // already drawn up, because the parent's handler may destroy this widget.
        const bool clicked = inside_ && !afterDoubleClick_;
        pressed_ = false;
        afterDoubleClick_ = false;
        Draw(ODA_SELECT);
        if (clicked) NotifyParent(hwnd_, BN_CLICKED);
    }
    // Qt replaces the second press of a double click with this event. The parent thus gets
    // BN_CLICKED at the first release and BN_DOUBLECLICKED here; afterDoubleClick_ keeps the
    // second release from sending another BN_CLICKED.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || !IsWindowEnabled(hwnd_)) return;
        pressed_ = true;
        inside_ = true;
        afterDoubleClick_ = true;
        Draw(ODA_SELECT);
        NotifyParent(hwnd_, BN_DOUBLECLICKED);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Space acts as the mouse button: down on the press, click on the release. Its
        // auto-repeats fall through to ForwardControlKey like other keys.
        if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
            pressed_ = inside_ = true;
            Draw(ODA_SELECT);
            return;
        }
        if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        // The release counts as a click only when pressed_ is set, so a Space pressed elsewhere
        // before the focus came here does nothing.
        if (e->key() == Qt::Key_Space && !e->isAutoRepeat() && pressed_) {
            pressed_ = false;
            Draw(ODA_SELECT);
            NotifyParent(hwnd_, BN_CLICKED);
            return;
        }
        if (!ForwardControlKey(hwnd_, e->key(), false, e->isAutoRepeat())) e->ignore();
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        FocusChangedTo(hwnd_);
        Draw(ODA_FOCUS);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        Draw(ODA_FOCUS);
    }

private:
    std::uint16_t State() const {
        std::uint16_t state = 0;
        // A button held with the pointer dragged outside is reported as not selected, though
        // pressed_ stays set until the release.
        if (pressed_ && inside_) state |= ODS_SELECTED;
        if (hasFocus()) state |= ODS_FOCUS;
        if (!isEnabled()) state |= ODS_DISABLED_STATE;
        return state;
    }
    // The parent draws into the backing image before this returns; update() only schedules the
    // copy to the screen.
    void Draw(std::uint16_t action) {
        SendDrawItem(hwnd_, ODT_BUTTON, 0, action, State(), rect(), QRegion(rect()));
        update();
    }

    Hwnd hwnd_;
    bool needsFullDraw_ = true;
    bool pressed_ = false;
    bool inside_ = false;
    bool afterDoubleClick_ = false;
};

class OwnerDrawButton : public Control {
public:
    OwnerDrawButton(Window& w, QWidget* parent) : widget_(new OwnerDrawWidget(w.hwnd, parent)) {}
    QWidget* Widget() override { return widget_; }
    void Invalidate() override { widget_->RedrawAll(); }
    bool IsPushButton() const override { return true; }

private:
    OwnerDrawWidget* widget_;
};

}  // namespace

std::unique_ptr<Control> MakeButton(Window& w, QWidget* parent) {
    switch (Kind(w)) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON: return std::make_unique<PushButton>(w, parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return std::make_unique<CheckButton>(w, parent);
    case BS_GROUPBOX: return std::make_unique<GroupBox>(w, parent);
    case BS_OWNERDRAW: {
        auto control = std::make_unique<OwnerDrawButton>(w, parent);
        // SendDrawItem does nothing without a backing image, so a minimal one exists from the
        // start; the first resize event gives it the real size.
        ResizeBacking(w, QSize(1, 1));
        return control;
    }
    // A kind not handled above becomes an ordinary push button, so the result is never null.
    default: return std::make_unique<PushButton>(w, parent);
    }
}

}  // namespace platform::wm
