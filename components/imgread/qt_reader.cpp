// Pictures in the common formats through Qt's image readers, into DIBs.
#include "components/imgread/qt_reader.h"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <span>
#include <unordered_map>

#include "components/imgread/dib_builder.h"
#include "platform/gdi.h"

namespace imgread {

namespace {
// Decodes a picture with Qt, blends it over white into a plain array of colours, and then chooses
// the depth by counting the distinct colours left. Up to 256 give an 8-bit bitmap with a table in
// order of first appearance; more give 24 bits without a table. The blending has to come before
// the counting, since pixels that differ only in transparency can end up as one colour or several.
// The size limits are applied both before and after decoding.
constexpr int kMaxSide = platform::kMaxPictureSide;
constexpr qint64 kMaxPixels = platform::kMaxPicturePixels;
}  // namespace

std::optional<std::vector<std::uint8_t>> QtFileToDib(const std::string& path, const char* format) {
    QImageReader reader(QString::fromStdString(path), format);
    // The picture's own format decides, whatever the name says.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // The announced size is tested before read() so that a huge picture is refused without being
    // decoded. A size the reader cannot tell in advance is let through here.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide ||
                           qint64{size.width()} * size.height() > kMaxPixels)) {
        return std::nullopt;
    }
    // Of an animated GIF this takes the first frame.
    QImage image = reader.read();
    if (image.isNull() || image.width() > kMaxSide || image.height() > kMaxSide) return std::nullopt;

    const int width = image.width();
    const int height = image.height();
    // Any transparency is shown over white.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    auto over = [](int c, int alpha) {
        // Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 32385 + 127) / 255
        // = 127. Alpha 255 returns c unchanged and alpha 0 gives 255.
        return static_cast<std::uint8_t>((c * alpha + 255 * (255 - alpha) + 127) / 255);
    };
    std::vector<Rgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = qAlpha(line[x]);
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = {
                over(qRed(line[x]), a), over(qGreen(line[x]), a), over(qBlue(line[x]), a)};
        }
    }

    // A picture of at most 256 colours (a GIF, a palette PNG) keeps a colour table,
    // so that it shows with its own palette.
    auto keyOf = [](const Rgb& c) { return (std::uint32_t{c.red} << 16) | (std::uint32_t{c.green} << 8) | c.blue; };
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<Rgb> palette;
    bool indexed = true;
    for (const Rgb& c : pixels) {
        // Known colours are skipped before the limit is tested, so only a 257th distinct colour
        // ends the indexed form.
        if (indexOf.contains(keyOf(c))) continue;
        if (palette.size() == 256) {
            indexed = false;
            break;
        }
        // The index is taken before the colour is appended, so it is the colour's own place in the
        // table and at most 255, which fits a byte.
        indexOf.emplace(keyOf(c), static_cast<std::uint8_t>(palette.size()));
        palette.push_back(c);
    }
    DibBuilder out(width, height, indexed ? 8 : 24, indexed ? std::span<const Rgb>(palette) : std::span<const Rgb>());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb& c = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                  static_cast<std::size_t>(x)];
            if (indexed) {
                // The lookup cannot miss: indexed stays true only when the counting loop has seen
                // every pixel.
                out.setIndex(x, y, indexOf.at(keyOf(c)));
            } else {
                out.setRgb(x, y, c);
            }
        }
    }
    return out.take();
}

}  // namespace imgread
