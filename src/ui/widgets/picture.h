#pragma once

#include <QImage>
#include <QString>

namespace dk {

// Loads a JPEG file through the project's JPEG codec. A missing, unreadable
// or broken file gives a null image.
QImage load_jpeg_picture(const QString &path);

// Encodes an image as a JPEG file's bytes.
QByteArray encode_jpeg_picture(const QImage &image, int quality = 75);
// Encodes an avatar at the best quality whose file the server still takes
// (kMaxAvatarBytes).
QByteArray encode_avatar_jpeg(const QImage &image);

} // namespace dk
