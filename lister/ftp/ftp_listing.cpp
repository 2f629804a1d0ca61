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
// A server that offers MLST is listed folder by folder with "MLSD /pub/sub/" instead, whose
// names come whole; one that refuses it gets the folder again with LIST -al, and LIST from
// then on. Servers differ: one that refuses LIST with ls-style options gets the folder again
// with a plain "LIST /path" (and plain LIST from then on); one that refuses "LIST -alR", or
// ignores its -R, is listed folder by folder. Each fallback adds one progress line.
// A folder whose path would not fit one command line is left unlisted with a progress line.
// Hostile or broken servers: a folder refused, cut off or timed out is named to the runner
// (FolderMissing) and the walk goes on; a PASV address other than the server's own is
// replaced by the control connection's peer; active mode listens on the control
// connection's local address for the server alone; a server that ignores LIST's folder
// (every folder lists as its parent) or puts a folder header into one folder's listing
// stops the walk, which would otherwise never end; the listing stops before the disk fills.

#include <cstring>
#include <string>

#include "lister/ftp/extended_data.h"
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
constexpr const char* kListMachine = "MLSD ";
// Listing text moves from the data connection to the file and the view in blocks this big.
constexpr int kReceiveBlock = 4096;
// The free space where the listing file grows is looked at after every this many bytes.
constexpr std::int64_t kRoomCheckBytes = 1024 * 1024;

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
  walkStopped_ = false;
  parentHash_ = 0;
  if (listingFile_ == nullptr || tree_ == nullptr) return;
  services_.AppendLog("\r\nTYPE I...");
  if (!Command("TYPE I")) {
    services_.AppendLog("\r\nTYPE I failed");
    return;
  }
  if (!Check()) return;
  path_ = remotePath != nullptr && remotePath[0] != '\0' ? remotePath : "/";
  listPrefix_ = recursive_ ? kListRecursive : FolderPrefix();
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
    listPrefix_ = FolderPrefix();
    ListFolder(tree_->Root());
  } else if (count > 0 && ListingIgnoredRecursion()) {
    services_.AppendLog("\r\nServer ignored -R, listing folder by folder...");
    recursive_ = false;
    listPrefix_ = kListFolder;
    if (ParseListingFile() && !walkStopped_) ListChildren(tree_->Root(), listingHash_);
  }
}

bool FtpClient::ListFolderText(const std::string& path, std::FILE* listingFile, bool passive) {
  listingFile_ = listingFile;
  passive_ = passive;
  // As in a recursive listing, the received text stays in the file unparsed.
  recursive_ = true;
  tree_ = nullptr;
  fileFailed_ = false;
  walkStopped_ = false;
  // The first folder picks the command; a refusal may have changed it since.
  if (listPrefix_.empty()) listPrefix_ = FolderPrefix();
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
    } else if (headerExpected && line.back() == ':' && !DirTree::HasEntryForm(line)) {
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
  if (transferFailed_ && !walkStopped_ && !services_.IsCancelled()) {
    services_.FolderMissing(path_.c_str(), message_.c_str());
  }
  // Without its control connection the walk cannot go on; Message() says why.
  if (fileFailed_ || walkStopped_ || !control_.IsConnected()) {
    walkStopped_ = true;
    return;
  }
  ListChildren(node, listingHash_);
}

void FtpClient::ListChildren(DirNode* node, std::uint64_t listingHash) {
  if (node == nullptr) return;
  for (DirNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
    if (!Check() || walkStopped_) return;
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
      services_.FolderMissing(path_.c_str(), kTextPathTooLong);
      path_.resize(remembered);
      continue;
    }
    std::string header = JoinText({"\r\n", path_, ":\r\n"});
    if (std::fwrite(header.data(), 1, header.size(), listingFile_) != header.size()) {
      message_ = kTextFileError;
      fileFailed_ = true;
      return;
    }
    ownHeaderLines_ += 2;
    parentHash_ = listingHash;
    ListFolder(child);
    path_.resize(remembered);
    if (fileFailed_ || walkStopped_) return;
  }
}

bool FtpClient::MachineListing() const {
  return listPrefix_ == kListMachine;
}

const char* FtpClient::FolderPrefix() const {
  return features_.machineListing ? kListMachine : kListFolder;
}

std::int64_t FtpClient::ListWithFallback() {
  command_ = JoinText({listPrefix_, path_});
  std::int64_t count = Transfer();
  bool machineRefused = listRefused_ && listPrefix_ == kListMachine;
  std::string refusal;
  if (machineRefused) {
    services_.AppendLog("\r\nMLSD refused, retrying with LIST...");
    refusal = message_;
    listPrefix_ = kListFolder;
    command_ = JoinText({listPrefix_, path_});
    count = Transfer();
  }
  if (listRefused_ && listPrefix_ != kListPlain) {
    services_.AppendLog("\r\nLIST with options refused, retrying with plain LIST...");
    std::string options = listPrefix_;
    listPrefix_ = kListPlain;
    command_ = JoinText({listPrefix_, path_});
    count = Transfer();
    // Refused again: the folder itself was, not the options.
    if (listRefused_) listPrefix_ = options;
  }
  if (machineRefused && listRefused_) {
    // The folder itself was refused, as the first refusal says; MLSD stays for the others.
    listPrefix_ = kListMachine;
    message_ = refusal;
  }
  return count;
}

std::int64_t FtpClient::Transfer() {
  listRefused_ = false;
  transferFailed_ = true;
  listingHash_ = kListingHashStart;
  LineSocket data(&services_);
  data.SetIdleTimeout(timeoutSeconds_ * 1000);
  ListenSocket listener(&services_);
  std::int64_t count = 0;
  bool accepted = TransferSteps(data, listener, &count);
  bool silent = data.TimedOut();
  // The listener first, so that no connection is handed to the data socket while it closes.
  listener.Close();
  data.Close();
  if (!accepted || walkStopped_ || fileFailed_) return 0;
  if (silent) {
    // The server's closing reply may come at any time or never: the connection is done.
    Fail(TimeoutText(kTextNoData));
    control_.Close();
    return 0;
  }
  if (!Command("")) return 0;
  transferFailed_ = false;
  return count;
}

bool FtpClient::DataAddress(std::string* address, std::uint16_t* port) {
  if (!ParsePassiveReply(message_, address, port)) {
    Fail(JoinText({kTextBadPassive, message_}));
    return false;
  }
  std::string server;
  if (!control_.PeerAddress(&server) || server == *address) return true;
  // Another host would be made to send, or to be sent, whatever this connection carries:
  // the data connection goes to the server itself, as common clients do.
  if (!foreignNoticed_) {
    foreignNoticed_ = true;
    services_.RunNotice(JoinText({"服务器的 PASV 回复指向另一地址 ", *address,
                                  "，已改为连接服务器自身的地址 ", server, "。"})
                            .c_str());
  }
  *address = server;
  return true;
}

bool FtpClient::PrepareListener(ListenSocket& listener, LineSocket& data, std::string* command) {
  message_ = kTextNetworkError;
  std::string local;
  std::string server;
  if (!control_.LocalAddress(&local, nullptr) || !control_.PeerAddress(&server)) return false;
  services_.AppendLog("\r\nCreating listen socket...");
  // Reachable where the control connection runs, and for the server alone.
  if (!listener.AcceptOnly(server) || !listener.Listen(local.c_str(), 0, &data, 0)) {
    services_.AppendLog("\r\nCreation failed.");
    return false;
  }
  std::uint16_t listenPort = 0;
  if (!listener.LocalAddress(nullptr, &listenPort)) return false;
  // An IPv6 address has no PORT form.
  if (local.find(':') != std::string::npos) {
    *command = JoinText({"EPRT ", ExtendedPortArgument(local, listenPort)});
    return true;
  }
  for (char& c : local) {
    if (c == '.') c = ',';
  }
  *command = JoinText({"PORT ", local, ",", std::to_string(listenPort / 256), ",",
                       std::to_string(listenPort % 256)});
  return true;
}

bool FtpClient::DiskAlmostFull() {
  if (ListingFileRoom(listingFile_) >= kDiskReserve) return false;
  Fail(kTextDiskFull);
  fileFailed_ = true;
  return true;
}

bool FtpClient::TransferSteps(LineSocket& data, ListenSocket& listener, std::int64_t* count) {
  std::string address;
  std::uint16_t port = 0;
  if (passive_) {
    if (!OpenPassive(&address, &port)) return false;
  } else {
    std::string portCommand;
    if (!ArmDataTls(data) || !PrepareListener(listener, data, &portCommand)) return false;
    services_.AppendLog("\r\nSending PORT command to the host...");
    if (!Command(portCommand)) {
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
    if (!ArmDataTls(data)) return false;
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
  if (!OpenDataTls(data)) return false;
  services_.PumpMessages();
  services_.AppendLog(nullptr);
  *count = ReceiveListing(data);
  return true;
}

std::int64_t FtpClient::ReceiveListing(LineSocket& data) {
  char block[kReceiveBlock + 1];
  std::int64_t count = 0;
  std::int64_t nextRoomCheck = 0;
  for (;;) {
    if (count >= nextRoomCheck) {
      if (DiskAlmostFull()) return count;
      nextRoomCheck = count + kRoomCheckBytes;
    }
    int received = data.ReadBytes(block, kReceiveBlock);
    if (received <= 0) break;
    std::size_t size = static_cast<std::size_t>(received);
    if (std::fwrite(block, 1, size, listingFile_) != size) {
      message_ = kTextFileError;
      break;
    }
    listingHash_ = HashListing(listingHash_, std::string_view(block, size));
    block[size] = '\0';
    services_.ShowName(block);
    services_.PumpMessages();
    if (services_.IsCancelled()) break;
    count += received;
  }
  if (recursive_) return count;
  if (parentHash_ != 0 && count > 0 && listingHash_ == parentHash_) {
    // Parsed, its folders would be listed again below it, without end.
    walkStopped_ = true;
    Fail(JoinText({kTextPathIgnored, path_}));
    ownHeaderLines_ = 0;
    if (!EmptyListingFile(listingFile_)) fileFailed_ = true;
    return count;
  }
  if (!ParseListingFile()) fileFailed_ = true;
  return count;
}

bool FtpClient::ParseListingFile() {
  HeaderWatch watch;
  bool header = false;
  // The walk's own blank line and header line come before the folder's listing.
  int ownLines = ownHeaderLines_;
  ownHeaderLines_ = 0;
  // A machine listing holds entries only: a line of another form is never a header.
  bool machine = listPrefix_ == kListMachine;
  bool read = ForEachListingLine(listingFile_, [&](std::string_view line) {
    if (ownLines > 0) {
      --ownLines;
      tree_->ParseLine(line);
    } else if (machine) {
      tree_->ParseFactsLine(line);
    } else {
      header = header || watch.Take(line);
      if (header) return;
      tree_->ParseLine(line);
    }
    services_.PumpMessages();
  });
  // A file that cannot be read back or emptied would mix this folder's entries into the
  // next one's: the walk stops instead.
  if (!read || !EmptyListingFile(listingFile_)) {
    message_ = kTextFileError;
    return false;
  }
  if (header) {
    walkStopped_ = true;
    Fail(JoinText({kTextHeaderInside, path_}));
  }
  return true;
}
