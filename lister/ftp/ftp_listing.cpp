// The listing transfer: TYPE I, then one data connection per LIST, passive or active:
//   -> PASV                     <- 227 Entering Passive Mode (127,0,0,1,195,80)
//   -> LIST -al /pub/           (data connection to 127.0.0.1:50000)
//                               <- 150 Here comes the directory listing.
//   listing text on the data connection, written to the listing file
//                               <- 226 Directory send OK.
// Recursively, one "LIST -alR" brings the whole tree and the text stays in the listing file.
// Folder by folder, each listing is parsed into the tree at once and the walk goes on into
// the folders found, depth first in the tree's name order; before each folder's listing
// the file gets a blank line and a "/pub/sub/:" header naming the folder.
//
// Servers differ: one that refuses LIST with ls-style options gets the folder again with a
// plain "LIST /path" (and plain LIST from then on); one that refuses "LIST -alR", or ignores
// its -R, is listed folder by folder. Each fallback adds one progress line.
// A folder whose path would not fit one command line is left unlisted with a progress line.

#include <cstring>
#include <string>

#include "lister/ftp/ftp_client.h"
#include "lister/ftp/listing_file.h"
#include "lister/ftp/text_join.h"
#include "lister/net/listen_socket.h"
#include "lister/tree/dir_tree.h"
#include "lister/tree/run_services.h"

namespace {

constexpr const char* kListRecursive = "LIST -alR ";
constexpr const char* kListFolder = "LIST -al ";
constexpr const char* kListPlain = "LIST ";
// Listing text moves from the data connection to the file and the view in blocks this big.
constexpr int kReceiveBlock = 4096;

}  // namespace

void FtpClient::Fail(const std::string& text) {
  message_ = text;
  services_.AppendLog(JoinText({"\r\n", text}).c_str());
}

void FtpClient::List(const char* remotePath, std::FILE* listingFile, bool passive, bool recursive,
                     DirTree* tree) {
  listingFile_ = listingFile;
  passive_ = passive;
  recursive_ = recursive;
  tree_ = tree;
  fileFailed_ = false;
  if (listingFile_ == nullptr || tree_ == nullptr) return;
  services_.AppendLog("\r\nTYPE I...");
  if (!Command("TYPE I")) {
    services_.AppendLog("\r\nTYPE I failed");
    return;
  }
  if (!Check()) return;
  path_ = remotePath != nullptr && remotePath[0] != '\0' ? remotePath : "/";
  listPrefix_ = recursive_ ? kListRecursive : kListFolder;
  if (listPrefix_.size() + path_.size() > kMaxCommand ||
      listPrefix_.size() + path_.size() + 2 > LineSocket::kMaxLineBytes) {
    Fail(JoinText({kTextPathTooLong, path_}));
    return;
  }
  if (!recursive_) {
    ListFolder(tree_->Root());
    return;
  }
  command_ = JoinText({listPrefix_, path_});
  std::int64_t count = Transfer();
  if (listRefused_) {
    services_.AppendLog("\r\nRecursive LIST refused, listing folder by folder...");
    recursive_ = false;
    listPrefix_ = kListFolder;
    ListFolder(tree_->Root());
  } else if (count > 0 && ListingIgnoredRecursion()) {
    services_.AppendLog("\r\nServer ignored -R, listing folder by folder...");
    recursive_ = false;
    listPrefix_ = kListFolder;
    if (ParseListingFile()) ListChildren(tree_->Root());
  }
}

bool FtpClient::ListFolderText(const std::string& path, std::FILE* listingFile, bool passive) {
  listingFile_ = listingFile;
  passive_ = passive;
  // As in a recursive listing, the received text stays in the file unparsed.
  recursive_ = true;
  tree_ = nullptr;
  fileFailed_ = false;
  if (listPrefix_ != kListPlain) listPrefix_ = kListFolder;
  path_ = path;
  if (std::strlen(kListFolder) + path_.size() + 2 > LineSocket::kMaxLineBytes) {
    Fail(JoinText({kTextPathTooLong, path_}));
    return false;
  }
  ListWithFallback();
  return true;
}

bool FtpClient::ListingIgnoredRecursion() {
  bool headerExpected = true;
  bool header = false;
  bool folder = false;
  bool read = ForEachListingLine(listingFile_, [&](std::string_view line) {
    if (line.empty()) {
      headerExpected = true;
    } else if (headerExpected && line.back() == ':') {
      header = true;
    } else if (line[0] != 't' && line[0] != 'T') {
      headerExpected = false;
      bool dots = line.ends_with(" .") || line.ends_with(" ..");
      if (!dots && (line[0] == 'd' || line.find("<DIR>") != std::string_view::npos)) {
        folder = true;
      }
    }
  });
  std::fseek(listingFile_, 0, SEEK_END);
  return read && !header && folder;
}

void FtpClient::ListFolder(DirNode* node) {
  if (!Check()) return;
  ListWithFallback();
  if (fileFailed_) return;
  ListChildren(node);
}

void FtpClient::ListChildren(DirNode* node) {
  if (node == nullptr) return;
  for (DirNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (!Check()) return;
    if (!child->isFolder) continue;
    std::size_t remembered = path_.size();
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_ += child->name;
    path_ += '/';
    // A line break inside a name would end the command early and send the rest as another.
    bool breaks = std::strpbrk(child->name, "\r\n") != nullptr;
    if (breaks || listPrefix_.size() + path_.size() > kMaxCommand ||
        std::strlen(kListFolder) + path_.size() + 2 > LineSocket::kMaxLineBytes) {
      Fail(JoinText({kTextPathTooLong, path_}));
      path_.resize(remembered);
      continue;
    }
    std::string header = JoinText({"\r\n", path_, ":\r\n"});
    if (std::fwrite(header.data(), 1, header.size(), listingFile_) != header.size()) {
      message_ = kTextFileError;
      fileFailed_ = true;
      return;
    }
    ListFolder(child);
    path_.resize(remembered);
    if (fileFailed_) return;
  }
}

std::int64_t FtpClient::ListWithFallback() {
  command_ = JoinText({listPrefix_, path_});
  std::int64_t count = Transfer();
  if (listRefused_ && listPrefix_ != kListPlain) {
    services_.AppendLog("\r\nLIST with options refused, retrying with plain LIST...");
    std::string options = listPrefix_;
    listPrefix_ = kListPlain;
    command_ = JoinText({listPrefix_, path_});
    count = Transfer();
    // Refused again: the folder itself was, not the options.
    if (listRefused_) listPrefix_ = options;
  }
  return count;
}

std::int64_t FtpClient::Transfer() {
  listRefused_ = false;
  LineSocket data(&services_);
  ListenSocket listener(&services_);
  std::int64_t count = 0;
  bool accepted = TransferSteps(data, listener, &count);
  // The listener first, so that no connection is handed to the data socket while it closes.
  listener.Close();
  data.Close();
  if (!accepted) return 0;
  return Command("") ? count : 0;
}

bool FtpClient::TransferSteps(LineSocket& data, ListenSocket& listener, std::int64_t* count) {
  std::string address;
  std::uint16_t port = 0;
  if (passive_) {
    services_.AppendLog("\r\nPASV...");
    if (!Command("PASV")) {
      services_.AppendLog("\r\nPASV failed");
      return false;
    }
    if (!Check()) return false;
    if (!ParsePassiveReply(message_, &address, &port)) return false;
  } else {
    message_ = kTextNetworkError;
    std::string local;
    if (!control_.LocalAddress(&local, nullptr)) return false;
    for (char& c : local) {
      if (c == '.') c = ',';
    }
    services_.AppendLog("\r\nCreating listen socket...");
    if (!listener.Listen(0, &data, 0)) {
      services_.AppendLog("\r\nCreation failed.");
      return false;
    }
    std::uint16_t listenPort = 0;
    if (!listener.LocalAddress(nullptr, &listenPort)) return false;
    std::string argument = JoinText(
        {local, ",", std::to_string(listenPort / 256), ",", std::to_string(listenPort % 256)});
    services_.AppendLog("\r\nSending PORT command to the host...");
    if (!Command(JoinText({"PORT ", argument}))) {
      services_.AppendLog("\r\nSend failed.");
      return false;
    }
  }
  if (!Check()) return false;
  services_.AppendLog("\r\nSending LIST command to the host...");
  if (!SendCommand(command_)) return false;
  if (!Check()) return false;
  if (passive_) {
    services_.AppendLog("\r\nConnecting to data channel...");
    data.Connect(address.c_str(), port, 0);
    if (!Check()) return false;
  }
  services_.AppendLog("\r\nWaiting for response...");
  bool read = ReadReply();
  if (!read || replyClass_ != 1) {
    listRefused_ = read && replyClass_ == 5;
    services_.AppendLog("\r\nResponse failed.");
    return false;
  }
  // From here on the server owes the reply that ends the transfer.
  if (!Check()) return true;
  if (!passive_) {
    // About ten seconds for the server to connect, in waits that end when it does.
    constexpr int kAcceptTries = 10000 / SocketThread::kPollMs;
    bool connected = false;
    for (int i = 0; i < kAcceptTries && !connected; ++i) {
      connected = listener.WaitAccepted(SocketThread::kPollMs);
      if (!Check()) return true;
    }
    if (!connected) return true;
  }
  services_.PumpMessages();
  services_.AppendLog(nullptr);
  *count = ReceiveListing(data);
  return true;
}

std::int64_t FtpClient::ReceiveListing(LineSocket& data) {
  char block[kReceiveBlock + 1];
  std::int64_t count = 0;
  for (;;) {
    int received = data.ReadBytes(block, kReceiveBlock);
    if (received <= 0) break;
    std::size_t size = static_cast<std::size_t>(received);
    if (std::fwrite(block, 1, size, listingFile_) != size) {
      message_ = kTextFileError;
      break;
    }
    block[size] = '\0';
    services_.ShowName(block);
    services_.PumpMessages();
    if (services_.IsCancelled()) break;
    count += received;
  }
  if (recursive_) return count;
  if (!ParseListingFile()) fileFailed_ = true;
  return count;
}

bool FtpClient::ParseListingFile() {
  bool read = ForEachListingLine(listingFile_, [this](std::string_view line) {
    tree_->ParseLine(line);
    services_.PumpMessages();
  });
  // A file that cannot be read back or emptied would mix this folder's entries into the
  // next one's: the walk stops instead.
  if (!read || !EmptyListingFile(listingFile_)) {
    message_ = kTextFileError;
    return false;
  }
  return true;
}
