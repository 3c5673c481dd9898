// Placeholder until the libjpeg decoder lands: reads nothing.
#include "jpeg_picture.h"

namespace quorvel {

QImage DecodeJpeg(std::span<const unsigned char>) { return QImage(); }

}  // namespace quorvel
