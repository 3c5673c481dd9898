/*
 * Checks DecodeJpeg with three kinds of input: the built-in puzzle picture, small flat pictures
 * encoded here with libjpeg, and streams that are damaged or not JPEG at all. FrameMarker reads
 * the coding type straight from the bytes, so that check does not depend on the decoder. The
 * damaged streams are mostly cut from the real picture, and each must give a null image.
 */
#include "jpeg_picture.h"
#include "puzzle_picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace quorvel {
namespace {

using Bytes = std::vector<unsigned char>;

// Gives an own copy that the bad cases can cut and extend.
Bytes PictureBytes() {
    const auto picture = PuzzlePictureJpeg();
    return Bytes(picture.begin(), picture.end());
}

// The marker of the first frame header (SOF0 baseline, SOF2 progressive, ...), found by walking
// the marker segments from the start; nothing when the stream has no frame header before its scan.
std::optional<unsigned char> FrameMarker(std::span<const unsigned char> jpeg) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
    size_t at = 2;
    // Four bytes must remain: the FF, the marker and the two length bytes read below.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const unsigned char marker = jpeg[at + 1];
        // C4, C8 and CC lie inside the frame header range but do not start a frame, so they are
        // stepped over like other segments.
        const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                             marker != 0xC8 && marker != 0xCC;
        if (isFrame) return marker;
        if (marker == 0xDA) return std::nullopt;  // a scan before any frame header
        // The big-endian length counts its own two bytes but not the marker's. A segment at 2 with
        // length bytes 00 10 moves on to 2 + 2 + 16 = 20.
        at += 2 + (size_t{jpeg[at + 2]} << 8 | jpeg[at + 3]);
    }
    return std::nullopt;
}

// Encodes a flat-coloured picture with libjpeg, grey or RGB, baseline or progressive.
Bytes EncodeFlat(int width, int height, bool grey, bool progressive,
                 unsigned char r, unsigned char g, unsigned char b) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    // With a null buffer libjpeg allocates the output itself; out and outSize are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so it comes after the input fields, and before the quality and
    // progression settings, which it would overwrite.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The picture is flat, so this one row serves for every scanline.
    Bytes row;
    for (int x = 0; x < width; ++x) {
        if (grey) {
            row.push_back(r);
        } else {
            row.insert(row.end(), {r, g, b});
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes result(out, out + outSize);
    // The caller owns the buffer that libjpeg allocated; the bytes were copied out just above.
    std::free(out);
    return result;
}

// JPEG is lossy, so a channel may be off by up to 6: for 200, anything from 194 to 206 passes.
bool Near(int actual, int expected) { return std::abs(actual - expected) <= 6; }

TEST(PuzzlePicture, IsABaselineJpegThatDecodesTo350By434) {
    const auto picture = PuzzlePictureJpeg();
    ASSERT_GT(picture.size(), 1000u);
    EXPECT_EQ(FrameMarker(picture), std::optional<unsigned char>{0xC0});
    // The picture ends in the end marker FF D9, so the bad cases that drop one or two bytes cut
    // exactly into it.
    EXPECT_EQ(picture[picture.size() - 2], 0xFF);
    EXPECT_EQ(picture[picture.size() - 1], 0xD9);

    const QImage image = DecodeJpeg(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 350);
    EXPECT_EQ(image.height(), 434);
}

// Samples two spots whose red clearly exceeds their blue, so an image with those channels swapped
// fails.
TEST(PuzzlePicture, KeepsItsColoursInChannelOrder) {
    const QImage image = DecodeJpeg(PuzzlePictureJpeg());
    ASSERT_FALSE(image.isNull());
    const QColor dateBlock = image.pixelColor(18, 60);  // the red block behind the date
    EXPECT_GT(dateBlock.red(), 150);
    EXPECT_LT(dateBlock.green(), 80);
    EXPECT_LT(dateBlock.blue(), 80);
    const QColor paper = image.pixelColor(310, 200);  // beside the hat
    EXPECT_GT(paper.red(), 235);
    EXPECT_GT(paper.blue(), 215);
    EXPECT_LT(paper.blue(), paper.red());  // warm off-white, not bluish
}

struct FlatCase {
    const char* name;
    bool grey;
    bool progressive;
};

class DecodeFlat : public ::testing::TestWithParam<FlatCase> {};

TEST_P(DecodeFlat, GivesTheEncodedSizeAndColour) {
    const auto& c = GetParam();
    // Neither 37 nor 21 is a multiple of 8, so the right and bottom blocks are only partly used.
    // The pixel checked below, (36, 20), is the far corner and lies in such a block.
    const Bytes jpeg = EncodeFlat(37, 21, c.grey, c.progressive, 200, 120, 40);
    EXPECT_EQ(FrameMarker(jpeg), std::optional<unsigned char>{c.progressive ? 0xC2 : 0xC0});

    const QImage image = DecodeJpeg(jpeg);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(37, 21));
    const QColor pixel = image.pixelColor(36, 20);
    EXPECT_TRUE(Near(pixel.red(), 200)) << pixel.red();
    // Grey encoding uses only the first value, 200, so all three channels must come back near it.
    EXPECT_TRUE(Near(pixel.green(), c.grey ? 200 : 120)) << pixel.green();
    EXPECT_TRUE(Near(pixel.blue(), c.grey ? 200 : 40)) << pixel.blue();
}

INSTANTIATE_TEST_SUITE_P(Kinds, DecodeFlat,
                         ::testing::Values(FlatCase{"rgb_baseline", false, false},
                                           FlatCase{"grey_baseline", true, false},
                                           FlatCase{"rgb_progressive", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    Bytes bytes;
};

// GoogleTest finds this by argument-dependent lookup and prints the name and size instead of the
// bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name << " (" << c.bytes.size() << " bytes)"; }

class DecodeBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecodeBad, GivesANullImage) {
    EXPECT_TRUE(DecodeJpeg(GetParam().bytes).isNull());
}

// The fixed seed gives the same bytes on every run. With withJpegStart, size must be at least 3.
Bytes Garbage(size_t size, bool withJpegStart) {
    std::mt19937 random(12345);
    Bytes bytes(size);
    for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
    if (withJpegStart) {
        bytes[0] = 0xFF;
        bytes[1] = 0xD8;
        bytes[2] = 0xFF;
    }
    return bytes;
}

// The size must not exceed the picture's, since resize would then pad with zeros instead of
// cutting.
Bytes Prefix(size_t size) {
    Bytes bytes = PictureBytes();
    bytes.resize(size);
    return bytes;
}

std::vector<BadCase> BadCases() {
    const size_t whole = PuzzlePictureJpeg().size();
    // Early scans of a progressive stream can already cover the whole picture, so a cut one may
    // still yield every row; the result must be null all the same.
    Bytes progressiveCut = EncodeFlat(64, 64, false, true, 10, 20, 30);
    progressiveCut.resize(progressiveCut.size() * 2 / 3);
    // Ends in a proper end marker although most of the picture is gone, so looking at the last two
    // bytes is not enough to reject it.
    Bytes textInside = PictureBytes();
    textInside.resize(600);
    textInside.insert(textInside.end(), {'h', 'e', 'l', 'l', 'o', 0xFF, 0xD9});
    return {
        {"empty", {}},
        {"one_byte", {0xFF}},
        {"start_marker_only", {0xFF, 0xD8}},
        {"plain_text", {'J', 'F', 'I', 'F', ' ', 'n', 'o', 't', '\n'}},
        {"nul_bytes", Bytes(4096, 0)},
        {"garbage", Garbage(8192, false)},
        {"garbage_after_jpeg_start", Garbage(8192, true)},
        {"cut_in_headers", Prefix(100)},
        {"cut_at_half", Prefix(whole / 2)},
        {"cut_before_end_marker", Prefix(whole - 2)},
        {"cut_inside_end_marker", Prefix(whole - 1)},
        {"cut_progressive", progressiveCut},
        {"headers_then_text", textInside},
    };
}

INSTANTIATE_TEST_SUITE_P(Inputs, DecodeBad, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvel
