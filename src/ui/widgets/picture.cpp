/*
 * Converts between QImage and the codec's RgbImage, whose rows are packed at 3 bytes per pixel,
 * copying row by row because QImage rows are padded to 4 bytes: a 10 pixel wide RGB888 row holds
 * 30 bytes of pixels in 32.
 */
#include "ui/widgets/picture.h"

#include "core/account/avatar_codec.h"
#include "core/account/jpeg_codec.h"

#include <QFile>

#include <cstring>

namespace dk {

QImage load_jpeg_picture(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const auto rgb = decode_jpeg(file.readAll());
    if (!rgb)
        return {};
    QImage image(rgb->width, rgb->height, QImage::Format_RGB888);
    for (int y = 0; y < rgb->height; ++y)
        std::memcpy(image.scanLine(y), rgb->pixels.constData() + qsizetype(y) * rgb->width * 3, size_t(rgb->width) * 3);
    return image;
}

namespace {

RgbImage rgb_pixels(const QImage &image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    RgbImage raw;
    raw.width = rgb.width();
    raw.height = rgb.height();
    raw.pixels.resize(qsizetype(raw.width) * raw.height * 3);
    for (int y = 0; y < raw.height; ++y)
        std::memcpy(raw.pixels.data() + qsizetype(y) * raw.width * 3, rgb.constScanLine(y), size_t(raw.width) * 3);
    return raw;
}

} // namespace

QByteArray encode_jpeg_picture(const QImage &image, int quality)
{
    return encode_jpeg(rgb_pixels(image), quality);
}

QByteArray encode_avatar_jpeg(const QImage &image)
{
    // The result is empty when no quality fits the limit.
    return encode_jpeg_within(rgb_pixels(image), kMaxAvatarBytes);
}

} // namespace dk
