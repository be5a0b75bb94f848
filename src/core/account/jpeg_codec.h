#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace dk {

// 8-bit RGB pixels, rows top to bottom, no padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    QByteArray pixels; // width * height * 3 bytes
};

// JPEG through libjpeg-turbo. A broken or truncated file gives nullopt, never
// a crash; pictures larger than max_pixels are refused before decoding.
std::optional<RgbImage> decode_jpeg(QByteArrayView data, qint64 max_pixels = 40'000'000);
QByteArray encode_jpeg(const RgbImage &image, int quality = 75);

// The image at the best quality, from 90 down in steps of 5 to 10, whose file
// fits max_bytes; empty when none does.
QByteArray encode_jpeg_within(const RgbImage &image, qsizetype max_bytes);

} // namespace dk
