#include "imaging/save_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/capture_dib.h"
#include "test_support.h"

#ifndef _WIN32
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

using imgtest::Bytes;
using imgtest::TempDir;

// GBK bytes of the two messages.
const char kCannotCreate[] = "\xB2\xBB\xC4\xDC\xB4\xB4\xBD\xA8\xCE\xC4\xBC\xFE:\n";
const char kWriteError[] =
    "\xB2\xBB\xBF\xC9\xD6\xD8\xBB\xF1\xB5\xC4\xD0\xB4\xC8\xEB\xB4\xED\xCE\xF3!";

std::vector<std::string> messages;
void recordMessage(const char* text) {
  messages.push_back(text);
}

uint32_t le32(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// A working picture with an asymmetric pattern and a distinct palette.
class Picture {
 public:
  Picture(int32_t width, int32_t height, int32_t bits) {
    EXPECT_EQ(AllocCaptureDib(&dib_, width, height, bits), 0);
    dib_.header->biXPelsPerMeter = 3780;
    dib_.header->biYPelsPerMeter = 2835;
    const uint32_t rowBytes = ((width * bits + 31) / 32) * 4;
    for (uint32_t i = 0; i < rowBytes * height; ++i) dib_.pixels[i] = uint8_t(i * 37 + 11);
    RgbQuad* palette = captureDibPalette(&dib_);
    const uint32_t entries = captureDibPaletteBytes(bits) / 4;
    for (uint32_t i = 0; i < entries; ++i) {
      palette[i] = RgbQuad{uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 3 + 1), 0};
    }
  }
  ~Picture() { FreeCaptureDib(&dib_); }
  const CaptureDib* get() const { return &dib_; }

 private:
  CaptureDib dib_{};
};

class SavePictureTest : public testing::Test {
 protected:
  void SetUp() override {
    messages.clear();
    SetSaveMessageHook(recordMessage);
  }
  void TearDown() override { SetSaveMessageHook(nullptr); }
  std::string tempBmp() const { return dir_.path("Scrivel.tmp"); }
  // Names in the temporary folder that a save's temporary BMP could have had.
  std::vector<std::string> tempBmpsLeft() const {
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path(""))) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("Scrivel", 0) == 0 && name.size() >= 4 &&
          name.compare(name.size() - 4, 4, ".tmp") == 0) {
        left.push_back(name);
      }
    }
    std::sort(left.begin(), left.end());
    return left;
  }

  TempDir dir_;
  const SaveOptions options_{75, false};
};

TEST(FormatFromName, LastThreeCharacters) {
  const struct {
    const char* name;
    int32_t format;
  } cases[] = {{"a.bmp", 0},       {"A.BMP", 0},           {"x.Gif", 1}, {"p.jpg", 2},
               {"p.JPG", 2},       {"q.png", 3},           {"r.TIF", 4}, {"r.tiff", -1},
               {"s.jpeg", -1},     {"plainbmp", 0},        {"bm", -1},   {"", -1},
               {"dir.gif\\x", -1}, {"c:\\a.b\\pic.PnG", 3}};
  for (const auto& c : cases) EXPECT_EQ(FormatFromName(c.name), c.format) << c.name;
  EXPECT_EQ(FormatFromName(nullptr), -1);
}

TEST_F(SavePictureTest, BmpLayoutForEveryDepth) {
  const struct {
    int32_t width, height, bits;
    uint32_t paletteBytes, imageBytes;
  } cases[] = {{9, 2, 1, 8, 8}, {5, 3, 4, 64, 12}, {3, 2, 8, 1024, 8}, {2, 3, 24, 0, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    Picture picture(c.width, c.height, c.bits);
    const std::string name = dir_.path(imgtest::numbered("pic", c.bits, ".bmp"));
    ASSERT_EQ(SavePicture(picture.get(), name.c_str(), options_), 0);
    const Bytes file = imgtest::readFile(name);
    ASSERT_EQ(file.size(), 54 + c.paletteBytes + c.imageBytes);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(le32(file, 2), file.size());
    EXPECT_EQ(le32(file, 6), 0u);
    EXPECT_EQ(le32(file, 10), 54 + c.paletteBytes);
    EXPECT_EQ(std::memcmp(file.data() + 14, picture.get()->header, 40 + c.paletteBytes), 0);
    EXPECT_EQ(std::memcmp(file.data() + 54 + c.paletteBytes, picture.get()->pixels, c.imageBytes),
              0);
    EXPECT_EQ(le32(file, 38), 3780u);
  }
  // An unknown extension gets BMP content too, and no temporary file is made.
  Picture picture(4, 4, 8);
  const std::string jpeg = dir_.path("photo.jpeg");
  ASSERT_EQ(SavePicture(picture.get(), jpeg.c_str(), options_), 0);
  EXPECT_EQ(imgtest::readFile(jpeg)[0], 'B');
  EXPECT_FALSE(imgtest::fileExists(tempBmp()));
  EXPECT_TRUE(messages.empty());
}

TEST_F(SavePictureTest, OtherFormatsGoThroughTheTemporaryBmp) {
  Picture colour(7, 5, 24), sixteen(6, 4, 4), bw(9, 3, 1);
  const struct {
    const Picture* picture;
    const char* name;
    const char* magic;
  } cases[] = {{&colour, "c.gif", "GIF87a"},   {&sixteen, "s.gif", "GIF87a"},
               {&bw, "b.jpg", "\xFF\xD8\xFF"}, {&colour, "c.png", "\x89PNG"},
               {&sixteen, "s.tif", "II*"},     {&bw, "b.png", "\x89PNG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = dir_.path(c.name);
    ASSERT_EQ(SavePicture(c.picture->get(), name.c_str(), options_), 0);
    const Bytes file = imgtest::readFile(name);
    ASSERT_GE(file.size(), std::strlen(c.magic));
    EXPECT_EQ(std::memcmp(file.data(), c.magic, std::strlen(c.magic)), 0);
    // The temporary BMP is removed once the file is written.
    EXPECT_EQ(tempBmpsLeft(), std::vector<std::string>{});
  }
}

TEST_F(SavePictureTest, ResolutionIsTheMeanInDotsPerInch) {
  // 3780 and 2835 pels per metre: trunc(((2835 * .0254 + .5) + (3780 * .0254 + .5)) / 2) = 84
  // for both axes, as the JFIF density (units 1 = dots per inch) shows.
  Picture picture(8, 8, 24);
  const std::string name = dir_.path("d.jpg");
  ASSERT_EQ(SavePicture(picture.get(), name.c_str(), options_), 0);
  const Bytes file = imgtest::readFile(name);
  const char jfif[] = "JFIF";
  auto at = std::search(file.begin(), file.end(), jfif, jfif + 5);
  ASSERT_NE(at, file.end());
  const size_t i = static_cast<size_t>(at - file.begin());
  EXPECT_EQ(file[i + 7], 1);
  EXPECT_EQ((file[i + 8] << 8) | file[i + 9], 84);
  EXPECT_EQ((file[i + 10] << 8) | file[i + 11], 84);
}

TEST_F(SavePictureTest, CannotCreateTarget) {
  Picture picture(2, 2, 8);
  const std::string missing = dir_.path("no such folder") + "/x.bmp";
  EXPECT_EQ(SavePicture(picture.get(), missing.c_str(), options_), -2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], std::string(kCannotCreate) + missing);
  // A folder where the file should be.
  std::filesystem::create_directory(dir_.path("taken.bmp"));
  EXPECT_EQ(SavePicture(picture.get(), dir_.path("taken.bmp").c_str(), options_), -2);
  // The same for the temporary BMP of another format.
#ifdef _WIN32
  // "Scrivel.tmp" taken by a folder, which is not deleted.
  std::filesystem::create_directory(tempBmp());
  const std::string tried = tempBmp();
#else
  // A temporary folder that does not exist.
  const std::string missingFolder = dir_.path("no temp folder");
  setenv("TMPDIR", missingFolder.c_str(), 1);
  const std::string tried = missingFolder + "/Scrivel-XXXXXX.tmp";
#endif
  EXPECT_EQ(SavePicture(picture.get(), dir_.path("x.png").c_str(), options_), -2);
  EXPECT_EQ(messages.back(), std::string(kCannotCreate) + tried);
  EXPECT_FALSE(imgtest::fileExists(dir_.path("x.png")));
}

TEST_F(SavePictureTest, AnOldTemporaryFileIsNeverWrittenThrough) {
  const Bytes old = {'o', 'l', 'd'};
  ASSERT_TRUE(imgtest::writeFile(tempBmp(), old));
  Picture picture(4, 3, 24);
  ASSERT_EQ(SavePicture(picture.get(), dir_.path("n.png").c_str(), options_), 0);
  EXPECT_EQ(imgtest::readFile(dir_.path("n.png"))[1], 'P');
#ifdef _WIN32
  // "Scrivel.tmp" was deleted, made anew and removed at the end.
  EXPECT_FALSE(imgtest::fileExists(tempBmp()));
#else
  // A unique name of its own: the old file is left as it was, and nothing else stays.
  EXPECT_EQ(imgtest::readFile(tempBmp()), old);
  EXPECT_EQ(tempBmpsLeft(), std::vector<std::string>{"Scrivel.tmp"});
#endif
}

TEST_F(SavePictureTest, WriterFailureLeavesNoOutput) {
  Picture picture(3, 3, 24);
  const std::string target = dir_.path("gone") + "/x.png";
  EXPECT_EQ(SavePicture(picture.get(), target.c_str(), options_), -11);
  EXPECT_EQ(tempBmpsLeft(), std::vector<std::string>{});
  EXPECT_TRUE(messages.empty());
}

TEST_F(SavePictureTest, NoPicture) {
  CaptureDib empty{};
  EXPECT_EQ(SavePicture(&empty, dir_.path("e.bmp").c_str(), options_), -1);
  EXPECT_FALSE(imgtest::fileExists(dir_.path("e.bmp")));
}

#ifndef _WIN32
TEST_F(SavePictureTest, ReadOnlyTarget) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  Picture picture(2, 2, 8);
  const std::string name = dir_.path("ro.bmp");
  ASSERT_TRUE(imgtest::writeFile(name, {1, 2, 3}));
  std::filesystem::permissions(name, std::filesystem::perms::owner_read);
  EXPECT_EQ(SavePicture(picture.get(), name.c_str(), options_), -2);
}

TEST_F(SavePictureTest, ShortWrites) {
  Picture picture(16, 16, 8);  // file: 14 + 1064 + 256 bytes
  // A full device refuses the first write.
  EXPECT_EQ(SavePicture(picture.get(), "/dev/full", options_), 253);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], kWriteError);

  // A file size limit cuts the second or the third write.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const struct {
    rlim_t limit;
    int32_t code;
  } cases[] = {{100, 252}, {14 + 1064 + 100, 251}};
  for (const auto& c : cases) {
    const std::string name = dir_.path(imgtest::numbered("cut", c.code, ".bmp"));
    rlimit small = saved;
    small.rlim_cur = c.limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t rc = SavePicture(picture.get(), name.c_str(), options_);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(rc, c.code);
    EXPECT_EQ(imgtest::readFile(name).size(), c.limit);  // closed, not deleted
  }
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(messages.size(), 3u);
}

TEST_F(SavePictureTest, LinksPlantedInTheTemporaryFolderAreNotFollowed) {
  // Another user's links under the fixed name and under a name of the unique form, to a
  // file the saving user may write and to a device that swallows what is written.
  const std::string victim = dir_.path("victim.txt");
  const Bytes kept = {'k', 'e', 'p', 't'};
  ASSERT_TRUE(imgtest::writeFile(victim, kept));
  std::filesystem::create_symlink(victim, tempBmp());
  std::filesystem::create_symlink("/dev/null", dir_.path("Scrivel-XXXXXX.tmp"));
  Picture picture(2, 2, 24);
  for (const char* name : {"x.png", "x.gif", "x.tif", "x.jpg"}) {
    EXPECT_EQ(SavePicture(picture.get(), dir_.path(name).c_str(), options_), 0) << name;
    EXPECT_TRUE(imgtest::fileExists(dir_.path(name))) << name;
  }
  EXPECT_EQ(imgtest::readFile(victim), kept);
  EXPECT_TRUE(std::filesystem::is_symlink(tempBmp()));
  EXPECT_EQ(tempBmpsLeft(), (std::vector<std::string>{"Scrivel-XXXXXX.tmp", "Scrivel.tmp"}));
}

TEST_F(SavePictureTest, TemporaryBmpIsRemovedAfterAShortWrite) {
  Picture picture(16, 16, 8);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const int32_t rc = SavePicture(picture.get(), dir_.path("cut.png").c_str(), options_);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(rc, 252);
  EXPECT_EQ(tempBmpsLeft(), std::vector<std::string>{});
  EXPECT_FALSE(imgtest::fileExists(dir_.path("cut.png")));
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__has_feature)
#define SCV_PLAIN_ALLOCATOR 1
#elif defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define SCV_PLAIN_ALLOCATOR 1
#endif
#endif

#ifdef SCV_PLAIN_ALLOCATOR
// Address space in use now, in bytes.
rlim_t addressSpaceInUse() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f != nullptr) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Allocation failures inside the pipeline, provoked by capping the address space just
// above what the pipeline's earlier allocations need.
TEST_F(SavePictureTest, AllocationFailures) {
  // Large blocks straight from the system, so that each one needs new address space
  // whatever earlier tests left free in the heap.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  const struct {
    int32_t width, height, bits;
    const char* name;
    rlim_t room;  // address space granted beyond what is in use
    int32_t code;
  } cases[] = {
      // The 12 MB loaded image cannot be had.
      {2000, 2000, 24, "a.png", 2 << 20, -7},
      // The loaded 12 MB image fits, the 4 MB 8-bit copy for GIF does not.
      {2000, 2000, 24, "a.gif", (12 << 20) + (1 << 20), 247},
      // The loaded 2 MB 1-bit image fits, the 16 MB 8-bit copy for JPEG does not.
      {4000, 4000, 1, "a.jpg", (2 << 20) + (4 << 20), -9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Picture picture(c.width, c.height, c.bits);
    rlimit saved{};
    getrlimit(RLIMIT_AS, &saved);
    rlimit capped = saved;
    capped.rlim_cur = addressSpaceInUse() + c.room;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
    const int32_t rc = SavePicture(picture.get(), dir_.path(c.name).c_str(), options_);
    setrlimit(RLIMIT_AS, &saved);
    EXPECT_EQ(rc, c.code);
    EXPECT_FALSE(imgtest::fileExists(dir_.path(c.name)));
  }
}
#endif
#endif

}  // namespace
