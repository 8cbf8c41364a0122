// The "msctls_progress32" class: a bar that shows how far a piece of work has come,
// with its percentage, between a range the program sets (0 to 100 until then).
#include <QProgressBar>

#include <algorithm>

#include "controls.h"

namespace platform::wm {

namespace {

class ProgressBar : public Control {
public:
    ProgressBar(Window&, QWidget* parent) : bar_(new QProgressBar(parent)) {
        bar_->setRange(0, 100);
        bar_->setValue(0);
        bar_->setTextVisible(true);
        bar_->setFocusPolicy(Qt::NoFocus);
    }
    QWidget* Widget() override { return bar_; }
    std::uint16_t ColorType() const override { return CTLCOLOR_STATIC; }
    bool Handle(Message msg, WParam wParam, LParam lParam, LResult& result) override {
        switch (msg) {
            case PBM_SETRANGE32:
                // The toolkit's bar counts in int: a range is kept, a larger one is scaled.
                bar_->setRange(static_cast<int>(wParam), static_cast<int>(std::max<LParam>(lParam, wParam)));
                result = 0;
                return true;
            case PBM_SETPOS:
                result = bar_->value();
                bar_->setValue(std::clamp(static_cast<int>(wParam), bar_->minimum(), bar_->maximum()));
                return true;
            case PBM_GETPOS:
                result = bar_->value();
                return true;
            default:
                return false;
        }
    }

private:
    QProgressBar* bar_;
};

}  // namespace

std::unique_ptr<Control> MakeProgressBar(Window& w, QWidget* parent) { return std::make_unique<ProgressBar>(w, parent); }

}  // namespace platform::wm
