/*
 * Checks decoding of PNG and JPEG into Texture2D and access to the pixels afterwards. Small
 * encoders built on libpng, libjpeg and zlib write layouts whose expected pixels can be worked out
 * by hand, as well as files with false or incomplete contents. Refused input throws from Decode,
 * while LoadImage returns false and leaves the texture unchanged. Pixel access counts rows from
 * the top, raw data from the bottom, and writes stay marked as unapplied until Apply.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

// clang-format off
#include <png.h>
#include <jpeglib.h>
// clang-format on

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "engine/render/image_file.h"
#include "support/address_space.h"
#include "support/images.h"

namespace engine {
namespace {

using zr5::test::MakePng;

TEST(Texture2DTest, DecodesPngsKeepingSizeFormatAndPixels) {
  struct Case {
    int channels;
    TextureFormat format;
  };
  for (const Case& c : {Case{1, TextureFormat::R8}, Case{2, TextureFormat::RG16},
                        Case{3, TextureFormat::RGB24}, Case{4, TextureFormat::RGBA32}}) {
    // Each sample encodes its position and channel. At (4, 2) channel 0 is 160 + 20 = 180 and
    // channel 2 is 182, so swapped rows, columns or channels would show.
    const auto png = MakePng(5, 3, c.channels, [](int x, int y, int ch) { return 40 * x + 10 * y + ch; });
    std::shared_ptr<Texture2D> t = Texture2D::Decode(png, "test");
    EXPECT_EQ(t->Width(), 5);
    EXPECT_EQ(t->Height(), 3);
    EXPECT_EQ(t->Format(), c.format) << c.channels;
    // Rows are packed without padding, so the size is exactly width times height times channels.
    EXPECT_EQ(t->Pixels().size(), static_cast<std::size_t>(5 * 3 * c.channels));
    // Row 0 is the image's top row.
    const Color32 p = t->GetPixel32(4, 2);
    EXPECT_EQ(p.r, 180) << c.channels;
    if (c.channels >= 3) {
      EXPECT_EQ(p.b, 182);
    }
    // Two and four channels end in alpha, which is the last sample: 181 or 183. One and three
    // channels have none and read as opaque.
    EXPECT_EQ(p.a, c.channels % 2 == 0 ? 180 + c.channels - 1 : 255) << c.channels;
  }
}

TEST(Texture2DTest, LoadImageReplacesTheInitialSizeAndFormat) {
  Texture2D t(2048, 1024, TextureFormat::ETC2_RGB);
  EXPECT_TRUE(t.Pixels().empty()) << "a compressed format keeps no pixels";
  ASSERT_TRUE(t.LoadImage(MakePng(8, 4, 3)));
  EXPECT_EQ(t.Width(), 8);
  EXPECT_EQ(t.Height(), 4);
  EXPECT_EQ(t.Format(), TextureFormat::RGB24);
  EXPECT_TRUE(t.IsReadable());

  Texture2D hidden(4, 4);
  // The size is still known afterwards, but the pixels are dropped, so reading one gives alpha 0.
  ASSERT_TRUE(hidden.LoadImage(MakePng(3, 3, 4), /*markNonReadable=*/true));
  EXPECT_EQ(hidden.Width(), 3);
  EXPECT_FALSE(hidden.IsReadable());
  EXPECT_TRUE(hidden.Pixels().empty());
  EXPECT_EQ(hidden.GetPixel32(0, 0).a, 0);
}

TEST(Texture2DTest, RefusesWhatIsNoImageAndLeavesTheTextureAsItWas) {
  // A PNG header claiming 20000 x 20000 pixels: refused from the header, before any pixel is allocated.
  std::vector<std::uint8_t> huge = MakePng(1, 1, 4);
  // The 8-byte signature, 4-byte length and 4-byte chunk type put the width at byte 16 and the
  // height at byte 20, both big-endian. 0x4E20 is 20,000.
  huge[16] = 0x00, huge[17] = 0x00, huge[18] = 0x4E, huge[19] = 0x20;  // IHDR width
  huge[20] = 0x00, huge[21] = 0x00, huge[22] = 0x4E, huge[23] = 0x20;  // IHDR height
  // Empty input, a cut signature, the oversized header and 64 bytes that match no image format.
  const std::vector<std::vector<std::uint8_t>> bad = {
      {}, {0x89, 'P', 'N', 'G'}, huge, std::vector<std::uint8_t>(64, 0x42)};
  for (const auto& bytes : bad) {
    Texture2D t(2, 2);
    EXPECT_FALSE(t.LoadImage(bytes));
    EXPECT_EQ(t.Width(), 2);
    EXPECT_EQ(t.Format(), TextureFormat::RGBA32);
    // The untouched 2 by 2 texture still has 4 pixels of 4 bytes.
    EXPECT_EQ(t.Pixels().size(), 16u);
    EXPECT_THROW(Texture2D::Decode(bytes, "bad"), FormatError);
  }
  // A bad size passed by the caller is an ArgumentError, in contrast to the FormatError for bad
  // file contents.
  EXPECT_THROW(Texture2D(0, 4), ArgumentError);
  EXPECT_THROW(Texture2D(Texture2D::kMaxSize + 1, 4), ArgumentError);
}

// ---- encoders for the decoder's cases: libpng and libjpeg, as other tools write such files ----

struct PngSpec {
  // The defaults describe a plain 8-bit colour image; cases change only what they are about.
  int width = 4, height = 3;
  int colorType = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  // May be shorter than the palette: entries past its end are opaque.
  std::vector<png_byte> transparency;  // palette alphas
};

// Called by libpng for each piece of output. The io pointer is the vector that WritePngRows handed
// to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// `rows` holds each row's bytes as the PNG stores them (samples packed, 16-bit ones big-endian).
bool WritePngRows(const PngSpec* spec, const std::vector<std::uint8_t>* rows,
                  std::vector<std::uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // On an error libpng jumps back here instead of returning. The jump skips destructors, so this
  // function keeps only plain locals and takes its vectors by pointer from WritePng, which owns
  // them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(spec->width), static_cast<png_uint_32>(spec->height),
               spec->depth, spec->colorType, spec->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec->palette.empty())
    png_set_PLTE(png, info, spec->palette.data(), static_cast<int>(spec->palette.size()));
  if (!spec->transparency.empty())
    png_set_tRNS(png, info, spec->transparency.data(), static_cast<int>(spec->transparency.size()), nullptr);
  png_write_info(png, info);
  // Derived from the data, so it fits any depth: 189 bytes over 7 rows give 27 bytes per row, and
  // a 1-bit row of 8 pixels is a single byte.
  const std::size_t rowBytes = rows->size() / static_cast<std::size_t>(spec->height);
  // Gives 7 passes for an interlaced image and 1 otherwise. libpng picks the pixels of each pass
  // itself, so every pass must be given the full set of rows.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < spec->height; ++y)
      png_write_row(png, rows->data() + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> WritePng(const PngSpec& spec, const std::vector<std::uint8_t>& rows) {
  std::vector<std::uint8_t> out;
  // Turns the failure flag into an exception here, outside the function that libpng may jump
  // within.
  if (!WritePngRows(&spec, &rows, &out)) throw std::runtime_error("libpng could not write the case");
  return out;
}

// A JPEG of width x height with `components` (1 grey, 3 colour, 4 inks) of smooth values.
std::vector<std::uint8_t> WriteJpeg(int width, int height, int components, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  // The error handler has to be in place before the compressor is created, because creation can
  // already report errors.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  // Starting from null makes jpeg_mem_dest allocate and grow the buffer itself. It then belongs to
  // the caller, hence the std::free at the end.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  // Must be set before jpeg_set_defaults, which chooses the file's colour space from it.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // High quality keeps the losses small enough for the narrow tolerances of the cases.
  jpeg_set_quality(&cinfo, 95, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width * components));
  while (cinfo.next_scanline < cinfo.image_height) {
    // The value depends on the column and the component but not on the row. The largest one used
    // is 40 + 180 + 15 = 235, for the fourth component at column 15, so nothing wraps.
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c)
        row[static_cast<std::size_t>(x * components + c)] = static_cast<std::uint8_t>(40 + 60 * c + x);
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The size is final only after jpeg_finish_compress has flushed the output.
  std::vector<std::uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

// 9 x 7 colour pixels whose bytes all differ, so a pixel or channel out of place shows.
std::vector<std::uint8_t> RampRgb9x7() {
  std::vector<std::uint8_t> rgb;
  // There are 189 values. As 5 is odd, i * 5 modulo 256 does not repeat within the first 256
  // steps, so the bytes stay distinct after the cast.
  for (int i = 0; i < 9 * 7 * 3; ++i) rgb.push_back(static_cast<std::uint8_t>(i * 5));
  return rgb;
}

TEST(Texture2DTest, EveryPngLayoutAndBothJpegKindsDecodeToTheFormatOfTheirChannels) {
  // Interlaced: the same pixels as the plain file.
  const std::vector<std::uint8_t> rgb = RampRgb9x7();
  PngSpec plain;
  plain.width = 9;
  plain.height = 7;
  // Copied from the plain spec so that the two files differ in nothing but the interlacing.
  PngSpec interlaced = plain;
  interlaced.interlaced = true;
  const auto a = Texture2D::Decode(WritePng(plain, rgb), "plain");
  const auto b = Texture2D::Decode(WritePng(interlaced, rgb), "interlaced");
  EXPECT_EQ(b->Format(), TextureFormat::RGB24);
  // PNG loses nothing, so the decoded pixels must equal the input byte for byte.
  EXPECT_EQ(a->Pixels(), rgb);
  EXPECT_EQ(b->Pixels(), rgb);

  // 16-bit grey keeps each sample's high byte; 1-bit grey is 0 or 255.
  auto grey = [](int width, int depth) {
    PngSpec spec;
    spec.width = width;
    spec.height = 1;
    spec.colorType = PNG_COLOR_TYPE_GRAY;
    spec.depth = depth;
    return spec;
  };
  const PngSpec deep = grey(2, 16);
  // The samples are 0x1234 and 0xABCD, of which 0x12 and 0xAB remain.
  const auto wide = Texture2D::Decode(WritePng(deep, {0x12, 0x34, 0xAB, 0xCD}), "16-bit");
  EXPECT_EQ(wide->Format(), TextureFormat::R8);
  EXPECT_EQ(wide->Pixels(), (std::vector<std::uint8_t>{0x12, 0xAB}));
  // Eight pixels share one byte, with the leftmost pixel in the highest bit: 10100000 gives 255,
  // 0, 255 and then zeros.
  const PngSpec bits = grey(8, 1);
  EXPECT_EQ(Texture2D::Decode(WritePng(bits, {0b10100000}), "1-bit")->Pixels(),
            (std::vector<std::uint8_t>{255, 0, 255, 0, 0, 0, 0, 0}));

  // A palette with transparency: colour and alpha; without: colour.
  PngSpec indexed;
  indexed.width = 2;
  indexed.height = 1;
  indexed.colorType = PNG_COLOR_TYPE_PALETTE;
  indexed.palette = {{10, 20, 30}, {40, 50, 60}};
  // Covers palette entry 0 only. The row {1, 0} therefore decodes to entry 1 with alpha 255, then
  // entry 0 with alpha 128.
  indexed.transparency = {128};
  const auto withAlpha = Texture2D::Decode(WritePng(indexed, {1, 0}), "palette");
  EXPECT_EQ(withAlpha->Format(), TextureFormat::RGBA32);
  EXPECT_EQ(withAlpha->Pixels(), (std::vector<std::uint8_t>{40, 50, 60, 255, 10, 20, 30, 128}));
  indexed.transparency.clear();
  EXPECT_EQ(Texture2D::Decode(WritePng(indexed, {1, 0}), "palette")->Format(), TextureFormat::RGB24);

  // JPEG: grey and colour, baseline and progressive, near the values written.
  for (const bool progressive : {false, true}) {
    SCOPED_TRACE(progressive);
    const auto grey = Texture2D::Decode(WriteJpeg(16, 8, 1, progressive), "grey");
    EXPECT_EQ(grey->Format(), TextureFormat::R8);
    EXPECT_EQ(grey->Pixels().size(), 16u * 8u);
    // Column 3 of the grey image was written as 40 + 3 = 43.
    EXPECT_NEAR(grey->Pixels()[3], 43, 3);
    const auto colour = Texture2D::Decode(WriteJpeg(16, 8, 3, progressive), "colour");
    EXPECT_EQ(colour->Format(), TextureFormat::RGB24);
    EXPECT_EQ(colour->Width(), 16);
    EXPECT_EQ(colour->Height(), 8);
    // Column 5 was written as 45, 105 and 165. The tolerance allows for the loss in JPEG's colour
    // conversion and quantisation.
    const Color32 p = colour->GetPixel32(5, 4);
    EXPECT_NEAR(p.r, 45, 4);
    EXPECT_NEAR(p.g, 105, 4);
    EXPECT_NEAR(p.b, 165, 4);
  }
  // Other formats are not textures.
  EXPECT_THROW(Texture2D::Decode(std::vector<std::uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}, "bmp"),
               FormatError);
}

// A PNG of `width` x `height` RGBA whose image data is `idat` (one chunk, its length as stated).
std::vector<std::uint8_t> PngWithImageData(std::uint32_t width, std::uint32_t height,
                                           const std::vector<std::uint8_t>& idat,
                                           std::uint32_t statedLength) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // PNG stores its numbers with the highest byte first.
  auto be32 = [&](std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  // The length is passed separately from the data, so a chunk can claim more bytes than it holds.
  auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data, std::uint32_t length) {
    be32(length);
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the chunk's type and data but not its length, so it starts behind the
    // length field.
    be32(static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
  };
  std::vector<std::uint8_t> header;
  for (std::uint32_t v : {width, height})
    for (int i = 3; i >= 0; --i) header.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  // Depth 8, colour type 6 (RGBA), then the standard compression and filter methods and no
  // interlacing. With the two sizes this makes the 13 bytes of the header chunk.
  header.insert(header.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", header, 13);
  // No end chunk follows; a caller that needs one appends it.
  chunk("IDAT", idat, statedLength);
  return out;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
  // The bound is the worst case for this input. compress then writes the real size back into the
  // same variable, and the vector is cut to it.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> out(size);
  compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  out.resize(size);
  return out;
}

TEST(Texture2DTest, HostileImagesCostAtMostASmallMultipleOfTheSizeTheirHeaderStates) {
  const std::size_t kMaxSide = Texture2D::kMaxSize;
  // 32 x 16 pixels, an image data chunk that claims 1.5 GiB and holds junk: 76 bytes that made the old
  // decoder ask for 1.5 to 2 GB.
  const auto claims = PngWithImageData(32, 16, {0x78, 0x9C, 0xDE, 0xAD, 0xBE, 0xEF}, 0x60000000);
  // The largest header the limit takes (16,384 pixels a side, 1 GiB of pixels): its data is one row, then
  // the file ends; then the same with the data cut inside its only chunk.
  std::vector<std::uint8_t> oneRow(1 + kMaxSide * 4, 0);
  const auto deflated = Deflate(oneRow);
  auto fewRows = PngWithImageData(16384, 16384, deflated, static_cast<std::uint32_t>(deflated.size()));
  // The closing chunk in full: length zero, its type and its fixed checksum. With it the file is
  // well formed apart from the rows it lacks.
  const std::vector<std::uint8_t> iend = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  fewRows.insert(fewRows.end(), iend.begin(), iend.end());
  // The stated length is 100,000 bytes more than the chunk has. Dropping the 4 checksum bytes
  // afterwards makes the file end inside the data.
  auto cut = PngWithImageData(16384, 16384, deflated, static_cast<std::uint32_t>(deflated.size()) + 100000);
  cut.erase(cut.end() - 4, cut.end());
  // A JPEG stating the largest size whose data ends after its first rows.
  std::vector<std::uint8_t> jpeg = WriteJpeg(16, 16, 3, false);
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header: height, then width, at +5
      // 0x4000 is 16,384 for both height and width. The loop condition keeps i + 8 within the
      // file.
      jpeg[i + 5] = 0x40, jpeg[i + 6] = 0x00, jpeg[i + 7] = 0x40, jpeg[i + 8] = 0x00;
      break;
    }
  }
  const std::vector<std::vector<std::uint8_t>> hostile = {claims, fewRows, cut, jpeg};
  // 192 MiB is far below the 1 GiB that the full pixels of a 16,384 by 16,384 RGBA image take, so
  // reserving them from the header alone would fail here.
  zr5::test::WithAddressSpace(std::uint64_t{192} << 20, [&] {
    for (std::size_t i = 0; i < hostile.size(); ++i) {
      SCOPED_TRACE(i);
      // Only FormatError is caught. Another exception, such as a failed allocation, escapes and
      // fails the case.
      try {
        Texture2D::Decode(hostile[i], "hostile");
        ADD_FAILURE() << "decoded";
      } catch (const FormatError& e) {
        // Refused for what the file is, not because an allocation met the limit.
        const std::string what = e.what();
        EXPECT_LT(what.size(), 300u);
        EXPECT_EQ(what.find("out of memory"), std::string::npos) << what;
        EXPECT_EQ(what.find("outofmem"), std::string::npos) << what;
      }
    }
  });

  // A text chunk that inflates to 64 MiB in a 1 x 1 image: the chunk limit skips it, the image decodes.
  auto tiny = MakePng(1, 1, 4);
  // The chunk's keyword "bomb", its closing zero and compression method 0, which is deflate.
  std::vector<std::uint8_t> ztxt = {'b', 'o', 'm', 'b', 0, 0};
  const auto bomb = Deflate(std::vector<std::uint8_t>(std::size_t{64} << 20, 'a'));
  ztxt.insert(ztxt.end(), bomb.begin(), bomb.end());
  std::vector<std::uint8_t> chunk;
  // The length field counts the chunk's data alone, without type and checksum.
  for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(ztxt.size() >> (8 * i)));
  chunk.insert(chunk.end(), {'z', 'T', 'X', 't'});
  chunk.insert(chunk.end(), ztxt.begin(), ztxt.end());
  const auto crc =
      static_cast<std::uint32_t>(crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4)));
  for (int i = 3; i >= 0; --i) chunk.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
  // The signature takes 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so the next chunk begins
  // at byte 33.
  tiny.insert(tiny.begin() + 33, chunk.begin(), chunk.end());  // after the header chunk
  // The limit of 32 MiB is half of what the text inflates to, so decoding can succeed only if the
  // text is not fully expanded.
  zr5::test::WithAddressSpace(std::uint64_t{32} << 20, [&] {
    std::shared_ptr<Texture2D> t;
    EXPECT_NO_THROW(t = Texture2D::Decode(tiny, "text bomb"));
    // The pointer stays null if decoding threw; that failure is already recorded, and the check
    // avoids following null.
    if (t) {
      EXPECT_EQ(t->Width(), 1);
    }
  });
}

TEST(Texture2DTest, PixelWritesKeepEachFormatsByteOrderUntilApplied) {
  struct Case {
    TextureFormat format;
    std::vector<std::uint8_t> bytes;  // of the colour (red 10, green 20, blue 30, alpha 40)
  };
  const Case cases[] = {
      {TextureFormat::RGBA32, {10, 20, 30, 40}},
      {TextureFormat::ARGB32, {40, 10, 20, 30}},
      {TextureFormat::BGRA32, {30, 20, 10, 40}},
      {TextureFormat::RGB24, {10, 20, 30}},
      {TextureFormat::Alpha8, {40}},
      {TextureFormat::R8, {10}},
  };
  for (const Case& c : cases) {
    Texture2D t(2, 1, c.format);
    EXPECT_FALSE(t.HasUnappliedChanges());
    // Writes the second pixel, so a wrong pixel offset shows as well as a wrong byte order.
    t.SetPixel32(1, 0, Color32(10, 20, 30, 40));
    EXPECT_TRUE(t.HasUnappliedChanges());
    // The expected bytes also give the pixel size: skipping that many leaves just the second
    // pixel.
    const std::vector<std::uint8_t> second(t.Pixels().begin() + static_cast<std::ptrdiff_t>(c.bytes.size()),
                                           t.Pixels().end());
    EXPECT_EQ(second, c.bytes) << static_cast<int>(c.format);
    t.Apply();
    EXPECT_FALSE(t.HasUnappliedChanges());
  }
  Texture2D argb(1, 1, TextureFormat::ARGB32);
  argb.SetPixel32(0, 0, Color32(1, 2, 3, 4));
  // Reading must undo the reordering done by the write, so the colour comes back unchanged.
  EXPECT_EQ(argb.GetPixel32(0, 0), Color32(1, 2, 3, 4));
  argb.SetPixel32(5, 0, Color32(9, 9, 9, 9));  // outside: ignored
  EXPECT_EQ(argb.GetPixel32(0, 0), Color32(1, 2, 3, 4));

  Texture2D compressed(4, 4, TextureFormat::DXT1);
  // A compressed texture holds no pixels to write to, so the call does nothing and does not mark a
  // change either.
  compressed.SetPixel(0, 0, Color::White);
  EXPECT_FALSE(compressed.HasUnappliedChanges());
  EXPECT_TRUE(compressed.Pixels().empty());
}

TEST(Texture2DTest, BilinearSamplesMixThePixelCentresAroundThePosition) {
  Texture2D t(2, 2, TextureFormat::RGBA32);
  // Row by row from the top: black, red, then green, yellow. Red thus grows to the right and green
  // downwards.
  t.SetPixels(std::vector<Color>{Color(0, 0, 0, 1), Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(1, 1, 0, 1)});
  EXPECT_EQ(t.GetPixels()[3], Color(1, 1, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(0.25f, 0.25f), Color(0, 0, 0, 1));  // the first pixel's centre
  // With two columns the pixel centres lie at 0.25 and 0.75, so 0.5 is halfway between black and
  // red.
  EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.25f), Color(0.5f, 0, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(0.5f, 0.5f), Color(0.5f, 0.5f, 0, 1));
  EXPECT_EQ(t.GetPixelBilinear(-3.0f, 9.0f), Color(0, 1, 0, 1));  // past the edges: the edge pixels
  t.SetPixels(std::vector<Color>{Color::White});                  // not one per pixel: nothing
  // The first pixel is still black, so the list of one colour changed nothing.
  EXPECT_EQ(t.GetPixel(0, 0), Color(0, 0, 0, 1));
  t.Fill(Color::Blue);
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(0, 0, 255, 255));
}

// Raw data counts rows from the bottom; every other pixel access from the top.
TEST(Texture2DTest, RawDataRunsFromTheBottomRowAndMustFillTheTextureExactly) {
  // Raw row 0 (the bottom row) is 1 2 3 4 5 6, raw row 1 (the top row) 7 8 9 10 11 12.
  const std::vector<std::uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Texture2D t(2, 2, TextureFormat::RGB24);
  ASSERT_TRUE(t.LoadRawTextureData(raw));
  EXPECT_TRUE(t.HasUnappliedChanges());
  // RGB24 stores no alpha, so it reads as 255.
  EXPECT_EQ(t.GetPixel32(0, 0), Color32(7, 8, 9, 255)) << "the top row is the last raw row";
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(4, 5, 6, 255));
  EXPECT_EQ(t.GetRawTextureData(), raw);

  // A decoded image: its raw data starts with the image's bottom row.
  const auto png = MakePng(3, 2, 4, [](int x, int y, int c) { return 100 * y + 10 * x + c; });
  const std::vector<std::uint8_t> bottomFirst = {100, 101, 102, 103, 110, 111, 112, 113, 120, 121, 122, 123,
                                                 0,   1,   2,   3,   10,  11,  12,  13,  20,  21,  22,  23};
  EXPECT_EQ(Texture2D::Decode(png, "test")->GetRawTextureData(), bottomFirst);

  LogCapture log;
  // The texture takes 2 * 2 * 3 = 12 bytes. Nothing, one byte less, one byte more and twice the
  // size are each refused with one logged error.
  for (std::size_t size : {0u, 11u, 13u, 24u}) {
    std::vector<std::uint8_t> wrong(size, 99);
    EXPECT_FALSE(t.LoadRawTextureData(wrong)) << size;
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "raw data of 11 bytes for 2 by 2 pixels of 3 bytes each (12 expected)"));
  EXPECT_EQ(t.GetRawTextureData(), raw) << "a refused load leaves the pixels";

  Texture2D dxt(4, 4, TextureFormat::DXT1);
  // 8 bytes is exactly one 4 by 4 DXT1 block, so the refusal is due to the format and not the
  // size.
  EXPECT_FALSE(dxt.LoadRawTextureData(std::vector<std::uint8_t>(8)));
  EXPECT_TRUE(dxt.GetRawTextureData().empty());
  Texture2D hidden(2, 2);
  ASSERT_TRUE(hidden.LoadImage(MakePng(2, 2, 4), /*markNonReadable=*/true));
  // 16 bytes would fit 2 by 2 RGBA pixels, so only the missing readability can refuse them.
  EXPECT_FALSE(hidden.LoadRawTextureData(std::vector<std::uint8_t>(16)));
  EXPECT_TRUE(hidden.GetRawTextureData().empty());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be loaded into a compressed texture"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "cannot be loaded into a non-readable texture"));
}

TEST(Texture2DTest, TakesPixelsFromTheTopAsTheyAreAndOnlyOfItsOwnSize) {
  std::vector<std::uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Remembered before the move: a moved vector hands over its buffer, so an equal address later
  // proves that nothing was copied.
  const std::uint8_t* kept = pixels.data();
  Texture2D t(2, 2, TextureFormat::RGB24, false, std::move(pixels));
  EXPECT_EQ(t.Pixels().data(), kept) << "taken, not copied";
  EXPECT_EQ(t.GetPixel32(0, 0), Color32(1, 2, 3, 255)) << "the first row is the top row";
  EXPECT_EQ(t.GetPixel32(1, 1), Color32(10, 11, 12, 255));
  // The given pixels count as a change that still has to be applied.
  EXPECT_TRUE(t.HasUnappliedChanges());
  EXPECT_FALSE(t.HasMipChain());
  // One byte short, RGB bytes for an RGBA texture, a compressed format, and a width of zero whose
  // empty data would otherwise match.
  EXPECT_THROW(Texture2D(2, 2, TextureFormat::RGB24, false, std::vector<std::uint8_t>(11)), ArgumentError);
  EXPECT_THROW(Texture2D(2, 2, TextureFormat::RGBA32, false, std::vector<std::uint8_t>(12)), ArgumentError);
  EXPECT_THROW(Texture2D(4, 4, TextureFormat::DXT1, false, std::vector<std::uint8_t>(8)), ArgumentError);
  EXPECT_THROW(Texture2D(0, 2, TextureFormat::RGB24, false, std::vector<std::uint8_t>()), ArgumentError);
}

// The baking order (rows from the bottom, blue, green, red) for the layouts only libpng and libjpeg write:
// the usual decoding turned.
TEST(Texture2DTest, InterlacedProgressiveAndInkImagesDecodeInTheBakingOrderAsTheUsualOneTurned) {
  const std::vector<std::uint8_t> rgb = RampRgb9x7();
  PngSpec interlaced;
  interlaced.width = 9;
  interlaced.height = 7;
  interlaced.interlaced = true;
  // The last file has four ink components. Its exact colours are not checked, only that both
  // decoders agree on them.
  const std::vector<std::uint8_t> files[] = {WritePng(interlaced, rgb), WriteJpeg(16, 8, 3, true),
                                             WriteJpeg(16, 8, 4, false)};
  for (const std::vector<std::uint8_t>& file : files) {
    std::string error;
    const std::optional<RgbImage> usual = DecodeImageRgb24(file, 16, error);
    const std::optional<RgbImage> turned = DecodeImageBgr24FromBottom(file, 16, error);
    ASSERT_TRUE(usual && turned) << error;
    ASSERT_EQ(turned->pixels.size(), usual->pixels.size());
    // Both results hold 3 bytes per pixel without padding, so one row size serves for both: 27
    // bytes at width 9.
    const std::size_t row = static_cast<std::size_t>(usual->width) * 3;
    for (int y = 0; y < usual->height; ++y)
      for (std::size_t x = 0; x < row; x += 3) {
        // Row y of the usual image is compared with row height - 1 - y of the turned one; at
        // height 7, row 0 meets row 6.
        const std::uint8_t* a = usual->pixels.data() + static_cast<std::size_t>(y) * row + x;
        const std::uint8_t* b =
            turned->pixels.data() + static_cast<std::size_t>(usual->height - 1 - y) * row + x;
        // Reading the turned pixel backwards puts its blue, green, red bytes into the usual order.
        ASSERT_EQ((std::vector<std::uint8_t>{b[2], b[1], b[0]}),
                  (std::vector<std::uint8_t>{a[0], a[1], a[2]}))
            << x / 3 << " " << y;
      }
  }
}

}  // namespace
}  // namespace engine
