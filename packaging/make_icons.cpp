// make_icons: writes the program icon "KRVN" as the PNG files of a desktop icon theme,
// OUT/<n>x<n>/apps/NAME.png for each size desktops use. Run by the build.
//   make_icons OUT NAME
#include <QImage>

#include <cstdio>
#include <filesystem>

#include "resources/resources.h"

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QImage IconAt(const QImage& drawn, int size) {
    // The icon is pixel art: whole multiples keep its pixels sharp; other sizes are filtered.
    const bool wholeMultiple = size % drawn.width() == 0;
    return drawn.scaled(size, size, Qt::IgnoreAspectRatio,
                        wholeMultiple ? Qt::FastTransformation : Qt::SmoothTransformation);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons OUT NAME\n");
        return 2;
    }
    const platform::ImageResource icon = resources::ProgramIconImage();
    QImage drawn(icon.width, icon.height, QImage::Format_ARGB32);
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x)
            drawn.setPixel(x, y, icon.argb[static_cast<std::size_t>(y * icon.width + x)]);

    for (const int size : kSizes) {
        const std::filesystem::path folder =
            std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / (std::string(argv[2]) + ".png")).string();
        if (!IconAt(drawn, size).save(QString::fromStdString(file), "PNG")) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
