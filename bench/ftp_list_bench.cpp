// Times the FTP engine's listing against a server: usage
//   ftp_list_bench PORT walk|recursive RUNS
// Logs on anonymously to 127.0.0.1:PORT, lists "/" folder by folder (walk) or with one
// recursive LIST, passive mode, RUNS times; prints the seconds of each run's Logon + List +
// Quit and the entries of the tree built, one run a line: "seconds entries". Driven by
// ftp_bench.py, which sets up the server and the peers.

// std::chrono comes with <condition_variable>: <chrono> itself does not build for GBK.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lister/ftp/ftp_client.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

class QuietServices : public RunServices {
 public:
  void AppendLog(const char*) override {}
  void ShowName(const char*) override {}
  void ShowFileText(std::FILE*) override {}
  bool IsCancelled() override { return false; }
  void PumpMessages() override {}
  void RequestCancel() override {}
  void ResetCancel() override {}
};

long CountEntries(const DirNode* node) {
  long count = 0;
  for (const DirNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    count += 1 + CountEntries(child);
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ftp_list_bench PORT walk|recursive RUNS\n");
    return 2;
  }
  int port = std::atoi(argv[1]);
  bool recursive = std::strcmp(argv[2], "recursive") == 0;
  int runs = std::atoi(argv[3]);
  for (int run = 0; run < runs; ++run) {
    QuietServices services;
    DirTree tree;
    std::FILE* file = std::tmpfile();
    if (file == nullptr || !tree.Init("ftp://127.0.0.1", 0)) return 1;
    auto start = std::chrono::steady_clock::now();
    FtpClient client(services);
    if (!client.Logon("127.0.0.1", port, "anonymous", "guest", "", "", "", "", 0, 0)) {
      std::fprintf(stderr, "logon failed: %s\n", client.Message().c_str());
      return 1;
    }
    client.List("", file, true, recursive, &tree);
    std::string closing = client.Message();
    client.Quit();
    if (recursive) {
      // The run handler's part of a recursive listing: the file read back into the tree.
      std::fseek(file, 0, SEEK_SET);
      char line[1024];
      while (std::fgets(line, sizeof line, file) != nullptr) {
        std::size_t length = std::strlen(line);
        while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
        tree.ParseLine(std::string_view(line, length));
      }
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %ld %s\n", seconds, CountEntries(tree.Root()), closing.c_str());
    std::fflush(stdout);
    std::fclose(file);
  }
  return 0;
}
