#pragma once
// The FTP engine of one Treevox run (RFC 959, client side): the control connection with
// its command and reply layer, the logon directly or through one of eight kinds of FTP
// firewall, and the listing of a server's tree over passive or active data connections
// into a listing file and a DirTree.
//
// Replies are read whole: "220-Welcome\r\n 230 inner\r\n220 Ready\r\n" is one reply whose
// last line "220 Ready" ends up in Message(). Every operation runs on the caller's (the
// dialog's) thread and keeps it responsive through the run services; nothing throws.
//
// Limits, each reported by a text in Message() or a progress line rather than by cutting:
// a host of at most ClientSocket::kMaxHostLength characters, a command line of at most
// LineSocket::kMaxLineBytes bytes with its line break, a LIST command of at most
// kMaxCommand characters, a reply line of at most LineSocket::kMaxReplyLine bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lister/ftp/ftp_numbers.h"
#include "lister/ftp/logon_settings.h"
#include "lister/ftp/server_features.h"
#include "lister/net/line_socket.h"
#include "lister/net/tls_check.h"

class DirTree;
class ListenSocket;
struct DirNode;
class RunServices;

// Texts of the program's string table that the engine leaves in Message().
inline constexpr const char* kTextNoSocket = "不能建立 socket";  // 104
inline constexpr const char* kTextFileError = "文件错误";        // 107
inline constexpr const char* kTextNetworkError = "网络错误";     // 108
inline constexpr const char* kTextLogonFailed = "登陆失败";      // 110
// The engine's own texts for inputs beyond its limits.
inline constexpr const char* kTextHostTooLong = "Host name longer than 131 characters";
inline constexpr const char* kTextLineTooLong = "Command line longer than 1023 bytes";
inline constexpr const char* kTextReplyTooLong = "Server reply line longer than 1 MiB";
inline constexpr const char* kTextPathTooLong = "Folder path too long for a LIST command: ";
// The engine's texts for servers that break the protocol or stop answering.
inline constexpr const char* kTextReplyTooBig = "服务器的回复超过 10000 行或 1 MiB";
inline constexpr const char* kTextControlClosed = "服务器关闭了控制连接";
inline constexpr const char* kTextBadPassive = "PASV 回复中没有可用的数据地址: ";
inline constexpr const char* kTextBadExtendedPassive = "EPSV 回复中没有可用的数据端口: ";
inline constexpr const char* kTextCommandBreak = "命令中含有回车、换行或空字符，未发送";
// A time-out text is its two parts with the seconds between them.
inline constexpr const char* kTextNoReply[2] = {"服务器在 ", " 秒内没有回复"};
inline constexpr const char* kTextNoData[2] = {"数据连接在 ", " 秒内没有收到列表数据"};
inline constexpr const char* kTextPathIgnored =
    "服务器忽略 LIST 命令中的目录（子目录的列表与上级目录相同），遍历停止于 ";
inline constexpr const char* kTextHeaderInside = "一个目录的列表中含有目录标题行，遍历停止于 ";
inline constexpr const char* kTextDiskFull = "列表文件所在磁盘的剩余空间不足 64 MiB，列表已停止";

class FtpClient {
 public:
  // The LIST command of the folder being listed, as a 2048-byte buffer with its zero byte
  // always held it: room for deep trees, and far above what one command line may carry.
  static constexpr std::size_t kMaxCommand = 2047;
  static constexpr int kFirewallTypes = 9;
  // Seconds a connection may stay silent while a reply or listing data is awaited; generous
  // enough for a server that takes long to list a large folder.
  static constexpr int kDefaultTimeoutSeconds = 300;
  // The listing stops while less than this much space is left where its file grows.
  static constexpr std::uint64_t kDiskReserve = 64ull * 1024 * 1024;

  explicit FtpClient(RunServices& services);
  ~FtpClient();
  FtpClient(const FtpClient&) = delete;
  FtpClient& operator=(const FtpClient&) = delete;

  // The logon below with the settings' TLS (SetTls) and fields.
  bool Logon(const FtpLogonSettings& logon);
  // Connects to the server (type 0) or the firewall and walks the type's logon sequence.
  bool Logon(const char* host, int port, const char* user, const char* password,
             const char* account, const char* firewallHost, const char* firewallUser,
             const char* firewallPassword, int firewallPort, int firewallLogonType);
  // After the logon: FEAT, and "OPTS UTF8 ON" for a server that offers UTF8. Folder by
  // folder, a server offering MLST is then listed with MLSD. A server without FEAT, or one
  // refusing it, is listed as before.
  void AskFeatures();
  // Names and paths are the server's UTF-8 (it offered UTF8).
  bool NamesUtf8() const { return features_.utf8; }
  // Lists remotePath ("" or starting with "/") into listingFile (opened for reading and
  // writing, empty) and tree (started with Init). Recursive: one LIST -alR whose text stays
  // in the file. Otherwise one LIST -al per folder, each parsed into the tree at once.
  void List(const char* remotePath, std::FILE* listingFile, bool passive, bool recursive,
            DirTree* tree);
  // Lists the one folder at path (its full path, "/" for the top) into listingFile and
  // leaves the text there, for walks that spread the folders over several connections:
  // "MLSD path" where the server offers it (AskFeatures), else "LIST -al path"; LIST -al, then
  // plain "LIST path", once this connection saw the one before refused. TYPE I
  // must have been sent. False, nothing sent and Message() saying so, when the command
  // would not fit one line; otherwise Message() holds the server's last reply or the
  // connection's failure.
  bool ListFolderText(const std::string& path, std::FILE* listingFile, bool passive);
  // The text that ListFolderText left is a machine listing (MLSD: DirTree::ParseFactsLine).
  bool MachineListing() const;
  // Seconds of silence after which a wait for a reply or for listing data gives up (the
  // connection is then closed); 0: no limit. kDefaultTimeoutSeconds until set.
  void SetTimeout(int seconds);
  // Sends QUIT without waiting for its reply and closes the control connection.
  void Quit();
  const std::string& Message() const { return message_; }

  // TLS for the next Logon and every data connection after it (ftp_tls.cpp); plain FTP
  // until set. The TLS session runs to the host connected to: the server, or the firewall.
  void SetTls(const FtpTlsSettings& settings) { tls_ = settings; }
  // The check of the control connection's certificate in the last Logon (its verdict and
  // fingerprint); kNoCertificate when none was made.
  const TlsCheck& CertificateCheck() const { return tlsCheck_; }
  // What the control connection's certificate says of itself; false without one.
  bool DescribeCertificate(CertificateFacts* facts);

  // The command and reply layer, used by the logon and the listing.
  bool ConnectServer(const char* host, int port);
  // False (nothing sent, Message() says why) for a line over the line limit or one holding
  // CR, LF or NUL, which would end the command early and send the rest as another.
  bool SendCommand(std::string_view text);
  bool ReadReply();
  // Sends text unless it is empty, then reads a reply; true for a class-2 reply.
  bool Command(std::string_view text);
  int ReplyClass() const { return replyClass_; }

 private:
  bool ReadReplyLine();
  bool Check();
  std::int64_t Transfer();
  bool TransferSteps(LineSocket& data, ListenSocket& listener, std::int64_t* count);
  std::int64_t ReceiveListing(LineSocket& data);
  bool ParseListingFile();
  std::int64_t ListWithFallback();
  // The command that lists one folder of a walk: MLSD where the server offers it.
  const char* FolderPrefix() const;
  void ListFolder(DirNode* node);
  void ListChildren(DirNode* node, std::uint64_t listingHash);
  bool DataAddress(std::string* address, std::uint16_t* port);
  // The active mode's listener and the command that names it: PORT, or EPRT over IPv6.
  bool PrepareListener(ListenSocket& listener, LineSocket& data, std::string* command);
  // The passive mode's data address: PASV, or EPSV over IPv6 or once PASV was refused.
  bool OpenPassive(std::string* address, std::uint16_t* port);
  bool DiskAlmostFull();
  std::string TimeoutText(const char* const (&parts)[2]) const;
  bool ListingIgnoredRecursion();
  void Fail(const std::string& text);
  // The TLS steps of the logon and the data connections (ftp_tls.cpp); each false, with
  // Message() saying why and nothing of the logon sent, when the step failed.
  bool PrepareTls(const char* host);
  bool SecureBeforeGreeting();
  bool SecureAfterGreeting();
  bool ProtectData();
  bool ArmDataTls(LineSocket& data);
  bool OpenDataTls(LineSocket& data);
  bool OpenControlTls();

  RunServices& services_;
  std::string message_;
  LineSocket control_;
  int replyClass_ = 0;
  std::string command_;
  std::FILE* listingFile_ = nullptr;
  bool passive_ = true;
  bool recursive_ = false;
  DirTree* tree_ = nullptr;

  // The listing: the command word with its options, the folder's path, and how the
  // server took the last LIST.
  std::string listPrefix_;
  std::string path_;
  bool listRefused_ = false;
  bool fileFailed_ = false;
  // The last transfer brought no complete listing (refused, cut off or timed out).
  bool transferFailed_ = false;
  // The walk cannot go on: the server ignores the folder in LIST, or put a folder header
  // into one folder's listing.
  bool walkStopped_ = false;
  // FNV-1a of the last transfer's listing text, and of the parent of the folder now listed
  // (0: none); a folder that lists exactly as its parent shows a server ignoring the path.
  std::uint64_t listingHash_ = 0;
  std::uint64_t parentHash_ = 0;
  int timeoutSeconds_ = kDefaultTimeoutSeconds;
  ServerFeatures features_;
  // While set, ReadReply keeps every line of the reply here.
  std::vector<std::string>* replyLines_ = nullptr;
  // The last reply read was given up on (silence, or beyond the bounds): Message() says so.
  bool gaveUp_ = false;
  bool foreignNoticed_ = false;
  FtpTlsSettings tls_;
  std::unique_ptr<TlsContext> tlsContext_;
  std::string tlsHost_;
  TlsCheck tlsCheck_;
  // Lines at the listing file's start that the walk wrote itself: a blank line and a header
  // for each folder since the file was last parsed (a refused folder leaves its pair).
  int ownHeaderLines_ = 0;
};
