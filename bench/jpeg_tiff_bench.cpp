// JPEG and TIFF writers against peer encoders on a 1920x1080 screenshot-like picture.
//
//   JPEG: saveJpeg, quality 75, mode 2 (as the save pipeline calls it) vs
//         cjpeg -quality 75 -optimize -dct int -sample 2x2 on the same pixels as a PPM
//   TIFF LZW: saveTiff option 1 on the 24-bit picture vs tiffcp -c lzw
//   TIFF G4:  saveTiff option 4 on the picture thresholded to black and white vs tiffcp -c g4
//
// Times are CPU times (user and system), so that other work on a shared machine disturbs
// them less than wall-clock times: our writers run in process, the peers as child processes
// through the shell. The peers' times include starting the process and reading their input;
// that overhead is measured too (cjpeg asked for its version; tiffcp copying the same input
// without compression into /dev/shm) and the ratios are printed against the raw
// peer time and against the peer time less that overhead; the targets apply to the second.
// Each encoder runs several times and the best time counts. Our files are checked too: djpeg must
// decode our JPEG, and tiffcmp must find our TIFF files equal to the uncompressed source. Prints
// times, sizes and ratios ours / peer.

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/screenshot_picture.h"
#include "imaging/writers.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int kRepeats = 9;

// CPU seconds used so far by this process and by its finished children.
double cpuNow() {
  timespec self{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &self);
  rusage children{};
  getrusage(RUSAGE_CHILDREN, &children);
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
  return double(self.tv_sec) + double(self.tv_nsec) * 1e-9 + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

long fileBytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fclose(f);
  return size;
}

uint8_t* pictureRow(const ImageDesc& image, int32_t y) {
  return image.bits + size_t(image.rowBytes) * size_t(image.header->biHeight - 1 - y);
}

bool writePpm(const ImageDesc& image, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", kWidth, kHeight);
  std::vector<uint8_t> row(size_t(kWidth) * 3);
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint8_t* bgr = pictureRow(image, y);
    for (int32_t x = 0; x < kWidth; ++x) {
      row[3 * x] = bgr[3 * x + 2];
      row[3 * x + 1] = bgr[3 * x + 1];
      row[3 * x + 2] = bgr[3 * x];
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}

// Black where the luminance is below the middle, white elsewhere.
int32_t threshold(const ImageDesc& colour, ImageDesc* bw) {
  const int32_t rc = allocImage(bw, kWidth, kHeight, 1);
  if (rc != kImageOk) return rc;
  for (int32_t y = 0; y < kHeight; ++y) {
    const uint8_t* bgr = pictureRow(colour, y);
    uint8_t* out = pictureRow(*bw, y);
    for (int32_t x = 0; x < kWidth; ++x) {
      const int lum = (bgr[3 * x] * 29 + bgr[3 * x + 1] * 150 + bgr[3 * x + 2] * 77) >> 8;
      if (lum >= 128) out[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return kImageOk;
}

template <class F>
double bestOf(F run) {
  double best = 1e9;
  for (int i = 0; i < kRepeats; ++i) {
    const double start = cpuNow();
    if (!run()) return -1;
    const double t = cpuNow() - start;
    if (t < best) best = t;
  }
  return best;
}

bool shell(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

// Best time of a command whose exit status does not matter (overhead measurements).
double overhead(const std::string& command) {
  return bestOf([&] {
    shell(command + " >/dev/null 2>&1");
    return true;
  });
}

void report(const char* what, double ours, long ourBytes, double peer, double peerOverhead,
            long peerBytes, double timeTarget, double sizeTarget) {
  const double timeRatio = ours / peer;
  const double netRatio = ours / (peer - peerOverhead);
  const double sizeRatio = double(ourBytes) / double(peerBytes);
  std::printf("%-9s ours %7.2f ms %9ld B | peer %7.2f ms (overhead %5.2f ms) %9ld B\n", what,
              ours * 1e3, ourBytes, peer * 1e3, peerOverhead * 1e3, peerBytes);
  std::printf(
      "          time %.2fx, %.2fx without overhead (target <= %.2f); size %.4fx "
      "(target <= %.2f)%s\n",
      timeRatio, netRatio, timeTarget, sizeRatio, sizeTarget,
      netRatio <= timeTarget && sizeRatio <= sizeTarget ? "" : "  MISSED");
}

}  // namespace

int main() {
  const std::string dir = "/tmp/jpeg_tiff_bench";
  if (!shell("mkdir -p " + dir)) return 1;
  ImageDesc picture{}, bw{};
  if (makeScreenshotPicture(&picture, kWidth, kHeight) != kImageOk ||
      threshold(picture, &bw) != kImageOk) {
    std::fprintf(stderr, "cannot make the picture\n");
    return 1;
  }
  const std::string ppm = dir + "/in.ppm", colourTif = dir + "/in.tif", bwTif = dir + "/bw.tif";
  if (!writePpm(picture, ppm) || saveTiff(colourTif.c_str(), &picture, 0) != kImageOk ||
      saveTiff(bwTif.c_str(), &bw, 0) != kImageOk) {
    std::fprintf(stderr, "cannot write the inputs\n");
    return 1;
  }

  int failures = 0;
  // JPEG
  const std::string ourJpg = dir + "/ours.jpg", cjpegJpg = dir + "/cjpeg.jpg";
  const double ourJpeg =
      bestOf([&] { return saveJpeg(ourJpg.c_str(), &picture, 75, 2, 96, 96) == kImageOk; });
  const double cjpeg = bestOf([&] {
    return shell("cjpeg -quality 75 -optimize -dct int -sample 2x2 -outfile " + cjpegJpg + " " +
                 ppm);
  });
  if (!shell("djpeg -outfile /dev/null " + ourJpg)) {
    std::printf("djpeg cannot decode our JPEG\n");
    ++failures;
  }
  report("JPEG", ourJpeg, fileBytes(ourJpg), cjpeg, overhead("cjpeg -version"), fileBytes(cjpegJpg),
         2.5, 1.01);

  // TIFF LZW and Group 4
  struct TiffRun {
    const char* name;
    const ImageDesc* image;
    int32_t option;
    const char* peerOption;
    const std::string* source;
  };
  const TiffRun runs[] = {{"TIFF LZW", &picture, 1, "lzw", &colourTif},
                          {"TIFF G4", &bw, 4, "g4", &bwTif}};
  for (const TiffRun& r : runs) {
    const std::string ours = dir + "/ours_" + r.peerOption + ".tif";
    const std::string peer = dir + "/tiffcp_" + r.peerOption + ".tif";
    ImageDesc* image = const_cast<ImageDesc*>(r.image);
    const double ourTime =
        bestOf([&] { return saveTiff(ours.c_str(), image, r.option) == kImageOk; });
    const double peerTime = bestOf([&] {
      return shell(std::string("tiffcp -c ") + r.peerOption + " " + *r.source + " " + peer);
    });
    if (!shell("tiffcmp " + *r.source + " " + ours + " >/dev/null")) {
      std::printf("%s: tiffcmp finds our file different from the source\n", r.name);
      ++failures;
    }
    const double copyTime =
        overhead("tiffcp -c none " + *r.source + " /dev/shm/jpeg_tiff_bench_copy.tif");
    report(r.name, ourTime, fileBytes(ours), peerTime, copyTime, fileBytes(peer), 1.0, 1.05);
  }
  std::remove("/dev/shm/jpeg_tiff_bench_copy.tif");
  freeImage(&bw);
  freeImage(&picture);
  return failures == 0 ? 0 : 1;
}
