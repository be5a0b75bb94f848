#include "core/account/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

namespace dk {
namespace {

// libjpeg reports fatal errors through a callback that must not return;
// jumping back to the caller turns them into an ordinary failure.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void on_error(j_common_ptr info)
{
    auto *err = reinterpret_cast<ErrorManager *>(info->err);
    std::longjmp(err->jump, 1);
}

void on_message(j_common_ptr) {}

// libjpeg only warns when the data ends early and fills the rest with grey;
// a picture cut short is a broken file here, like any other corrupt one.
void on_warning(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        on_error(info);
}

// Sets the largest scale, in eighths up to the picture's own size, whose
// decoded picture has at most max_pixels; false when even 1/8 has more.
bool choose_scale(jpeg_decompress_struct &info, qint64 max_pixels)
{
    if (info.image_width == 0 || info.image_height == 0)
        return false;
    info.out_color_space = JCS_RGB;
    for (unsigned eighths = 8; eighths >= 1; --eighths) {
        info.scale_num = eighths;
        info.scale_denom = 8;
        jpeg_calc_output_dimensions(&info);
        if (qint64(info.output_width) * info.output_height <= max_pixels)
            return true;
    }
    return false;
}

} // namespace

std::optional<RgbImage> decode_jpeg(QByteArrayView data, qint64 max_pixels)
{
    if (data.isEmpty())
        return std::nullopt;
    jpeg_decompress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = on_error;
    err.pub.output_message = on_message;
    err.pub.emit_message = on_warning;
    // Everything the jump may skip over lives outside this frame's locals.
    auto *image = new RgbImage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        delete image;
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    // Beyond this libjpeg would need a backing store, which it does not
    // have: the picture is refused instead.
    info.mem->max_memory_to_use = kMaxJpegDecoderBytes;
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.data()), static_cast<unsigned long>(data.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || !choose_scale(info, max_pixels)) {
        jpeg_destroy_decompress(&info);
        delete image;
        return std::nullopt;
    }
    jpeg_start_decompress(&info);
    image->width = int(info.output_width);
    image->height = int(info.output_height);
    image->pixels.resize(qsizetype(image->width) * image->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(image->pixels.data()) + qsizetype(info.output_scanline) * image->width * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::optional<RgbImage> result(std::move(*image));
    delete image;
    return result;
}

QByteArray encode_jpeg(const RgbImage &image, int quality)
{
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() < qsizetype(image.width) * image.height * 3)
        return {};
    jpeg_compress_struct info{};
    ErrorManager err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = on_error;
    err.pub.output_message = on_message;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const unsigned char *>(image.pixels.constData())) +
                       qsizetype(info.next_scanline) * image.width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

QByteArray encode_jpeg_within(const RgbImage &image, qsizetype max_bytes)
{
    for (int quality = 90; quality >= 10; quality -= 5) {
        QByteArray jpeg = encode_jpeg(image, quality);
        if (jpeg.isEmpty())
            return {};
        if (jpeg.size() <= max_bytes)
            return jpeg;
    }
    return {};
}

} // namespace dk
