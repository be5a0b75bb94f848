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

// The most pixels a decoded picture has: 4096 x 4096, 48 MiB of RGB.
constexpr qint64 kMaxDecodedPixels = 4096LL * 4096;
// The most memory libjpeg may take for one picture besides the decoded
// pixels. A progressive file needs every coefficient of the whole source at
// once (about 3 bytes a pixel): a 100-megapixel photo fits, a header that
// claims a gigapixel does not.
constexpr long kMaxJpegDecoderBytes = 512L * 1024 * 1024;

// JPEG through libjpeg-turbo. A broken or truncated file gives nullopt, never
// a crash. A picture larger than max_pixels is decoded at the largest of
// libjpeg's DCT scales (7/8, 6/8, ... 1/8) that fits, so a large photo never
// exists at full size here; one too large even at 1/8, or one that would need
// more decoder memory than kMaxJpegDecoderBytes, is refused before anything
// of its size is allocated.
std::optional<RgbImage> decode_jpeg(QByteArrayView data, qint64 max_pixels = kMaxDecodedPixels);
QByteArray encode_jpeg(const RgbImage &image, int quality = 75);

// The image at the best quality, from 90 down in steps of 5 to 10, whose file
// fits max_bytes; empty when none does.
QByteArray encode_jpeg_within(const RgbImage &image, qsizetype max_bytes);

} // namespace dk
