/*
 * Implements the shared test helpers. TempDir makes a private folder per process and instance,
 * points the temporary-folder variable at it, and on destruction restores the variable and removes
 * the folder. The file also provides whole-file read and write, little-endian builders for
 * hand-made BMP files, top-down row access into an ImageDesc, and, outside Windows, a shell
 * runner. TempDir changes process-wide environment variables, so a newer instance hides an older
 * one until it is destroyed, and the saved values are restored in destruction order.
 */
#include "test_support.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#ifdef _WIN32
#include <process.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace imgtest {

namespace fs = std::filesystem;

namespace {

// Gives each TempDir of the process its own number. It is atomic, so increments from several
// threads stay distinct.
std::atomic<int> counter{0};

// An empty value unsets TMPDIR, matching the empty string currentTempVariable returns for an unset
// variable, so a save and restore leaves it unset.
void setTempVariable(const std::string& value) {
#ifdef _WIN32
  _putenv_s("TMP", value.c_str());
  _putenv_s("TEMP", value.c_str());
#else
  if (value.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", value.c_str(), 1);
  }
#endif
}

// On Windows only TMP is read, and setTempVariable later writes that value to both TMP and TEMP.
std::string currentTempVariable() {
#ifdef _WIN32
  const char* v = std::getenv("TMP");
#else
  const char* v = std::getenv("TMPDIR");
#endif
  return v != nullptr ? v : "";
}

}  // namespace

TempDir::TempDir() {
  savedTemp_ = currentTempVariable();
  // The base is read before setTempVariable changes the temporary folder, so it is under
  // SCV_BINARY_DIR when that is set, or else under the system temporary folder.
  const char* binary = std::getenv("SCV_BINARY_DIR");
  const fs::path base = binary != nullptr ? fs::path(binary) / "imaging_test_tmp"
                                          : fs::temp_directory_path() / "imaging_test_tmp";
#ifdef _WIN32
  const long pid = static_cast<long>(_getpid());
#else
  const long pid = static_cast<long>(getpid());
#endif
  char name[48];
  // A name such as t4321_0. remove_all clears any folder left under that name by an earlier
  // process with the same pid.
  std::snprintf(name, sizeof(name), "t%ld_%d", pid, counter++);
  const fs::path dir = base / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Absolute in the platform's own form: under Wine a Unix path from the environment becomes
  // the drive path that GetTempPathA hands back.
  dir_ = fs::absolute(dir).string();
  setTempVariable(dir_);
}

// Restores the environment first. It then adds owner permissions to the folder itself, so a folder
// a test made unwritable can still be removed. The error_code overloads keep the destructor from
// throwing.
TempDir::~TempDir() {
  setTempVariable(savedTemp_);
  std::error_code ec;
  fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

std::string TempDir::path(const std::string& name) const {
  return (fs::path(dir_) / name).string();
}

std::string numbered(const char* prefix, long number, const char* suffix) {
  char name[256];
  // Names longer than 255 characters are cut short by snprintf.
  std::snprintf(name, sizeof(name), "%s%ld%s", prefix, number, suffix);
  return name;
}

bool writeFile(const std::string& name, const Bytes& data) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  // True only if both the open and the write succeeded, because a failed open leaves the stream
  // failed.
  return static_cast<bool>(out);
}

Bytes readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  // A file that cannot be opened gives an empty Bytes, not an error.
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::string& name) {
  return fs::exists(name);
}

void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
  put16(b, v);
  put16(b, v >> 16);
}

// With offBits at -1, the offset is the end of the headers and extra block plus the palette. For a
// 40-byte header, no extra block and an 8-byte palette, that is 14 + 40 + 8 = 62, and the file
// size field is 62 plus the pixel bytes.
Bytes makeBmp(const BmpRecipe& s) {
  const uint32_t headerEnd = 14 + s.infoSize + static_cast<uint32_t>(s.extra.size());
  const uint32_t offBits = s.offBits >= 0 ? static_cast<uint32_t>(s.offBits)
                                          : headerEnd + static_cast<uint32_t>(s.palette.size());
  Bytes b{'B', 'M'};
  put32(b, offBits + static_cast<uint32_t>(s.pixels.size()));
  put32(b, 0);
  put32(b, offBits);
  if (s.infoSize == 12) {
    put32(b, 12);
    put16(b, static_cast<uint32_t>(s.width));
    put16(b, static_cast<uint32_t>(s.height));
    put16(b, 1);
    put16(b, s.bitCount);
  } else {
    put32(b, s.infoSize);
    put32(b, static_cast<uint32_t>(s.width));
    put32(b, static_cast<uint32_t>(s.height));
    put16(b, 1);
    put16(b, s.bitCount);
    put32(b, s.compression);
    put32(b, static_cast<uint32_t>(s.pixels.size()));
    put32(b, static_cast<uint32_t>(s.xPels));
    put32(b, static_cast<uint32_t>(s.yPels));
    put32(b, s.clrUsed);
    put32(b, 0);
    // Pads the 40 bytes written up to infoSize with zeros.
    b.resize(14 + s.infoSize, 0);
  }
  b.insert(b.end(), s.extra.begin(), s.extra.end());
  b.insert(b.end(), s.palette.begin(), s.palette.end());
  // An offBits set past the end of the palette is reached with zero bytes.
  if (b.size() < offBits) b.resize(offBits, 0);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

const uint8_t* imageRow(const ImageDesc& image, uint32_t y) {
  // Rows are stored bottom-up, so picture row y is stored row height - 1 - y. With a height of 3,
  // row 0 is stored row 2. biHeight must be positive.
  const uint32_t height = static_cast<uint32_t>(image.header->biHeight);
  return image.bits + static_cast<size_t>(height - 1 - y) * image.rowBytes;
}

#ifndef _WIN32
// Standard error is captured only if the command redirects it. A failed popen, or an exit that is
// not normal, gives -1.
int runCommand(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

}  // namespace imgtest
