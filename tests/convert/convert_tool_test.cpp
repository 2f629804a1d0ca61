// scrivel-convert end to end: BMP files written here (1, 4, 8, 16, 24, 32 bits) are
// converted to GIF and PNG, and the results decoded by Pillow and compared with the source
// pixels; options, resolution and failures are checked from the outside.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "test_pictures.h"

namespace {

struct Colour {
  uint8_t r, g, b;
};

// A BMP as the format defines it, written without the library: a palette picture stores
// indices into `palette`; 16, 24 and 32 bits store the colours themselves.
struct BmpSource {
  uint32_t bits;
  int32_t width, height;
  std::vector<Colour> palette;
  std::vector<uint32_t> indices;  // palette pictures: per pixel, top row first
  std::vector<Colour> colours;    // direct pictures
  int32_t pelsPerMetre = 3780;

  Colour at(size_t i) const { return bits <= 8 ? palette[indices[i]] : colours[i]; }
};

void put(std::vector<uint8_t>& f, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) f.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> bmpBytes(const BmpSource& s) {
  const uint32_t rowBytes = (s.bits * uint32_t(s.width) + 31) / 32 * 4;
  const uint32_t paletteBytes = 4 * uint32_t(s.palette.size());
  std::vector<uint8_t> f = {'B', 'M'};
  put(f, 54 + paletteBytes + rowBytes * uint32_t(s.height), 4);
  put(f, 0, 4);
  put(f, 54 + paletteBytes, 4);
  put(f, 40, 4);
  put(f, uint32_t(s.width), 4);
  put(f, uint32_t(s.height), 4);
  put(f, 1, 2);
  put(f, s.bits, 2);
  put(f, 0, 4);
  put(f, rowBytes * uint32_t(s.height), 4);
  put(f, uint32_t(s.pelsPerMetre), 4);
  put(f, uint32_t(s.pelsPerMetre), 4);
  put(f, uint32_t(s.palette.size()), 4);
  put(f, 0, 4);
  for (const Colour& c : s.palette) f.insert(f.end(), {c.b, c.g, c.r, 0});
  for (int32_t y = s.height - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rowBytes, 0);
    for (int32_t x = 0; x < s.width; ++x) {
      const size_t i = size_t(y) * s.width + x;
      const Colour c = s.at(i);
      switch (s.bits) {
        case 1:
          row[x / 8] |= uint8_t(s.indices[i] << (7 - x % 8));
          break;
        case 4:
          row[x / 2] |= uint8_t(s.indices[i] << (x % 2 ? 0 : 4));
          break;
        case 8:
          row[x] = uint8_t(s.indices[i]);
          break;
        case 16: {  // 5-5-5
          const uint32_t v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
          row[2 * x] = uint8_t(v);
          row[2 * x + 1] = uint8_t(v >> 8);
          break;
        }
        default:
          row[(s.bits / 8) * x] = c.b;
          row[(s.bits / 8) * x + 1] = c.g;
          row[(s.bits / 8) * x + 2] = c.r;
          break;
      }
    }
    f.insert(f.end(), row.begin(), row.end());
  }
  return f;
}

uint32_t mix(uint32_t x, uint32_t y) {
  uint32_t h = x * 2654435761u ^ (y + 7) * 40503u;
  return h ^ (h >> 15);
}

BmpSource makeSource(uint32_t bits, int32_t width, int32_t height) {
  BmpSource s{bits, width, height, {}, {}, {}};
  const size_t n = size_t(width) * height;
  if (bits <= 8) {
    const uint32_t entries = bits == 8 ? 200 : 1u << bits;  // 8 bits: biClrUsed below 256
    for (uint32_t i = 0; i < entries; ++i) {
      s.palette.push_back({uint8_t(i * 53 + 9), uint8_t(255 - i * 17), uint8_t(i * 131)});
    }
    for (size_t i = 0; i < n; ++i) {
      const uint32_t x = uint32_t(i % width), y = uint32_t(i / width);
      s.indices.push_back(x < 2 ? 0 : mix(x, y) % entries);
    }
  } else {
    // Cube levels of the fixed 256-colour palette (0, 51, ..., 255), so that a GIF made
    // through that palette keeps them exactly. At 16 bits only 0 and 255 survive both the
    // 5-bit fields and that palette: the cube's corners.
    static const uint8_t kLevels[] = {0, 51, 102, 153, 204, 255};
    static const uint8_t k555[] = {0, 255, 0, 255, 255, 0};
    const uint8_t* levels = bits == 16 ? k555 : kLevels;
    for (size_t i = 0; i < n; ++i) {
      const uint32_t h = mix(uint32_t(i % width), uint32_t(i / width));
      s.colours.push_back({levels[h % 6], levels[h / 6 % 6], levels[h / 36 % 6]});
    }
  }
  return s;
}

std::vector<uint8_t> sourceRgb(const BmpSource& s) {
  std::vector<uint8_t> rgb;
  for (size_t i = 0; i < size_t(s.width) * s.height; ++i) {
    const Colour c = s.at(i);
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  }
  return rgb;
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

std::string tool() {
  const char* binary = std::getenv("SCV_BINARY_DIR");
  return std::string(binary ? binary : ".") + "/bin/scrivel-convert";
}

struct Outcome {
  int status;
  std::string out, err;
};

std::string readText(const std::string& path) {
  const std::vector<uint8_t> bytes = readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Runs the tool with its temporary BMP kept in `dir`.
Outcome convert(const std::string& dir, const std::string& arguments) {
  const std::string command = "TMPDIR=" + dir + " " + tool() + " " + arguments + " >" + dir +
                              "out.txt 2>" + dir + "err.txt";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readText(dir + "out.txt"),
          readText(dir + "err.txt")};
}

// Pillow's pixels and a summary "MODE WIDTH HEIGHT" of an image file.
std::string pillow(const std::string& path, std::vector<uint8_t>* rgb) {
  const std::string command =
      "/usr/bin/python3 -c \"import sys; from PIL import Image; "
      "im = Image.open(sys.argv[1]); "
      "open(sys.argv[1] + '.rgb', 'wb').write(im.convert('RGB').tobytes()); "
      "print(im.mode, im.width, im.height)\" " +
      path + " 2>&1";
  std::string summary;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p)) summary += buffer;
    pclose(p);
  }
  *rgb = readFile(path + ".rgb");
  if (!summary.empty() && summary.back() == '\n') summary.pop_back();
  return summary;
}

TEST(ScrivelConvert, KeepsEachDepthLosslessInGifAndPng) {
  const std::string dir = scratchFolder("convert_depths");
  struct Case {
    uint32_t bits;
    int32_t width, height;
    const char* gifMode;  // what Pillow reports for the GIF and the PNG
    const char* pngMode;
  } cases[] = {
      {1, 13, 7, "P", "P"},   {4, 9, 5, "P", "P"},      {8, 31, 17, "P", "P"},
      {16, 6, 3, "P", "RGB"}, {24, 21, 11, "P", "RGB"}, {32, 7, 9, "P", "RGB"},
      {24, 1, 1, "P", "RGB"}, {8, 1, 6, "P", "P"},
  };
  for (const Case& c : cases) {
    const BmpSource source = makeSource(c.bits, c.width, c.height);
    const std::string name = dir + "in" + std::to_string(c.bits) + "_" + std::to_string(c.width);
    writeBytes(name + ".bmp", bmpBytes(source));
    for (const char* ext : {".gif", ".png"}) {
      const Outcome o = convert(dir, name + ".bmp " + name + ext);
      ASSERT_EQ(o.status, 0) << name << ext << ": " << o.err;
      EXPECT_TRUE(o.err.empty()) << o.err;
      std::vector<uint8_t> rgb;
      const std::string summary = pillow(name + ext, &rgb);
      const std::string expected = std::string(ext[1] == 'g' ? c.gifMode : c.pngMode) + " " +
                                   std::to_string(c.width) + " " + std::to_string(c.height);
      EXPECT_EQ(summary, expected) << name << ext;
      EXPECT_TRUE(rgb == sourceRgb(source)) << name << ext << ": pixels differ";
    }
  }
}

TEST(ScrivelConvert, GifsOfTheSavePipeline) {
  // Interlaced GIF87a with code size 8 and 256 table entries, whatever the depth: a 4-bit
  // picture keeps its 16 colours at the front, a 24-bit one goes through the fixed palette
  // (10 system colours, the 6x6x6 cube from white down, 20 greys, 10 system colours).
  const std::string dir = scratchFolder("convert_gif");
  struct Case {
    uint32_t bits;
    std::vector<std::pair<int, Colour>> entries;  // table entries to check
  } cases[] = {
      {4, {}},
      {24,
       {{0, {0, 0, 0}},
        {9, {166, 202, 240}},
        {10, {255, 255, 255}},
        {11, {255, 255, 204}},
        {225, {0, 0, 0}},
        {226, {16, 16, 16}},
        {245, {244, 244, 244}},
        {246, {255, 251, 240}},
        {255, {255, 255, 255}}}},
  };
  for (Case& c : cases) {
    const BmpSource source = makeSource(c.bits, 10, 9);
    if (c.bits == 4) {
      for (int i = 0; i < 16; ++i) c.entries.push_back({i, source.palette[i]});
    }
    const std::string name = dir + "p" + std::to_string(c.bits);
    writeBytes(name + ".bmp", bmpBytes(source));
    ASSERT_EQ(convert(dir, name + ".bmp " + name + ".gif").status, 0);
    const std::vector<uint8_t> f = readFile(name + ".gif");
    ASSERT_GT(f.size(), 13u + 768 + 11);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 6), "GIF87a") << c.bits;
    EXPECT_EQ(f[10], 0xF7) << c.bits;            // 256-entry global table
    EXPECT_EQ(f[13 + 768], 0x2C) << c.bits;      // no extension before the image
    EXPECT_EQ(f[13 + 768 + 9], 0x40) << c.bits;  // interlaced
    EXPECT_EQ(f[13 + 768 + 10], 8) << c.bits;    // code size
    for (const auto& [index, colour] : c.entries) {
      const uint8_t* e = &f[13 + 3 * index];
      EXPECT_EQ((std::vector<uint8_t>{e[0], e[1], e[2]}),
                (std::vector<uint8_t>{colour.r, colour.g, colour.b}))
          << c.bits << " entry " << index;
    }
  }
}

TEST(ScrivelConvert, ColourModesConvertAsACapture) {
  // Greys whose weighted sum L = B + 5G + 2R sits on both sides of the 1016 threshold.
  const std::string dir = scratchFolder("convert_modes");
  BmpSource s{24, 4, 1, {}, {}, {{127, 127, 127}, {128, 128, 128}, {255, 0, 0}, {0, 0, 255}}};
  writeBytes(dir + "g.bmp", bmpBytes(s));
  struct Case {
    const char* mode;
    const char* pillowMode;
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"1", "P", {0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 0}},
      {"2", "P", {255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255}},
      // index L / 8: 1016 / 8 = 127, 1024 / 8 = 128, red 510 / 8 = 63, blue 255 / 8 = 31
      {"3", "L", {127, 127, 127, 128, 128, 128, 63, 63, 63, 31, 31, 31}},
      {"6", "RGB", {127, 127, 127, 128, 128, 128, 255, 0, 0, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    const std::string out = dir + "m" + c.mode + ".png";
    const Outcome o = convert(dir, std::string("-m ") + c.mode + " " + dir + "g.bmp " + out);
    ASSERT_EQ(o.status, 0) << o.err;
    std::vector<uint8_t> rgb;
    EXPECT_EQ(pillow(out, &rgb), std::string(c.pillowMode) + " 4 1") << c.mode;
    EXPECT_EQ(rgb, c.rgb) << "mode " << c.mode;
  }
}

TEST(ScrivelConvert, CarriesTheResolutionIntoPng) {
  const std::string dir = scratchFolder("convert_dpi");
  struct Case {
    int32_t pelsPerMetre;
    uint32_t pngValue;
  } cases[] = {{3780, 3779}, {11811, 11811}, {0, 0}};  // 96 dpi, 300 dpi, none
  for (const Case& c : cases) {
    BmpSource s = makeSource(8, 3, 3);
    s.pelsPerMetre = c.pelsPerMetre;
    writeBytes(dir + "r.bmp", bmpBytes(s));
    ASSERT_EQ(convert(dir, dir + "r.bmp " + dir + "r.png").status, 0);
    const std::vector<uint8_t> f = readFile(dir + "r.png");
    const std::string text(f.begin(), f.end());
    const size_t at = text.find("pHYs");
    ASSERT_NE(at, std::string::npos);
    const uint32_t x = uint32_t(f[at + 4]) << 24 | f[at + 5] << 16 | f[at + 6] << 8 | f[at + 7];
    EXPECT_EQ(x, c.pngValue) << c.pelsPerMetre;
  }
}

TEST(ScrivelConvert, UsageAndFailures) {
  const std::string dir = scratchFolder("convert_fail");
  writeBytes(dir + "ok.bmp", bmpBytes(makeSource(24, 5, 4)));
  writeBytes(dir + "text.bmp", std::vector<uint8_t>(100, 'x'));

  const Outcome help = convert(dir, "-h");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: scrivel-convert [-m MODE] [-q QUALITY] [--g4]", 0), 0u)
      << help.out;

  struct Case {
    const char* name;
    std::string arguments;
    std::string output;  // must not exist afterwards
    const char* cause;   // part of the one error line
  } cases[] = {
      {"no arguments", "", "", "input and an output"},
      {"missing input", dir + "none.bmp " + dir + "a.png", dir + "a.png", "cannot be opened"},
      {"not a BMP", dir + "text.bmp " + dir + "b.gif", dir + "b.gif", "not a BMP"},
      {"mode 7", "-m 7 " + dir + "ok.bmp " + dir + "c.png", dir + "c.png", "colour mode"},
      {"quality 0", "-q 0 " + dir + "ok.bmp " + dir + "d.jpg", dir + "d.jpg", "quality"},
      {"unknown option", "-x " + dir + "ok.bmp " + dir + "e.png", dir + "e.png", "unknown"},
      {"GIF in a missing folder", dir + "ok.bmp " + dir + "no/f.gif", dir + "no/f.gif",
       "could not write"},
      {"PNG in a missing folder", dir + "ok.bmp " + dir + "no/g.png", dir + "no/g.png",
       "could not write"},
      {"BMP in a missing folder", dir + "ok.bmp " + dir + "no/h.bmp", dir + "no/h.bmp",
       "cannot create"},
  };
  for (const Case& c : cases) {
    const Outcome o = convert(dir, c.arguments);
    EXPECT_EQ(o.status, 1) << c.name;
    EXPECT_NE(o.err.find(c.cause), std::string::npos) << c.name << ": " << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << c.name << ": " << o.err;
    if (!c.output.empty()) {
      EXPECT_FALSE(fileExists(c.output)) << c.name;
    }
  }
}

// A link planted under the temporary BMP's old fixed name, to a file of another user, is
// never written through, and every run leaves the temporary folder as it found it.
TEST(ScrivelConvert, TemporaryBmpIsPrivateAndRemoved) {
  const std::string dir = scratchFolder("convert_temp");
  writeBytes(dir + "in.bmp", bmpBytes(makeSource(24, 6, 5)));
  const std::string victim = dir + "owned-by-root.txt";
  writeBytes(victim, {'s', 'a', 'f', 'e'});
  std::remove((dir + "Scrivel.tmp").c_str());
  ASSERT_EQ(symlink(victim.c_str(), (dir + "Scrivel.tmp").c_str()), 0);
  for (const char* output : {"a.png", "a.gif", "a.jpg", "a.tif"}) {
    const Outcome o = convert(dir, dir + "in.bmp " + dir + output);
    EXPECT_EQ(o.status, 0) << output << ": " << o.err;
  }
  // A failing writer (its folder is missing) removes the temporary BMP too.
  EXPECT_EQ(convert(dir, dir + "in.bmp " + dir + "none/b.png").status, 1);
  EXPECT_EQ(readText(victim), "safe");
  const std::string listing = dir + "listing.txt";
  ASSERT_EQ(std::system(("ls -A " + dir + " | grep Scrivel >" + listing).c_str()), 0);
  EXPECT_EQ(readText(listing), "Scrivel.tmp\n");
}

}  // namespace
