// The anchor of the start benchmark: a Qt Widgets hello-world window of the main
// window's first size, shown and left to the event loop.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel hello("Hello, world");
    hello.setWindowTitle("Hello");
    hello.resize(320, 210);
    hello.show();
    return app.exec();
}
