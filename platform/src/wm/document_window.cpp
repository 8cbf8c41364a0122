// The reading window (a QTextBrowser of its own) and the application-wide keys.
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>

#include <map>

#include "platform/document.h"
#include "platform/testing_wm.h"
#include "text.h"
#include "wm.h"

namespace platform {

namespace {

QPointer<QTextBrowser> g_reader;
std::string g_readerPath;

// Released keys of every widget of the program, seen once per release: a key event
// that no widget takes travels up the parents, and each of them shows it to the
// application's filters again.
class ApplicationKeys final : public QObject {
public:
    std::map<WParam, std::function<void()>> actions;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
        if (e->type() == QEvent::KeyPress) {
            lastRelease_ = nullptr;   // a new press: the next release is a new one
            return false;
        }
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->isAutoRepeat() || e == lastRelease_) return false;
        lastRelease_ = e;
        const auto it = actions.find(wm::VirtualKeyFromQt(key->key()));
        if (it == actions.end()) return false;
        // Run from the loop, after Qt has finished delivering the key.
        QMetaObject::invokeMethod(qApp, it->second, Qt::QueuedConnection);
        return false;
    }

private:
    const QEvent* lastRelease_ = nullptr;
};

ApplicationKeys* g_keys = nullptr;

}  // namespace

bool ShowDocumentWindow(const std::string& path, const std::string& title) {
    const QFileInfo file(wm::PathToQt(path));
    if (!file.isFile() || !file.isReadable() || !qApp) return false;
    if (!g_reader) {
        g_reader = new QTextBrowser();
        g_reader->setAttribute(Qt::WA_DeleteOnClose);
        g_reader->setOpenExternalLinks(true);
        g_reader->resize(720, 760);
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), g_reader);
        QObject::connect(close, &QShortcut::activated, g_reader.data(), &QWidget::close);
    }
    g_reader->setWindowTitle(wm::ToQt(title));
    // A window the user closed is gone (deleted on close); a new one starts empty.
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    if (g_reader->source() != source) g_reader->setSource(source);
    g_readerPath = path;
    g_reader->show();
    // Opened from a modal dialog, the window would be shut out by it until the dialog
    // ends; as the dialog's transient it can be read and scrolled at once.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal->windowHandle() && g_reader->windowHandle())
        g_reader->windowHandle()->setTransientParent(modal->windowHandle());
    g_reader->raise();
    g_reader->activateWindow();
    return true;
}

void CloseDocumentWindow() {
    if (g_reader) delete g_reader.data();
    g_readerPath.clear();
}

void SetApplicationKey(WParam virtualKey, std::function<void()> action) {
    if (!qApp) return;
    if (!g_keys) {
        g_keys = new ApplicationKeys();
        qApp->installEventFilter(g_keys);
    }
    if (action) g_keys->actions[virtualKey] = std::move(action);
    else g_keys->actions.erase(virtualKey);
}

namespace wm {

void ResetDocumentWindow() {
    CloseDocumentWindow();
    if (g_keys && qApp) qApp->removeEventFilter(g_keys);
    delete g_keys;
    g_keys = nullptr;
}

}  // namespace wm

namespace testing {

ShownDocument DocumentWindowShown() {
    if (!g_reader || !g_reader->isVisible()) return {};
    return ShownDocument{true, g_readerPath, wm::FromQt(g_reader->windowTitle()),
                         g_reader->toPlainText().toStdString()};
}

}  // namespace testing

}  // namespace platform
