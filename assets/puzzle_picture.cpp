// Placeholder until the embedded picture lands: no bytes.
#include "puzzle_picture.h"

namespace quorvel {

std::span<const unsigned char> PuzzlePictureJpeg() { return {}; }

}  // namespace quorvel
