#include "lister/ftp/parallel_walk.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "lister/base/temp_file.h"
#include "lister/ftp/ftp_client.h"
#include "lister/ftp/listing_file.h"
#include "lister/ftp/root_name.h"
#include "lister/ftp/text_join.h"
#include "lister/net/socket_thread.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

// One folder of the walk: filled by the connection that lists it, read by the caller.
struct FolderTask {
  std::string path;
  DirNode* node = nullptr;
  // FNV-1a of the parent's listing text (0 for the top), and of this folder's once read.
  std::uint64_t parentHash = 0;
  std::uint64_t hash = 0;
  bool done = false;
  // False when the folder was left unlisted because its command would not fit a line.
  bool listed = false;
  // The text is a machine listing (MLSD).
  bool machine = false;
  std::string text;
  std::string message;
};

// What the caller's thread and the connections share; everything but stop under lock.
struct WalkState {
  std::mutex lock;
  std::condition_variable work;      // a folder queued, or the walk ended
  std::condition_variable progress;  // a folder done, a logon settled, a connection gone
  std::deque<FolderTask> tasks;      // grows at the back only: references stay valid
  std::deque<FolderTask*> queue;     // folders waiting for a connection, nearest first
  bool ended = false;
  int live = 0;      // connections logged on and working
  int settling = 0;  // connections still logging on
  int refused = 0;
  std::string refusal;  // the first refused connection's message
  std::string lost;     // the last lost connection's message
  std::string notice;   // the first connection's notice, told once by the caller's thread
  // The first connection's logon: settled, and its failure text when it failed.
  bool firstSettled = false;
  bool firstLoggedOn = false;
  std::string firstFailure;
  // The first connection's server gives its names in UTF-8.
  bool firstUtf8 = false;
  // Ends the connections' waits when the walk is over; read by their I/O threads too.
  std::atomic<bool> stop{false};
};

// The run services of one connection: quiet, cancelled with the caller or at the walk's end.
class ConnectionServices : public RunServices {
 public:
  ConnectionServices(RunServices& caller, WalkState& state) : caller_(caller), state_(state) {}
  void AppendLog(const char*) override {}
  void ShowName(const char*) override {}
  void ShowFileText(std::FILE*) override {}
  bool IsCancelled() override { return state_.stop.load() || caller_.IsCancelled(); }
  void PumpMessages() override {}
  void RequestCancel() override {}
  void ResetCancel() override {}
  void RunNotice(const char* text) override {
    std::lock_guard<std::mutex> hold(state_.lock);
    if (state_.notice.empty()) state_.notice = text;
  }

 private:
  RunServices& caller_;
  WalkState& state_;
};

bool ReadWholeFile(std::FILE* file, std::string* text) {
  text->clear();
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) return false;
  char block[8192];
  std::size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) text->append(block, count);
  return !std::ferror(file);
}

// A reply that does not start with a digit is the connection's own failure; 421 is the
// server closing it.
bool ConnectionLost(const std::string& message) {
  return message.empty() || message[0] < '0' || message[0] > '9' || message.starts_with("421");
}

void RunConnection(const ParallelWalkSettings& settings, RunServices& caller, WalkState& state,
                   bool first) {
  ConnectionServices services(caller, state);
  FtpClient client(services);
  client.SetTimeout(settings.timeoutSeconds);
  TempFile file;
  bool loggedOn = client.Logon(settings.logon);
  if (loggedOn) client.AskFeatures();
  bool typed = loggedOn && client.Command("TYPE I");
  bool ready = typed && file.Create();
  std::string failure = ready ? "" : typed ? kTextFileError : client.Message();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    --state.settling;
    if (ready) {
      ++state.live;
    } else if (!first) {
      if (state.refused++ == 0) state.refusal = failure;
    }
    if (first) {
      state.firstSettled = true;
      state.firstLoggedOn = loggedOn;
      state.firstFailure = failure;
      state.firstUtf8 = client.NamesUtf8();
    }
  }
  state.progress.notify_all();
  if (!ready) {
    if (loggedOn) client.Quit();
    return;
  }
  for (;;) {
    FolderTask* task = nullptr;
    {
      std::unique_lock<std::mutex> hold(state.lock);
      state.work.wait(hold, [&] { return state.ended || !state.queue.empty(); });
      if (state.ended) break;
      task = state.queue.front();
      state.queue.pop_front();
    }
    std::string text;
    bool emptied = EmptyListingFile(file.File());
    bool listed = emptied && client.ListFolderText(task->path, file.File(), settings.passive);
    bool read = emptied && ReadWholeFile(file.File(), &text);
    std::string message = read ? client.Message() : kTextFileError;
    bool lost = (listed || !read) && !services.IsCancelled() && ConnectionLost(message);
    {
      std::lock_guard<std::mutex> hold(state.lock);
      if (lost) {
        state.queue.push_front(task);
        --state.live;
        state.lost = message;
      } else {
        task->text = std::move(text);
        task->message = std::move(message);
        task->listed = listed;
        task->machine = client.MachineListing();
        task->done = true;
      }
    }
    state.progress.notify_all();
    if (lost) {
      // The folder handed back is for a connection waiting for work.
      state.work.notify_all();
      break;
    }
  }
  client.Quit();
}

class ParallelWalker {
 public:
  ParallelWalker(const ParallelWalkSettings& settings, RunServices& services, DirTree* tree)
      : settings_(settings), services_(services), tree_(tree) {}
  ~ParallelWalker() { StopConnections(); }

  ParallelWalkEnd Walk(std::string* message);

 private:
  void StartConnection(bool first);
  void StopConnections();
  bool WaitForFirstLogon();
  bool WaitFor(const FolderTask& task);
  void NoticeRefusals(std::unique_lock<std::mutex>& hold);
  bool ReadFolder(FolderTask& task);
  void QueueChildren(FolderTask& parent, std::vector<FolderTask*>* stack);

  const ParallelWalkSettings& settings_;
  RunServices& services_;
  DirTree* tree_;
  WalkState state_;
  std::vector<std::thread> threads_;
  TempFile scratch_;
  bool noticed_ = false;
  // Why the walk must stop although connections are left; empty while it may go on.
  std::string stopText_;
};

void ParallelWalker::StartConnection(bool first) {
  {
    std::lock_guard<std::mutex> hold(state_.lock);
    ++state_.settling;
  }
  try {
    threads_.emplace_back(RunConnection, std::cref(settings_), std::ref(services_),
                          std::ref(state_), first);
  } catch (...) {
    // A thread the system refused counts as a connection the server refused.
    std::lock_guard<std::mutex> hold(state_.lock);
    --state_.settling;
    if (first) {
      state_.firstSettled = true;
      state_.firstFailure = kTextNoSocket;
    } else if (state_.refused++ == 0) {
      state_.refusal = kTextNoSocket;
    }
  }
}

void ParallelWalker::StopConnections() {
  {
    std::lock_guard<std::mutex> hold(state_.lock);
    state_.ended = true;
  }
  state_.stop.store(true);
  state_.work.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool ParallelWalker::WaitForFirstLogon() {
  std::unique_lock<std::mutex> hold(state_.lock);
  while (!state_.firstSettled) {
    state_.progress.wait_for(hold, std::chrono::milliseconds(SocketThread::kPollMs));
    hold.unlock();
    services_.PumpMessages();
    hold.lock();
  }
  return state_.firstLoggedOn;
}

void ParallelWalker::NoticeRefusals(std::unique_lock<std::mutex>& hold) {
  // Logons that a stop cut short were not refused by the server.
  if (noticed_ || state_.settling > 0 || state_.refused == 0 || !settings_.notice ||
      services_.IsCancelled()) {
    return;
  }
  noticed_ = true;
  int took = settings_.connections - state_.refused;
  std::string text = JoinText({"the server took ", std::to_string(took), " of ",
                               std::to_string(settings_.connections), " connections (",
                               state_.refusal, "); the walk goes on with ", std::to_string(took)});
  hold.unlock();
  settings_.notice(text);
  hold.lock();
}

// True once the task is done; false on a cancel or when no connection is left to list it.
bool ParallelWalker::WaitFor(const FolderTask& task) {
  std::unique_lock<std::mutex> hold(state_.lock);
  for (;;) {
    NoticeRefusals(hold);
    if (task.done) return true;
    if (services_.IsCancelled()) return false;
    if (state_.live == 0 && state_.settling == 0) return false;
    state_.progress.wait_for(hold, std::chrono::milliseconds(SocketThread::kPollMs));
    hold.unlock();
    services_.PumpMessages();
    hold.lock();
  }
}

// Reads the folder's text into the tree as the one-connection walk does: through the
// listing file, after a header naming the folder (none for the top). False on a file error.
bool ParallelWalker::ReadFolder(FolderTask& task) {
  if (!task.listed) return true;
  task.hash = HashListing(kListingHashStart, task.text);
  if (task.parentHash != 0 && !task.text.empty() && task.hash == task.parentHash) {
    // Parsed, its folders would be listed again below it, without end.
    stopText_ = JoinText({kTextPathIgnored, task.path});
    return true;
  }
  std::FILE* file = scratch_.File();
  std::string header = task.node == tree_->Root() ? "" : JoinText({"\r\n", task.path, ":\r\n"});
  if (std::fwrite(header.data(), 1, header.size(), file) != header.size() ||
      std::fwrite(task.text.data(), 1, task.text.size(), file) != task.text.size()) {
    return false;
  }
  services_.ShowName(task.text.c_str());
  HeaderWatch watch;
  // The walk's own blank line and header (none for the top) come before the listing.
  int ownLines = header.empty() ? 0 : 2;
  bool inside = false;
  bool read = ForEachListingLine(file, [&](std::string_view line) {
    if (ownLines > 0) {
      --ownLines;
      tree_->ParseLine(line);
    } else if (task.machine) {
      // A machine listing holds entries only: a line of another form is never a header.
      tree_->ParseFactsLine(line);
    } else {
      inside = inside || watch.Take(line);
      if (!inside) tree_->ParseLine(line);
    }
  });
  if (inside) stopText_ = JoinText({kTextHeaderInside, task.path});
  services_.PumpMessages();
  task.text.clear();
  task.text.shrink_to_fit();
  return read && EmptyListingFile(file);
}

// Makes a task of every folder below parent, queues them for the connections at the front
// (they are the walk's next), and puts them on the walk's stack first on top.
void ParallelWalker::QueueChildren(FolderTask& parent, std::vector<FolderTask*>* stack) {
  std::vector<FolderTask*> children;
  {
    std::lock_guard<std::mutex> hold(state_.lock);
    for (DirNode* child = parent.node->firstChild; child; child = child->nextSibling) {
      if (!child->isFolder) continue;
      FolderTask& task = state_.tasks.emplace_back();
      task.node = child;
      task.path = parent.path;
      if (task.path.empty() || task.path.back() != '/') task.path += '/';
      task.path += child->name;
      task.path += '/';
      task.parentHash = parent.hash;
      // A line break inside a name would end the command early and send the rest as another.
      if (std::strpbrk(child->name, "\r\n") != nullptr) {
        task.done = true;
        task.message = JoinText({kTextPathTooLong, task.path});
      }
      children.push_back(&task);
    }
    for (auto at = children.rbegin(); at != children.rend(); ++at) {
      stack->push_back(*at);
      if (!(*at)->done) state_.queue.push_front(*at);
    }
  }
  state_.work.notify_all();
}

ParallelWalkEnd ParallelWalker::Walk(std::string* message) {
  StartConnection(true);
  if (!WaitForFirstLogon()) {
    StopConnections();
    *message = state_.firstFailure;
    return ParallelWalkEnd::kLogonFailed;
  }
  if (!state_.firstFailure.empty()) {
    *message = state_.firstFailure;
    return ParallelWalkEnd::kListed;
  }
  if (!scratch_.Create()) {
    *message = kTextFileError;
    return ParallelWalkEnd::kListed;
  }
  for (int i = 1; i < settings_.connections; ++i) StartConnection(false);

  std::vector<FolderTask*> stack;
  {
    std::lock_guard<std::mutex> hold(state_.lock);
    FolderTask& top = state_.tasks.emplace_back();
    top.node = tree_->Root();
    std::string path = ServerPath(settings_.remotePath, state_.firstUtf8, *tree_);
    top.path = path.empty() ? "/" : path;
    state_.queue.push_back(&top);
    stack.push_back(&top);
  }
  state_.work.notify_all();
  std::string closing;
  // After a cancel or the loss of every connection, only folders already listed are read.
  bool draining = false;
  while (!stack.empty()) {
    FolderTask& task = *stack.back();
    stack.pop_back();
    if (!draining && !WaitFor(task)) {
      draining = true;
      StopConnections();
      std::lock_guard<std::mutex> hold(state_.lock);
      if (!services_.IsCancelled()) closing = state_.lost;
    }
    if (!task.done) continue;
    if (!ReadFolder(task)) {
      closing = kTextFileError;
      break;
    }
    if (!stopText_.empty()) {
      closing = stopText_;
      break;
    }
    if (!draining) {
      closing = task.message;
      bool listed = !task.message.empty() && task.message[0] == '2';
      if (!listed && !services_.IsCancelled()) {
        services_.FolderMissing(task.path.c_str(), task.message.c_str());
      }
      QueueChildren(task, &stack);
    }
  }
  {
    std::unique_lock<std::mutex> hold(state_.lock);
    NoticeRefusals(hold);
  }
  StopConnections();
  if (!state_.notice.empty()) services_.RunNotice(state_.notice.c_str());
  // A stopped walk leaves no message: the caller says it was stopped.
  *message = services_.IsCancelled() ? "" : closing;
  return ParallelWalkEnd::kListed;
}

}  // namespace

ParallelWalkEnd WalkFoldersInParallel(const ParallelWalkSettings& settings, RunServices& services,
                                      DirTree* tree, std::string* message) {
  if (tree == nullptr || tree->Root() == nullptr) {
    *message = kTextFileError;
    return ParallelWalkEnd::kListed;
  }
  ParallelWalker walker(settings, services, tree);
  return walker.Walk(message);
}
