// Decoding of JPEG pictures with libjpeg, independent of Qt's image plugins.
#pragma once

#include <QImage>

#include <span>

namespace quorvel {

// Decodes a baseline or progressive JPEG held in memory.
//   returns: an RGB888 image of the picture's size (grey pictures are expanded to RGB), or a null
//            QImage when the bytes are not a complete, readable JPEG (empty, garbage, truncated,
//            or an unsupported colour space). Never throws and never ends the program.
QImage DecodeJpeg(std::span<const unsigned char> jpeg);

}  // namespace quorvel
