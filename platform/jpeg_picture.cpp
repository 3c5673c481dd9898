#include "jpeg_picture.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers
#include <utility>

#include <jpeglib.h>

namespace quorvel {
namespace {

// Pictures larger than this are refused before any pixel memory is taken, so a damaged header
// cannot ask for gigabytes.
constexpr long kMaxPixels = 64L * 1024 * 1024;

// libjpeg's default error handler prints and calls exit(). Ours jumps back to the decoder, which
// gives up on the picture; warnings count as failures too, because libjpeg answers truncated or
// damaged data with a warning and a grey remainder instead of an error.
struct JumpingErrorManager {
    jpeg_error_mgr base;  // first member, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf failed;
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JumpingErrorManager*>(cinfo->err)->failed, 1);
}

void JumpOnWarning(j_common_ptr cinfo, int msgLevel) {
    if (msgLevel < 0) JumpOnError(cinfo);  // levels 0 and up are trace messages: ignore them
}

void PrintNothing(j_common_ptr) {}

// Everything a decoding touches lives here, outside the function that calls setjmp: after a jump
// its members keep the values last stored, and nothing with a destructor is skipped over.
struct Decoding {
    jpeg_decompress_struct cinfo{};
    JumpingErrorManager errors{};
    QImage image;
};

// Runs libjpeg over the bytes into decoding.image. Holds no object with a destructor, since a
// failure leaves it through longjmp.
bool DecodeInto(Decoding& decoding, std::span<const unsigned char> jpeg) {
    jpeg_decompress_struct& cinfo = decoding.cinfo;
    if (setjmp(decoding.errors.failed) != 0) return false;

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
    if (static_cast<long>(cinfo.image_width) * static_cast<long>(cinfo.image_height) > kMaxPixels)
        return false;

    cinfo.out_color_space = JCS_RGB;  // libjpeg expands grey pictures; CMYK ones fail here
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) return false;

    decoding.image = QImage(static_cast<int>(cinfo.output_width),
                            static_cast<int>(cinfo.output_height), QImage::Format_RGB888);
    if (decoding.image.isNull()) return false;

    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = decoding.image.scanLine(static_cast<int>(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) return false;
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

QImage DecodeJpeg(std::span<const unsigned char> jpeg) {
    if (jpeg.empty()) return {};

    Decoding decoding;
    decoding.cinfo.err = jpeg_std_error(&decoding.errors.base);
    decoding.errors.base.error_exit = JumpOnError;
    decoding.errors.base.emit_message = JumpOnWarning;
    decoding.errors.base.output_message = PrintNothing;

    const bool decoded = DecodeInto(decoding, jpeg);
    // Frees libjpeg's memory on both paths; safe on the zeroed record when creating it failed.
    jpeg_destroy_decompress(&decoding.cinfo);
    if (!decoded) return {};
    return std::move(decoding.image);
}

}  // namespace quorvel
