// Large photos as avatar sources: decoded at a reduced DCT scale within a
// bounded size, and headers that claim absurd sizes refused.

#include "core/account/jpeg_codec.h"

#include <QTest>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

using namespace dk;

namespace {

struct EncodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// A photo of width x height at a low quality, each row made as it is
// written, so that not even a 100-megapixel one is ever held whole.
QByteArray photo_jpeg(int width, int height, bool progressive = false)
{
    jpeg_compress_struct info{};
    EncodeError err{};
    info.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = [](j_common_ptr i) { std::longjmp(reinterpret_cast<EncodeError *>(i->err)->jump, 1); };
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(std::size_t(width) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 10, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        const unsigned y = info.next_scanline;
        for (int x = 0; x < width; ++x) {
            row[std::size_t(x) * 3] = static_cast<unsigned char>(x / 64);
            row[std::size_t(x) * 3 + 1] = static_cast<unsigned char>(y / 64);
            row[std::size_t(x) * 3 + 2] = 128;
        }
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    QByteArray out(reinterpret_cast<const char *>(buffer), qsizetype(size));
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// A small file whose frame header claims another size.
QByteArray claiming(int width, int height, bool progressive)
{
    QByteArray bytes = photo_jpeg(64, 64, progressive);
    const qsizetype sof = bytes.indexOf(progressive ? "\xff\xc2" : "\xff\xc0");
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xff);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xff);
    return bytes;
}

} // namespace

class TestJpegCodec : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void large_photos_are_decoded_scaled_down_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("12 MP, at its size") << 4000 << 3000 << false << QSize(4000, 3000);
        QTest::newRow("40 MP, at 5/8") << 7952 << 5304 << false << QSize(4970, 3315);
        QTest::newRow("100 MP, at 3/8") << 12000 << 8400 << false << QSize(4500, 3150);
        QTest::newRow("progressive 24 MP, at 6/8") << 6000 << 4000 << true << QSize(4500, 3000);
        QTest::newRow("4096 x 4096, the bound") << 4096 << 4096 << false << QSize(4096, 4096);
        QTest::newRow("4097 x 4096, at 7/8") << 4097 << 4096 << false << QSize(3585, 3584);
    }
    void large_photos_are_decoded_scaled_down()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, progressive);
        QFETCH(QSize, decoded);
        const QByteArray jpeg = photo_jpeg(width, height, progressive);
        QVERIFY(!jpeg.isEmpty());
        const auto image = decode_jpeg(jpeg);
        QVERIFY(image);
        QCOMPARE(QSize(image->width, image->height), decoded);
        QVERIFY(qint64(image->width) * image->height <= kMaxDecodedPixels);
        QCOMPARE(image->pixels.size(), qsizetype(image->width) * image->height * 3);
        // The picture, not grey filler: the colours still follow the rows.
        const auto blue = [&](int x, int y) { return uchar(image->pixels[(qsizetype(y) * image->width + x) * 3 + 2]); };
        QVERIFY(qAbs(int(blue(image->width / 2, image->height / 2)) - 128) < 24);
    }

    void a_smaller_bound_scales_further()
    {
        const auto image = decode_jpeg(photo_jpeg(1600, 1200), 300'000);
        QVERIFY(image);
        QCOMPARE(QSize(image->width, image->height), QSize(600, 450));
    }

    // Headers that claim sizes no photo has are refused before anything of
    // that size exists: the decoded picture at 1/8 would still be too large,
    // or a progressive file's coefficients would need gigabytes.
    void absurd_sizes_are_refused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("65535 x 65535") << claiming(65535, 65535, false);
        QTest::newRow("65535 x 40000") << claiming(65535, 40000, false);
        QTest::newRow("progressive 30000 x 30000") << claiming(30000, 30000, true);
        QTest::newRow("0 x 100") << claiming(0, 100, false);
    }
    void absurd_sizes_are_refused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!bytes.isEmpty());
        QVERIFY(!decode_jpeg(bytes));
    }
};

QTEST_MAIN(TestJpegCodec)
#include "test_jpeg_codec.moc"
