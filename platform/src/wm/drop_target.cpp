// Files dropped on a top-level window: the drag is taken when it carries file
// names, and the drop becomes one WM_DROPFILES with the local paths.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

#include "widgets.h"
#include "wm.h"

namespace platform {

using namespace wm;

namespace {

class DropFilter final : public QObject {
public:
    DropFilter(Hwnd hwnd, QObject* parent) : QObject(parent), hwnd_(hwnd) { setObjectName(kName); }
    static constexpr const char* kName = "krvn_drop_filter";

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(e);
            if (drag->mimeData()->hasUrls()) drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(e);
            drop->acceptProposedAction();
            // Handled after the drag has ended: a load may open dialogs of its own.
            QMetaObject::invokeMethod(
                this, [target = hwnd_, urls = drop->mimeData()->urls()] { wm::FilesDropped(target, urls); },
                Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }

private:
    Hwnd hwnd_;
};

}  // namespace

namespace wm {

void FilesDropped(Hwnd hwnd, const QList<QUrl>& urls) {
    if (!IsWindow(hwnd)) return;
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) paths.push_back(url.toLocalFile().toLocal8Bit().toStdString());
    SendMessage(hwnd, WM_DROPFILES, 0, reinterpret_cast<LParam>(&paths));
}

}  // namespace wm

bool DragAcceptFiles(Hwnd hwnd, bool accept) {
    Window* w = FindWindow(hwnd);
    if (!w || !w->host || w->IsChild()) return false;
    // Found by name: the class has no meta-object of its own to be found by.
    QObject* filter = w->host->findChild<QObject*>(DropFilter::kName, Qt::FindDirectChildrenOnly);
    if (accept && !filter) {
        filter = new DropFilter(hwnd, w->host);
        w->host->installEventFilter(filter);
    } else if (!accept && filter) {
        delete filter;
    }
    w->host->setAcceptDrops(accept);
    return true;
}

}  // namespace platform
