// Files written by saveGif and savePng, decoded by independent decoders and compared pixel
// for pixel with the source picture: giflib's gif2rgb and Pillow for GIF; pngcheck, Pillow and
// ImageMagick for PNG.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/writers.h"
#include "test_pictures.h"

namespace {

// One saved file: its path, the RGB bytes expectedRgb gave for the source picture (three per
// pixel), and the size used to check Pillow's answer and to turn a byte offset into x and y.
struct Written {
  std::string path;
  std::vector<uint8_t> rgb;
  uint32_t width, height;
};

// Widths and heights of 1 test single rows and columns, and widths such as 13, 33 and 61 leave a
// partly used last byte in each 1-bit row.
const PictureCase kPictures[] = {
    {"bw 1x1", PictureKind::kBlackWhite, 1, 1},
    {"bw 1x9", PictureKind::kBlackWhite, 1, 9},
    {"bw 13x1", PictureKind::kBlackWhite, 13, 1},
    {"bw 33x17", PictureKind::kBlackWhite, 33, 17},
    {"wb 61x23", PictureKind::kWhiteBlack, 61, 23},
    {"grey 1x1", PictureKind::kGrey, 1, 1},
    {"grey 7x5", PictureKind::kGrey, 7, 5},
    {"grey 45x31", PictureKind::kGrey, 45, 31},
    {"c16 1x6", PictureKind::kColours16, 1, 6},
    {"c16 29x11", PictureKind::kColours16, 29, 11},
    {"c256 6x1", PictureKind::kColours256, 6, 1},
    {"c256 3x3", PictureKind::kColours256, 3, 3},
    {"c256 127x93", PictureKind::kColours256, 127, 93},
    {"rgb 1x1", PictureKind::kTrueColour, 1, 1},
    {"rgb 1x7", PictureKind::kTrueColour, 1, 7},
    {"rgb 10x1", PictureKind::kTrueColour, 10, 1},
    {"rgb 37x19", PictureKind::kTrueColour, 37, 19},
    {"rgb 130x70", PictureKind::kTrueColour, 130, 70},
};

// Returns only what the command printed; the exit status from pclose is dropped and a failed popen
// gives an empty string, so callers add 2>&1 and treat any text as a complaint.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string pillowScript() {
  // Without SCV_SOURCE_DIR the script is looked up relative to the current directory.
  const char* source = std::getenv("SCV_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/convert/decode_pillow.py";
}

// Runs Pillow once over all files; returns its line for each file ("FILE W H TRANSPARENCY"
// or "FILE error TEXT").
std::map<std::string, std::string> decodeWithPillow(const std::vector<Written>& files) {
  // All paths go on one command line, so Python starts once for every file.
  std::string command = "/usr/bin/python3 " + pillowScript();
  for (const Written& w : files) command += " " + w.path;
  std::map<std::string, std::string> answers;
  std::istringstream lines(run(command + " 2>&1"));
  std::string line;
  while (std::getline(lines, line)) answers[line.substr(0, line.find(' '))] = line;
  return answers;
}

// Pillow's answer must be the size and transparency expected.
void expectPillowSaw(const std::map<std::string, std::string>& answers, const Written& w,
                     const std::string& transparency) {
  const auto found = answers.find(w.path);
  // ASSERT here only leaves this helper, so the pixel check that follows still runs.
  ASSERT_NE(found, answers.end()) << "Pillow did not answer for " << w.path;
  EXPECT_EQ(found->second, w.path + " " + std::to_string(w.width) + " " + std::to_string(w.height) +
                               " " + transparency);
}

// Compares the decoder's raw RGB output byte by byte and reports the first mismatch as a pixel
// position; a missing output file reads as empty and fails the size check.
void expectPixels(const Written& w, const std::string& decodedPath, const char* decoder) {
  const std::vector<uint8_t> got = readFile(decodedPath);
  ASSERT_EQ(got.size(), w.rgb.size()) << decoder << " " << w.path;
  size_t first = got.size();
  // The loop stops at the first differing byte because `first` no longer equals the size; e.g.
  // byte 10 in a 4-pixel-wide picture is pixel 3, x 3, y 0.
  for (size_t i = 0; i < got.size() && first == got.size(); ++i) {
    if (got[i] != w.rgb[i]) first = i;
  }
  EXPECT_EQ(first, got.size()) << decoder << " " << w.path << ": first difference at pixel "
                               << first / 3 << " (x " << first / 3 % w.width << ", y "
                               << first / 3 / w.width << ")";
}

// "bw 1x1" with ".gif" becomes "bw_1x1.gif"; this keeps spaces out of shell commands and out of
// the Pillow answer keys.
std::string fileName(const PictureCase& c, const char* suffix) {
  std::string name = c.name;
  for (char& ch : name) {
    if (ch == ' ') ch = '_';
  }
  return name + suffix;
}

TEST(Oracles, GifFilesDecodeToTheSourcePixels) {
  const std::string dir = scratchFolder("oracle_gif");
  std::vector<Written> files;
  struct Variant {
    const char* suffix;
    int32_t flags;
  } variants[] = {{".gif", 0}, {"_i.gif", 1}, {"_t.gif", 2}, {"_16.gif", 5}};
  for (const PictureCase& c : kPictures) {
    // True-colour pictures get no GIF; every other kind is saved in each allowed variant.
    if (c.kind == PictureKind::kTrueColour) continue;
    ImageDesc image{};
    makePicture(c, &image);
    for (const Variant& v : variants) {
      if ((v.flags & 4) && c.kind != PictureKind::kColours16) continue;
      const std::string path = dir + fileName(c, v.suffix);
      ASSERT_EQ(saveGif(path.c_str(), &image, v.flags, 1), 0) << path;
      // The expected RGB is taken now, before freeImage releases the pixels.
      files.push_back({path, expectedRgb(image), uint32_t(c.width), uint32_t(c.height)});
    }
    freeImage(&image);
  }
  for (const Written& w : files) {
    const std::string out = w.path + ".giflib.rgb";
    // -1 writes the decoded pixels to one raw RGB file; any text from gif2rgb counts as a failure.
    const std::string message = run("gif2rgb -1 -o " + out + " " + w.path + " 2>&1");
    EXPECT_TRUE(message.empty()) << w.path << ": " << message;
    expectPixels(w, out, "gif2rgb");
  }
  const auto answers = decodeWithPillow(files);
  for (const Written& w : files) {
    // Flag 2 (the _t files) marks index 1 transparent in a GIF89a file.
    const bool transparent = w.path.find("_t.gif") != std::string::npos;
    expectPillowSaw(answers, w, transparent ? "1" : "none");
    expectPixels(w, w.path + ".pillow.rgb", "Pillow");
  }
}

TEST(Oracles, PngFilesDecodeToTheSourcePixels) {
  const std::string dir = scratchFolder("oracle_png");
  std::vector<Written> files;
  struct Variant {
    const char* suffix;
    int32_t options;
  } variants[] = {{".png", 0}, {"_i.png", 1}, {"_paeth_i.png", 11}, {"_avg.png", 8}};
  for (const PictureCase& c : kPictures) {
    ImageDesc image{};
    makePicture(c, &image);
    for (const Variant& v : variants) {
      const std::string path = dir + fileName(c, v.suffix);
      // Different horizontal and vertical resolutions (96, 120) and transparency -1, so Pillow
      // must report "none" for every PNG.
      ASSERT_EQ(savePng(path.c_str(), &image, v.options, 96, 120, -1), 0) << path;
      files.push_back({path, expectedRgb(image), uint32_t(c.width), uint32_t(c.height)});
    }
    freeImage(&image);
  }
  // pngcheck -q prints nothing for good files, so a single run over every file must stay silent.
  std::string check = "pngcheck -q";
  for (const Written& w : files) check += " " + w.path;
  const std::string complaints = run(check + " 2>&1");
  EXPECT_TRUE(complaints.empty()) << complaints;

  for (const Written& w : files) {
    const std::string out = w.path + ".magick.rgb";
    const std::string message =
        run("/usr/bin/convert " + w.path + " -depth 8 rgb:" + out + " 2>&1");
    EXPECT_TRUE(message.empty()) << w.path << ": " << message;
    expectPixels(w, out, "ImageMagick");
  }
  const auto answers = decodeWithPillow(files);
  for (const Written& w : files) {
    expectPillowSaw(answers, w, "none");
    expectPixels(w, w.path + ".pillow.rgb", "Pillow");
  }
}

}  // namespace
