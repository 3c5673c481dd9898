// The puzzle picture shown in the main window, carried inside the program.
#pragma once

#include <span>

namespace quorvel {

// The bytes of the puzzle picture: a baseline JPEG of 350 x 434 pixels, a calendar page with the
// hat sentence. The bytes live for the whole program.
std::span<const unsigned char> PuzzlePictureJpeg();

}  // namespace quorvel
