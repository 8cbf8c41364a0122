// The "listbox" class: a list of texts, or of owner-drawn items of fixed height
// (WM_MEASUREITEM once, WM_DRAWITEM per item, drawn into the list's own image),
// in one column or in columns side by side that scroll horizontally.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

#include "controls.h"
#include "text.h"

namespace platform::wm {

namespace {

// Implements a list box as a hand-painted widget. ListBoxWidget holds the texts, the selection and
// the scroll position; Redraw draws the items into the window's backing image, and paintEvent
// copies that image to the screen. Changes to the items or the size go through Layout, which
// settles the scroll bar, resizes the backing and marks it dirty for the next paint. ListBox turns
// LB_ messages into calls on the widget. Mouse and keyboard selections go through ChangeSelection,
// which can notify the parent, while LB_SETCURSEL calls Select directly and notifies nobody.
constexpr LResult kListError = -1;

// Texts that differ only in case are equivalent, which lets Add place a new one behind those
// already stored.
bool LessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

class ListBoxWidget : public QWidget {
public:
    ListBoxWidget(Window& w, QWidget* parent) : QWidget(parent), hwnd_(w.hwnd), style_(w.style) {
        // Qt does not erase the widget before paintEvent, so a pixel that neither the border nor
        // the image covers keeps its old content.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        bar_ = new QScrollBar(MultiColumn() ? Qt::Horizontal : Qt::Vertical, this);
        bar_->setFocusPolicy(Qt::NoFocus);
        bar_->hide();
        // Scrolling by bar or wheel arrives here. EnsureVisible blocks this signal because it has
        // already set top_ itself.
        connect(bar_, &QScrollBar::valueChanged, this, [this](int v) {
            top_ = v;
            MarkDirty();
        });
        // Sizes taken from the font serve until Measure replaces them. Both are kept at 1 or more
        // because the layout divides by them.
        itemHeight_ = std::max(1, fontMetrics().height());
        columnWidth_ = 16 * std::max(1, fontMetrics().averageCharWidth());
    }

    // Owner-drawn lists ask their parent for the item size once.
    void Measure() {
        Window* w = FindWindow(hwnd_);
        if (!w || !OwnerDraw()) return;
        MeasureItemStruct mis;
        mis.ctlType = ODT_LISTBOX;
        mis.ctlId = w->id;
        // The parent receives the current height as a default; a height or width left at zero
        // keeps the list's own value.
        mis.itemHeight = static_cast<std::uint16_t>(itemHeight_);
        SendMessage(w->parent, WM_MEASUREITEM, w->id, reinterpret_cast<LParam>(&mis));
        if (mis.itemHeight > 0) itemHeight_ = mis.itemHeight;
        if (mis.itemWidth > 0) columnWidth_ = mis.itemWidth;
        Layout();
    }

    LResult Add(const std::string& text) {
        std::size_t at = items_.size();
        if (style_ & LBS_SORT) at = static_cast<std::size_t>(std::upper_bound(items_.begin(), items_.end(), text, LessNoCase) - items_.begin());
        return Insert(static_cast<int>(at), text);
    }
    LResult Insert(int at, const std::string& text) {
        // An index out of range, -1 included, appends. The position is taken as given even in a
        // sorted list; only Add looks for the sorted place.
        if (at < 0 || at > static_cast<int>(items_.size())) at = static_cast<int>(items_.size());
        items_.insert(items_.begin() + at, text);
        // The selection stays on the same text: with item 2 selected, an insert at 2 makes it 3.
        // With nothing selected, -1 is below any position and stays.
        if (selected_ >= at) ++selected_;
        Layout();
        return at;
    }
    void Reset() {
        items_.clear();
        selected_ = -1;
        top_ = 0;
        Layout();
    }
    LResult Select(int index) {
        // An index out of range, such as -1, clears the selection and returns the error value
        // without scrolling.
        if (index < 0 || index >= static_cast<int>(items_.size())) {
            selected_ = -1;
            MarkDirty();
            return kListError;
        }
        selected_ = index;
        EnsureVisible(index);
        MarkDirty();
        return index;
    }
    int Selected() const { return selected_; }
    int Count() const { return static_cast<int>(items_.size()); }
    void SetBackground(const ControlColors& c) {
        // A colour that the parent did not supply leaves the earlier one in place.
        if (c.hasBackground) background_ = c.background;
        if (c.hasText) text_ = c.text;
        MarkDirty();
    }
    void MarkDirty() {
        dirty_ = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (dirty_) Redraw();
        // Looked up after Redraw, because owner drawing sends messages to the parent, whose
        // handler may destroy the window or replace its backing.
        Window* w = FindWindow(hwnd_);
        QPainter p(this);
        if (style_ & WS_BORDER) {
            p.setPen(Qt::black);
            // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's
            // size, hence the -1 to keep them inside the widget.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
        if (w && w->backing) p.drawImage(Area().topLeft(), *w->backing);
    }
    void resizeEvent(QResizeEvent*) override { Layout(); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        if (GetFocus() != hwnd_) SetFocus(hwnd_);
        const int i = ItemAt(e->position().toPoint());
        // A click on the selected item or on empty space changes nothing and sends no
        // notification.
        if (i >= 0 && i != selected_) ChangeSelection(i);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        const int i = ItemAt(e->position().toPoint());
        if (i < 0) return;
        // The selection is moved first, so that a parent asking for it on LBN_DBLCLK gets the item
        // under the pointer.
        if (i != selected_) ChangeSelection(i);
        if (style_ & LBS_NOTIFY) NotifyParent(hwnd_, LBN_DBLCLK);
    }
    void wheelEvent(QWheelEvent* e) override {
        // One wheel notch is 120 and positive when turned up, so it lowers the bar's value by one
        // item or one column; setValue keeps it in range.
        const int steps = e->angleDelta().y() / 120;
        bar_->setValue(bar_->value() - steps);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Left and Right move by a whole column: with 5 rows, Right takes item 7 to 12, in the
        // same row. In a single column they act like Up and Down.
        const int rows = MultiColumn() ? RowsPerColumn() : 1;
        int next = selected_;
        switch (e->key()) {
        case Qt::Key_Up: next = selected_ - 1; break;
        case Qt::Key_Down: next = selected_ + 1; break;
        case Qt::Key_Left: next = selected_ - rows; break;
        case Qt::Key_Right: next = selected_ + rows; break;
        case Qt::Key_Home: next = 0; break;
        case Qt::Key_End: next = Count() - 1; break;
        default:
            if (!ForwardControlKey(hwnd_, e->key(), true, e->isAutoRepeat())) e->ignore();
            return;
        }
        // Must precede the clamp, whose upper bound would be -1 for an empty list.
        if (Count() == 0) return;
        // With nothing selected, Down goes from -1 to 0, and Up gives -2, which is also raised to
        // 0.
        next = std::clamp(next, 0, Count() - 1);
        if (next != selected_) ChangeSelection(next);
    }
    void focusInEvent(QFocusEvent* e) override {
        QWidget::focusInEvent(e);
        FocusChangedTo(hwnd_);
        // The focused look of the selected item is part of the image, so gaining or losing focus
        // requires a redraw.
        MarkDirty();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QWidget::focusOutEvent(e);
        MarkDirty();
    }

private:
    bool OwnerDraw() const { return (style_ & LBS_OWNERDRAWFIXED) != 0; }
    bool MultiColumn() const { return (style_ & LBS_MULTICOLUMN) != 0; }
    int Border() const { return (style_ & WS_BORDER) ? 1 : 0; }

    // The room for items, in widget coordinates: inside the border and clear of the scroll bar
    // while that is visible.
    QRect Area() const {
        QRect r = rect().adjusted(Border(), Border(), -Border(), -Border());
        if (bar_->isVisible()) {
            if (MultiColumn()) r.setBottom(r.bottom() - bar_->sizeHint().height());
            else r.setRight(r.right() - bar_->sizeHint().width());
        }
        return r;
    }
    // Counts whole rows only: a height of 100 with items of 16 gives 6. The minimum of 1 protects
    // the divisions by this value when the list is very low.
    int RowsPerColumn() const { return std::max(1, Area().height() / itemHeight_); }
    int VisibleUnits() const {
        return MultiColumn() ? std::max(1, Area().width() / columnWidth_) : std::max(1, Area().height() / itemHeight_);
    }
    // A unit is what the bar scrolls by: an item in one column, otherwise a column. Columns are
    // rounded up, so 11 items in rows of 5 make 3.
    int Units() const {
        if (!MultiColumn()) return Count();
        const int rows = RowsPerColumn();
        return (Count() + rows - 1) / rows;
    }

    void Layout() {
        // Whether the bar is needed changes the room, so decide twice.
        for (int pass = 0; pass < 2; ++pass) {
            // With several columns, the bar takes height, which can leave fewer rows and so need
            // more columns. A single column shows a bar only with WS_VSCROLL, but still scrolls by
            // keys and wheel without it, as the range is set either way.
            const bool wanted = Units() > VisibleUnits() && (MultiColumn() || (style_ & WS_VSCROLL));
            bar_->setVisible(wanted);
        }
        const QRect area = Area();
        const int b = Border();
        if (MultiColumn()) bar_->setGeometry(b, height() - b - bar_->sizeHint().height(), width() - 2 * b, bar_->sizeHint().height());
        else bar_->setGeometry(width() - b - bar_->sizeHint().width(), b, bar_->sizeHint().width(), height() - 2 * b);
        // The last value puts the final unit at the end of the view: 20 items with 6 visible give
        // a maximum of 14.
        bar_->setRange(0, std::max(0, Units() - VisibleUnits()));
        bar_->setPageStep(VisibleUnits());
        top_ = std::clamp(top_, 0, bar_->maximum());
        // The image covers only the item area, so its origin lies inside the border; ItemRect uses
        // the same coordinates.
        if (Window* w = FindWindow(hwnd_)) ResizeBacking(*w, area.size());
        MarkDirty();
    }

    QRect ItemRect(int i) const {
        const QRect area = Area();
        if (MultiColumn()) {
            // Items fill a column from top to bottom before the next one starts. With 5 rows and
            // top_ = 1, item 7 is in column 1, row 2, so x is 0 and y is two item heights.
            const int rows = RowsPerColumn();
            return QRect((i / rows - top_) * columnWidth_, (i % rows) * itemHeight_, columnWidth_, itemHeight_);
        }
        return QRect(0, (i - top_) * itemHeight_, area.width(), itemHeight_);
    }

    int ItemAt(QPoint widgetPos) const {
        const QPoint p = widgetPos - Area().topLeft();
        // Rejects points on the border or the scroll bar, where a partly visible item's rectangle
        // could still reach.
        if (!QRect(QPoint(0, 0), Area().size()).contains(p)) return -1;
        for (int i = 0; i < Count(); ++i)
            if (ItemRect(i).contains(p)) return i;
        return -1;
    }

    void EnsureVisible(int i) {
        // Scrolls no further than needed: with top_ = 0 and 6 visible units, unit 8 gives top_ =
        // 3, which makes it the last one shown.
        const int unit = MultiColumn() ? i / RowsPerColumn() : i;
        if (unit < top_) top_ = unit;
        else if (unit >= top_ + VisibleUnits()) top_ = unit - VisibleUnits() + 1;
        top_ = std::clamp(top_, 0, std::max(0, Units() - VisibleUnits()));
        const QSignalBlocker block(bar_);
        bar_->setValue(top_);
    }

    void ChangeSelection(int i) {
        // Selects before notifying, so LB_GETCURSEL sent from the parent's handler already returns
        // the new item.
        Select(i);
        if (style_ & LBS_NOTIFY) NotifyParent(hwnd_, LBN_SELCHANGE);
    }

    void Redraw() {
        // Cleared before drawing, so that a MarkDirty call made while the parent draws an item is
        // kept for another redraw.
        dirty_ = false;
        Window* w = FindWindow(hwnd_);
        if (!w || !w->backing) return;
        const QRect whole(QPoint(0, 0), w->backing->size());
        {
            // The inner scope ends this painter before the items are drawn, since Qt allows only
            // one active painter on an image.
            QPainter p(w->backing.get());
            p.fillRect(whole, background_);
        }
        for (int i = 0; i < Count(); ++i) {
            const QRect r = ItemRect(i);
            // Items scrolled out of view are skipped, so the parent gets no WM_DRAWITEM for them.
            if (!r.intersects(whole)) continue;
            std::uint16_t state = 0;
            if (i == selected_) state |= ODS_SELECTED;
            if (i == selected_ && hasFocus()) state |= ODS_FOCUS;
            if (OwnerDraw()) {
                SendDrawItem(hwnd_, ODT_LISTBOX, static_cast<std::uint16_t>(i), ODA_DRAWENTIRE, state, r, QRegion(r.intersected(whole)));
                // The parent's code has just run, so the window and its image are looked up again
                // before they are used further.
                w = FindWindow(hwnd_);
                if (!w || !w->backing) return;
                continue;
            }
            QPainter p(w->backing.get());
            const bool selected = i == selected_;
            if (selected) p.fillRect(r, palette().color(QPalette::Highlight));
            p.setPen(selected ? palette().color(QPalette::HighlightedText) : text_);
            p.setFont(font());
            p.drawText(r.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, ToQt(items_[static_cast<std::size_t>(i)]));
        }
    }

    Hwnd hwnd_;
    std::uint32_t style_;
    QScrollBar* bar_;
    std::vector<std::string> items_;
    // -1 means that nothing is selected; otherwise an index into items_.
    int selected_ = -1;
    int top_ = 0;   // first shown item (one column) or column (several)
    int itemHeight_ = 16;
    int columnWidth_ = 128;
    bool dirty_ = true;
    QColor background_ = Qt::white;
    QColor text_ = Qt::black;
};

class ListBox : public Control {
public:
    ListBox(Window& w, QWidget* parent) : widget_(new ListBoxWidget(w, parent)) {}
    QWidget* Widget() override { return widget_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_LISTBOX; }
    void Invalidate() override { widget_->MarkDirty(); }
    void ApplyColors(const ControlColors& colors) override { widget_->SetBackground(colors); }
    bool Handle(Message msg, WParam wParam, LParam lParam, LResult& result) override {
        // Only the add and insert cases dereference this pointer; for the other messages lParam
        // need not point to a string.
        const auto* text = reinterpret_cast<const std::string*>(lParam);
        switch (msg) {
        case LB_ADDSTRING: result = widget_->Add(text ? *text : std::string()); return true;
        case LB_INSERTSTRING:
            // 0xFFFF stands for -1, which Insert takes as "append" and, in LB_SETCURSEL below,
            // Select takes as "no selection".
            result = widget_->Insert(wParam == 0xFFFF ? -1 : static_cast<int>(wParam), text ? *text : std::string());
            return true;
        case LB_RESETCONTENT: widget_->Reset(); result = 0; return true;
        case LB_SETCURSEL: result = widget_->Select(wParam == 0xFFFF ? -1 : static_cast<int>(wParam)); return true;
        case LB_GETCURSEL: result = widget_->Selected(); return true;
        case LB_GETCOUNT: result = widget_->Count(); return true;
        default: return false;
        }
    }
    ListBoxWidget* widget() { return widget_; }

private:
    ListBoxWidget* widget_;
};

}  // namespace

std::unique_ptr<Control> MakeListBox(Window& w, QWidget* parent) {
    auto control = std::make_unique<ListBox>(w, parent);
    // Gives the window an image from the start. The next Layout sets its real size, which for an
    // owner-drawn list happens within Measure.
    ResizeBacking(w, QSize(1, 1));
    control->widget()->Measure();
    return control;
}

}  // namespace platform::wm
