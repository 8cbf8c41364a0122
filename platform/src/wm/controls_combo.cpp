// The "combobox" class (drop-down lists, sorted or not) and the "scrollbar" class.
#include <QComboBox>
#include <QKeyEvent>

#include <algorithm>

#include "controls.h"
#include "text.h"
#include "widgets.h"

namespace platform::wm {

namespace {

// Backs combo box and scroll bar windows with Qt widgets. ComboBox answers the CB_ messages from
// its own vector of strings, which matches the rows of the Qt widget index for index, and copies
// the selected string into the window's text when the selection is set or the list is cleared. A
// choice by the user arrives through Qt's activated signal and reaches the parent as
// CBN_SELCHANGE; message handlers that change rows or selection block the widget's signals
// meanwhile.
constexpr LResult kComboError = -1;

// The length test must come first, since std::equal reads prefix.size() bytes from text. An empty
// prefix matches every string.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (prefix.size() > text.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

// Compares byte by byte in lower case, so "Pear" and "pear" are equivalent and neither sorts
// before the other.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

class ComboWidget : public QComboBox {
public:
    ComboWidget(Hwnd hwnd, QWidget* parent) : QComboBox(parent), hwnd_(hwnd) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
            // A key that is not taken is ignored, so Qt offers it to the parent widget; QComboBox
            // sees none of these three keys.
            if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
            return;
        }
        QComboBox::keyPressEvent(e);
    }

private:
    Hwnd hwnd_;
};

class ComboBox : public Control {
public:
    ComboBox(Window& w, QWidget* parent) : hwnd_(w.hwnd), sorted_(w.style & CBS_SORT), combo_(new ComboWidget(w.hwnd, parent)) {
        combo_->setEditable(false);
        // Only the user's choice notifies; the program's CB_SETCURSEL does not.
        QObject::connect(combo_, &QComboBox::activated, combo_, [this](int) {
            // The window's text is updated before the notification, so a parent that reads it in
            // its handler gets the new choice.
            SyncText();
            NotifyParent(hwnd_, CBN_SELCHANGE);
        });
    }
    QWidget* Widget() override { return combo_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_LISTBOX; }
    void Placed() override {
        // The template's height includes the dropped-down list; the closed box is one line.
        combo_->resize(combo_->width(), combo_->sizeHint().height());
    }
    bool Handle(Message msg, WParam wParam, LParam lParam, LResult& result) override {
        switch (msg) {
        case CB_ADDSTRING: {
            // lParam carries a pointer to a std::string, not to characters; null counts as an
            // empty string.
            const auto* text = reinterpret_cast<const std::string*>(lParam);
            const std::string s = text ? *text : std::string();
            int at = static_cast<int>(items_.size());
            // Equivalent strings keep their order of arrival: adding "pear" to "Apple", "Pear"
            // gives index 2. The search relies on items_ being sorted already, which holds because
            // a sorted list grows only here.
            if (sorted_) at = static_cast<int>(std::upper_bound(items_.begin(), items_.end(), s, LessNoCase) - items_.begin());
            items_.insert(items_.begin() + at, s);
            const QSignalBlocker block(combo_);
            const int current = combo_->currentIndex();
            combo_->insertItem(at, ToQt(s));
            // Keeps the same string selected: with row 2 current, an insert at 1 moves it to 3 and
            // an insert at 3 leaves it. It also restores -1 after the first insert, when Qt would
            // select the new row by itself.
            combo_->setCurrentIndex(current >= at ? current + 1 : current);
            result = at;
            return true;
        }
        case CB_GETCOUNT: result = static_cast<LResult>(items_.size()); return true;
        case CB_GETCURSEL: result = combo_->currentIndex(); return true;
        case CB_GETLBTEXT: {
            auto* out = reinterpret_cast<std::string*>(lParam);
            if (wParam >= items_.size()) {
                result = kComboError;
                return true;
            }
            // A null destination still gets the length as the result, so a caller can ask for the
            // size alone.
            if (out) *out = items_[wParam];
            result = static_cast<LResult>(items_[wParam].size());
            return true;
        }
        case CB_RESETCONTENT: {
            const QSignalBlocker block(combo_);
            items_.clear();
            combo_->clear();
            SyncText();
            result = 0;
            return true;
        }
        case CB_SELECTSTRING: {
            const auto* text = reinterpret_cast<const std::string*>(lParam);
            result = SelectPrefix(wParam, text ? *text : std::string());
            return true;
        }
        case CB_SETCURSEL: {
            const QSignalBlocker block(combo_);
            // 0xFFFF asks for no selection and is answered with the error value, just like an
            // index past the end; both also empty the window's text.
            if (wParam == 0xFFFF || wParam >= items_.size()) {
                combo_->setCurrentIndex(-1);
                result = kComboError;
            } else {
                combo_->setCurrentIndex(wParam);
                result = wParam;
            }
            SyncText();
            return true;
        }
        default: return false;
        }
    }

private:
    // Case-insensitive prefix search after `after` (0xFFFF: from the top), wrapping.
    LResult SelectPrefix(WParam after, const std::string& prefix) {
        const std::size_t n = items_.size();
        if (n == 0) return kComboError;
        // The item at `after` is tried last: with 4 items and after = 2 the order is 3, 0, 1, 2.
        // With after = 3 the start is 4, which the modulo below turns into 0.
        const std::size_t start = (after == 0xFFFF || after >= n) ? 0 : after + 1;
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t i = (start + k) % n;
            if (StartsWithNoCase(items_[i], prefix)) {
                const QSignalBlocker block(combo_);
                combo_->setCurrentIndex(static_cast<int>(i));
                SyncText();
                return static_cast<LResult>(i);
            }
        }
        // Without a match, the selection and the window's text stay as they were.
        return kComboError;
    }
    void SyncText() {
        Window* w = FindWindow(hwnd_);
        if (!w) return;
        const int i = combo_->currentIndex();
        // Takes the string from items_ rather than from the widget, so the text is not converted
        // to Qt's form and back.
        w->text = (i >= 0 && static_cast<std::size_t>(i) < items_.size()) ? items_[static_cast<std::size_t>(i)] : std::string();
    }

    Hwnd hwnd_;
    bool sorted_;
    ComboWidget* combo_;
    // Must change together with the rows of combo_, because every index is used for both.
    std::vector<std::string> items_;
};

class ScrollBarControl : public Control {
public:
    ScrollBarControl(Window& w, QWidget* parent)
        : bar_(new WindowScrollBar((w.style & 0x1) ? Qt::Vertical : Qt::Horizontal, w.parent, w.hwnd, parent)) {
        // The bar is registered in slot 0 of the window's bars, with an empty range of 0 to 0 to
        // begin with.
        w.bars[0].bar = bar_;
        w.bars[0].minPos = 0;
        w.bars[0].maxPos = 0;
        bar_->setRange(0, 0);
    }
    QWidget* Widget() override { return bar_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_SCROLLBAR; }

private:
    WindowScrollBar* bar_;
};

}  // namespace

std::unique_ptr<Control> MakeComboBox(Window& w, QWidget* parent) { return std::make_unique<ComboBox>(w, parent); }
std::unique_ptr<Control> MakeScrollBarControl(Window& w, QWidget* parent) {
    return std::make_unique<ScrollBarControl>(w, parent);
}

}  // namespace platform::wm
