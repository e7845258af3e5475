// Loading picture files: PNG through its own decoder, everything else (and a PNG it rejects)
// through the general one, chosen by the file's contents; -1 without an error otherwise, also
// at once for a file that is not a regular file.
#include <gtest/gtest.h>
#include <lodepng.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "errors.h"
#include "file_fixture.h"
#include "image.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

class ImageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    host = &install_test_host();
    folder =
        fs::temp_directory_path() / ("tarnwick_image_file_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string path(const std::string& name) const { return (folder / name).string(); }
  void write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::ofstream(path(name), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // A 3 x 2 PNG with a different colour and alpha in each pixel, bytes red, green, blue, alpha.
  static std::vector<unsigned char> small_png() {
    const std::vector<unsigned char> rgba = {
        255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4, 200, 100, 50, 255, 255, 255, 255, 255,
    };
    std::vector<unsigned char> png;
    EXPECT_EQ(lodepng::encode(png, rgba, 3, 2), 0u);
    return png;
  }
  static const std::vector<uint32_t>& small_png_pixels() {
    static const std::vector<uint32_t> pixels = {0xFFFF0000u, 0x8000FF00u, 0x000000FFu,
                                                 0x04010203u, 0xFFC86432u, 0xFFFFFFFFu};
    return pixels;
  }

  // A 2 x 2 BMP of 24 bits per pixel, stored bottom row first with rows padded to 4 bytes:
  // top row red, green; bottom row blue, grey 0x40.
  static std::vector<unsigned char> small_bmp() {
    std::vector<unsigned char> bmp = {'B',  'M',  70, 0, 0, 0, 0,  0, 0, 0, 54,   0,    0, 0,
                                      40,   0,    0,  0, 2, 0, 0,  0, 2, 0, 0,    0,    1, 0,
                                      24,   0,    0,  0, 0, 0, 16, 0, 0, 0, 0x13, 0x0B, 0, 0,
                                      0x13, 0x0B, 0,  0, 0, 0, 0,  0, 0, 0, 0,    0};
    const std::vector<unsigned char> rows = {255, 0, 0,   0x40, 0x40, 0x40, 0, 0,   // bottom: blue, grey
                                             0,   0, 255, 0,    255,  0,    0, 0};  // top: red, green
    bmp.insert(bmp.end(), rows.begin(), rows.end());
    return bmp;
  }
  static const std::vector<uint32_t>& small_bmp_pixels() {
    static const std::vector<uint32_t> pixels = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF404040u};
    return pixels;
  }

  static void expect_picture(int16_t handle, int width, int height,
                             const std::vector<uint32_t>& pixels) {
    ASSERT_GT(handle, 0);
    EXPECT_EQ(image_width(handle), width);
    EXPECT_EQ(image_height(handle), height);
    EXPECT_EQ(image_of(handle)->pixels, pixels);
    EXPECT_FALSE(error_pending());
  }

  TestHost* host = nullptr;
  fs::path folder;
};

TEST_F(ImageFile, DecodesAPngIntoPixelsWithTheirAlpha) {
  write("tile.png", small_png());
  expect_picture(load_image_file(path("tile.png")), 3, 2, small_png_pixels());
}

TEST_F(ImageFile, DecodesABmp) {
  write("tile.bmp", small_bmp());
  expect_picture(load_image_file(path("tile.bmp")), 2, 2, small_bmp_pixels());
}

TEST_F(ImageFile, TheDecoderIsChosenByTheContentsNotTheName) {
  write("png_named.bmp", small_png());
  write("bmp_named.png", small_bmp());
  expect_picture(load_image_file(path("png_named.bmp")), 3, 2, small_png_pixels());
  expect_picture(load_image_file(path("bmp_named.png")), 2, 2, small_bmp_pixels());
}

TEST_F(ImageFile, EachLoadGivesANewHandle) {
  write("tile.png", small_png());
  const int16_t first = load_image_file(path("tile.png"));
  const int16_t second = load_image_file(path("tile.png"));
  EXPECT_GT(first, 0);
  EXPECT_GT(second, 0);
  EXPECT_NE(first, second);
}

TEST_F(ImageFile, GivesMinusOneWithoutAnErrorForWhatCannotBeDecoded) {
  std::vector<unsigned char> cut_png = small_png();
  cut_png.resize(cut_png.size() / 2);
  write("cut.png", cut_png);
  write("garbage.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  write("empty.png", {});
  fs::create_directories(folder / "folder.png");
  for (const char* name : {"missing.png", "cut.png", "garbage.png", "empty.png", "folder.png"}) {
    EXPECT_EQ(load_image_file(path(name)), -1) << name;
    EXPECT_FALSE(error_pending()) << name;
  }
  EXPECT_TRUE(host->boxes.empty());
}

// A FIFO, socket or device, also at the end of a link, loads as no picture at once: the load
// neither waits nor reads without end. Each load runs in the child process that made the file,
// which a blocked load cannot outlast.
TEST_F(ImageFile, GivesMinusOneAtOnceForWhatIsNotARegularFile) {
  fs::create_directories(folder / "tiles");
  const std::string file = path("tiles/special.png");
  for (const SpecialFile& special : special_files()) {
    SCOPED_TRACE(special.name);
    const int result = run_with_special_file(
        special, file, [&] { return load_image_file(file) == -1 && !error_pending() ? 0 : 1; }, 5);
    if (result == cannot_mount) SKIP_FOR_WANT_OF(need_mounts);
    EXPECT_EQ(result, 0) << "1: not refused without an error, " << cannot_make << ": not made";
    fs::remove(file);
    fs::remove(folder / "device");
  }
}

// A name that holds a NUL byte names no picture, not the file named by the bytes before it.
TEST_F(ImageFile, ANameHoldingANulByteLoadsNoPicture) {
  write("red", small_png());
  EXPECT_EQ(load_image_file(path("red") + std::string("\0.png", 5)), -1);
  EXPECT_FALSE(error_pending());
}

TEST_F(ImageFile, LoadsNothingWhileAnErrorIsPending) {
  write("tile.png", small_png());
  raise_error(error_file_not_found);
  EXPECT_EQ(load_image_file(path("tile.png")), -1);
  EXPECT_EQ(pending_error(), error_file_not_found);
}

}  // namespace
