// Decoding of JPEG pictures with libjpeg, independent of Qt's image plugins.
#pragma once

#include <QImage>

#include <span>

namespace quorvel {

// Decodes a JPEG held in memory; a null QImage when the bytes are not a readable JPEG.
QImage DecodeJpeg(std::span<const unsigned char> jpeg);

}  // namespace quorvel
