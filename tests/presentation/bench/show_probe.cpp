// One fresh process of a drawing benchmark: either the program or Qt doing the same
// work, timed inside the process and printed as "name=value" pairs for the harness
// (presentation_bench.cpp), which starts a new process for every round so that the
// allocator is as cold as a user's first slide meets it.
//
//   show_probe ours-show FILE.PRS CHANGES      first slide, then CHANGES presses of F4
//   show_probe qt-show A.BMP B.BMP W H CHANGES  QImage load + drawImage onto W x H
//   show_probe qt-window A.BMP B.BMP W H CHANGES  QImage load, shown in a W x H window
//   show_probe ours-select FILE.PRS            Select Slide until the dialog is up
//   show_probe ours-thumbs FILE.PRS            the dialog's thumbnails of every slide
//   show_probe qt-thumbs N A.BMP...            QImage load + scaled 132 x 99, N times
//   show_probe qt-dialog A.BMP...              a Qt dialog like the selection dialog, up
#include <sys/resource.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/state.h"
#include "platform/gdi.h"
#include "platform/memory.h"
#include "platform/testing.h"
#include "platform/testing_wm.h"
#include "platform/window.h"
#include "presentation/display.h"
#include "presentation/presentation_file.h"
#include "presentation/slide_selection.h"
#include "resources/resources.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

long Faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

platform::Hwnd StartProgram(int& argc, char** argv) {
    platform::InitPlatform(argc, argv);
    resources::RegisterAll();
    platform::testing::EnableModalSeam(true);
    app::RegisterWindowClasses(1);
    const platform::Hwnd window = app::CreateMainWindow(1, platform::SW_SHOWMAXIMIZED);
    platform::testing::ProcessPendingMessages();
    return window;
}

bool OpenShow(std::string path) {
    if (presentation::OpenPresentation(path) != 0) return false;
    app::State().presentation.loaded = true;
    app::State().mediaKind = app::MediaKind::Slide;
    return true;
}

int OursShow(int argc, char** argv) {
    if (argc < 4) return 2;
    const int changes = std::atoi(argv[3]);
    int qtArgc = 1;
    const platform::Hwnd window = StartProgram(qtArgc, argv);
    if (!OpenShow(argv[2])) return 1;
    platform::Rect client;
    platform::GetClientRect(window, client);

    // Each change is timed until the program is idle again: what the call left to the
    // loop (the window's paint, posted messages) is part of the change the user waits
    // for. The *_returned_ms readings end when the call returned, for comparison.

    // The first slide: what showing a presentation's first slide costs.
    long faults = Faults();
    auto start = Clock::now();
    std::string name;
    const bool loaded = presentation::LoadSlideBits(0, &name) == 1;
    const double read = Ms(start);
    const long readFaults = Faults() - faults;
    app::State().imageShown =
        loaded && presentation::ShowImage(window, 0, app::State().presentation.slideCount, name, 1) == 1;
    const double firstReturned = Ms(start);
    platform::testing::ProcessPendingMessages();
    const double first = Ms(start);
    const long firstFaults = Faults() - faults;

    // Then F4 as the user presses it: release, next slide read, decoded and drawn.
    std::vector<double> times;
    std::vector<double> returned;
    std::vector<double> faultCounts;
    for (int i = 0; i < changes; ++i) {
        faults = Faults();
        start = Clock::now();
        platform::testing::KeyStroke(window, platform::VK_F4);
        returned.push_back(Ms(start));
        platform::testing::ProcessPendingMessages();
        times.push_back(Ms(start));
        faultCounts.push_back(static_cast<double>(Faults() - faults));
    }
    std::printf("read_ms=%.4f read_faults=%ld first_returned_ms=%.4f next_returned_ms=%.4f ", read, readFaults,
                firstReturned, Median(returned));
    std::printf("first_ms=%.4f first_faults=%ld next_ms=%.4f next_faults=%.0f client_w=%d client_h=%d shown=%d\n",
                first, firstFaults, Median(times), Median(faultCounts), client.width(), client.height(),
                app::State().imageShown ? 1 : 0);
    return 0;
}

int QtShow(int argc, char** argv) {
    if (argc < 7) return 2;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QImage target(std::atoi(argv[4]), std::atoi(argv[5]), QImage::Format_RGB32);
    target.fill(Qt::lightGray);
    const int changes = std::atoi(argv[6]);
    auto show = [&](const char* file) {
        QImage picture(QString::fromLocal8Bit(file));
        QPainter painter(&target);
        painter.drawImage(0, 0, picture);
        return !picture.isNull();
    };
    long faults = Faults();
    auto start = Clock::now();
    const bool ok = show(argv[2]);
    const double first = Ms(start);
    const long firstFaults = Faults() - faults;
    std::vector<double> times;
    std::vector<double> faultCounts;
    for (int i = 0; i < changes; ++i) {
        faults = Faults();
        start = Clock::now();
        show(argv[i % 2 ? 2 : 3]);
        times.push_back(Ms(start));
        faultCounts.push_back(static_cast<double>(Faults() - faults));
    }
    std::printf("first_ms=%.4f first_faults=%ld next_ms=%.4f next_faults=%.0f shown=%d\n", first, firstFaults,
                Median(times), Median(faultCounts), ok ? 1 : 0);
    return 0;
}

// A window that shows one picture at its natural size from its top-left corner,
// light grey beside it, as the program's main window does.
class PictureWindow : public QWidget {
public:
    PictureWindow() { setAttribute(Qt::WA_OpaquePaintEvent); }
    void Show(QImage next) {
        picture_ = std::move(next);
        update();
    }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QPainter painter(this);
        painter.drawImage(e->rect().topLeft(), picture_, e->rect());
        const QRegion beside = QRegion(e->rect()) - QRegion(picture_.rect());
        for (const QRect& r : beside) painter.fillRect(r, Qt::lightGray);
    }

private:
    QImage picture_;
};

// Qt's event processing until nothing is left, as the program's pump runs it.
void QtIdle() {
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The anchor of a slide change until the user sees it: the picture loaded into a
// QImage and shown in a window of the program's client size, timed until Qt is idle
// again (its paint done).
int QtWindow(int argc, char** argv) {
    if (argc < 7) return 2;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    PictureWindow window;
    window.resize(std::atoi(argv[4]), std::atoi(argv[5]));
    window.show();
    QtIdle();
    const int changes = std::atoi(argv[6]);
    auto show = [&](const char* file) {
        QImage picture(QString::fromLocal8Bit(file));
        const bool ok = !picture.isNull();
        window.Show(std::move(picture));
        QtIdle();
        return ok;
    };
    long faults = Faults();
    auto start = Clock::now();
    const bool ok = show(argv[2]);
    const double first = Ms(start);
    const long firstFaults = Faults() - faults;
    const int paintsBefore = window.paints;
    std::vector<double> times;
    std::vector<double> faultCounts;
    for (int i = 0; i < changes; ++i) {
        faults = Faults();
        start = Clock::now();
        show(argv[i % 2 ? 2 : 3]);
        times.push_back(Ms(start));
        faultCounts.push_back(static_cast<double>(Faults() - faults));
    }
    std::printf("first_ms=%.4f first_faults=%ld next_ms=%.4f next_faults=%.0f paints_a_change=%.2f shown=%d\n", first,
                firstFaults, Median(times), Median(faultCounts),
                changes ? static_cast<double>(window.paints - paintsBefore) / changes : 0, ok ? 1 : 0);
    return 0;
}

int OursSelect(int argc, char** argv) {
    if (argc < 3) return 2;
    int qtArgc = 1;
    const platform::Hwnd window = StartProgram(qtArgc, argv);
    if (!OpenShow(argv[2])) return 1;
    double shown = 0;
    const long faults = Faults();
    const auto start = Clock::now();
    // The action runs once the dialog is up and its loop idle: the user sees it then.
    platform::testing::QueueDialogAction(50, [&](platform::Hwnd dialog) {
        shown = Ms(start);
        platform::SendMessage(dialog, platform::WM_COMMAND, 130, 0);
    });
    platform::SendMessage(window, platform::WM_COMMAND, 14, 0);
    const double closed = Ms(start);
    std::printf("shown_ms=%.4f total_ms=%.4f faults=%ld\n", shown, closed, Faults() - faults);
    return 0;
}

// The thumbnails alone, made by the calls the dialog makes for each slide (read its
// pixels, shrink them, drop them) and kept as it keeps them, without the dialog's
// window, fonts and painting around them.
int OursThumbs(int argc, char** argv) {
    if (argc < 3) return 2;
    int qtArgc = 1;
    StartProgram(qtArgc, argv);
    if (!OpenShow(argv[2])) return 1;
    const std::uint16_t n = app::State().presentation.slideCount;
    const long faults = Faults();
    const auto start = Clock::now();
    std::vector<platform::Hbitmap> thumbnails;
    for (std::uint16_t i = 0; i < n; ++i) {
        platform::Hbitmap thumbnail = 0;
        presentation::SlideEntry entry;
        if (presentation::LoadSlideBits(i, nullptr) == 1 && presentation::GetSlideEntry(i, entry)) {
            if (platform::GlobalLockGuard dib(entry.dib); dib)
                thumbnail = presentation::MakeThumbnail({dib.get(), platform::GlobalSize(entry.dib)});
        }
        presentation::DropSlideBits(i);
        thumbnails.push_back(thumbnail);
    }
    const double ms = Ms(start);
    const long made = std::count_if(thumbnails.begin(), thumbnails.end(), [](platform::Hbitmap b) { return b != 0; });
    std::printf("ms=%.4f faults=%ld made=%ld\n", ms, Faults() - faults, made);
    for (const platform::Hbitmap b : thumbnails) platform::DeleteObject(b);
    return made == n ? 0 : 1;
}

int QtThumbs(int argc, char** argv) {
    if (argc < 4) return 2;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    const int n = std::atoi(argv[2]);
    const long faults = Faults();
    const auto start = Clock::now();
    std::vector<QImage> thumbnails;
    for (int i = 0; i < n; ++i) {
        const QImage picture(QString::fromLocal8Bit(argv[3 + i % (argc - 3)]));
        thumbnails.push_back(picture.scaled(132, 99, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    }
    std::printf("ms=%.4f faults=%ld\n", Ms(start), Faults() - faults);
    return thumbnails.size() == static_cast<std::size_t>(n) && !thumbnails.back().isNull() ? 0 : 1;
}

// The selection dialog made of Qt's own widgets over a shown main window: shown, then
// a thumbnail of each picture (QImage load, scaled 132 x 99) added to an icon list
// with its label, until the dialog is up and its loop idle.
int QtDialog(int argc, char** argv) {
    if (argc < 3) return 2;
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QMainWindow window;
    window.resize(800, 600);
    window.show();
    QApplication::processEvents();
    const auto start = Clock::now();
    QDialog dialog(&window);
    dialog.setFont(QFont(QStringLiteral("Liberation Serif"), 10));
    dialog.resize(650, 220);
    const char* buttons[] = {"&Cancel", "Load &First Slide", "Load &Slide", "Load From &Disk"};
    for (int i = 0; i < 4; ++i) (new QPushButton(QString::fromLatin1(buttons[i]), &dialog))->setGeometry(20 + 158 * i, 180, 126, 32);
    auto* notice = new QLabel(QStringLiteral("Please Wait...Creating Image Directory"), &dialog);
    notice->move(175, 70);
    dialog.show();
    QApplication::processEvents();
    auto* list = new QListWidget(&dialog);
    list->setGeometry(0, 0, 568, 160);
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::LeftToRight);
    list->setWrapping(false);
    list->setIconSize(QSize(132, 99));
    for (int i = 2; i < argc; ++i) {
        const QImage picture(QString::fromLocal8Bit(argv[i]));
        const QImage thumbnail = picture.scaled(132, 99, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), QStringLiteral("SLIDE%1").arg(i - 2)));
    }
    list->show();
    double shown = 0;
    QTimer::singleShot(0, &dialog, [&] {
        shown = Ms(start);
        dialog.reject();
    });
    dialog.exec();
    std::printf("ms=%.4f items=%d\n", shown, list->count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc < 2) return 2;
    const std::string mode = argv[1];
    if (mode == "ours-show") return OursShow(argc, argv);
    if (mode == "qt-show") return QtShow(argc, argv);
    if (mode == "qt-window") return QtWindow(argc, argv);
    if (mode == "ours-select") return OursSelect(argc, argv);
    if (mode == "ours-thumbs") return OursThumbs(argc, argv);
    if (mode == "qt-thumbs") return QtThumbs(argc, argv);
    if (mode == "qt-dialog") return QtDialog(argc, argv);
    return 2;
}
