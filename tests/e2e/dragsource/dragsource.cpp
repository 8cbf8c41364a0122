// A drag source for the end-to-end tests, as a file manager is one: a small window
// at (x, y) that starts dragging the files named on its command line when the mouse
// is pressed in it, through the X server's drag-and-drop protocol.
//   krvn_dragsource X Y FILE...
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <cstdio>

namespace {

class Source : public QLabel {
public:
    explicit Source(QList<QUrl> urls) : QLabel("drag me"), urls_(std::move(urls)) {
        setWindowTitle("Drag Source");
        setFixedSize(120, 60);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setUrls(urls_);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        std::fprintf(stderr, "dragsource: drop %s\n", done == Qt::CopyAction ? "taken" : "refused");
    }

private:
    QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        urls.push_back(arg.startsWith('/') ? QUrl::fromLocalFile(arg) : QUrl(arg));
    }
    Source source(urls);
    source.move(QString(argv[1]).toInt(), QString(argv[2]).toInt());
    source.show();
    return app.exec();
}
