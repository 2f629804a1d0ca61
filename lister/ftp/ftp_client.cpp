// The control connection of the FTP engine: commands out, replies in. A reply is one line,
// or a multi-line reply that opens with "ddd-" and runs to the first line starting with
// the same number and a space; lines in between may start with anything:
//   220-Welcome
//   230 not the end (another code)
//   220 Ready            <- the reply's last line: Message() and its class, 2
// A wait ends with its line, the connection's end, the user's cancel, or a silence longer
// than the time-out; a reply is bounded in lines and bytes, so that a server sending one
// without end cannot hold the run.

#include "lister/ftp/ftp_client.h"

#include <cstring>

#include "lister/ftp/command_text.h"
#include "lister/ftp/reply_lines.h"
#include "lister/ftp/text_join.h"
#include "lister/tree/run_services.h"

FtpClient::FtpClient(RunServices& services) : services_(services), control_(&services) {
  SetTimeout(kDefaultTimeoutSeconds);
}

void FtpClient::SetTimeout(int seconds) {
  timeoutSeconds_ = seconds > 0 ? seconds : 0;
  control_.SetIdleTimeout(timeoutSeconds_ * 1000);
}

std::string FtpClient::TimeoutText(const char* const (&parts)[2]) const {
  return JoinText({parts[0], std::to_string(timeoutSeconds_), parts[1]});
}

FtpClient::~FtpClient() {
  control_.Close();
}

bool FtpClient::ConnectServer(const char* host, int port) {
  message_ = kTextNoSocket;
  if (host != nullptr && std::strlen(host) > ClientSocket::kMaxHostLength) {
    message_ = kTextHostTooLong;
    return false;
  }
  if (host == nullptr || port <= 0 || port > 65535) return false;
  return control_.Connect(host, static_cast<std::uint16_t>(port), 0);
}

bool FtpClient::SendCommand(std::string_view text) {
  message_ = kTextNetworkError;
  if (text.size() + 2 > LineSocket::kMaxLineBytes) {
    message_ = kTextLineTooLong;
    return false;
  }
  if (!FitsOneCommand(text)) {
    message_ = kTextCommandBreak;
    return false;
  }
  std::string line(text);
  line += "\r\n";
  return control_.SendLine(line.c_str());
}

bool FtpClient::ReadReplyLine() {
  if (!control_.ReadReplyLine(&message_)) {
    if (control_.LastLineTooLong()) {
      // Whatever follows the cut line would be misread as replies: the connection is done.
      message_ = kTextReplyTooLong;
      gaveUp_ = true;
      control_.Close();
    } else if (control_.TimedOut()) {
      // A reply arriving later would be taken for the next command's: the connection is done.
      message_ = TimeoutText(kTextNoReply);
      gaveUp_ = true;
      control_.Close();
    } else if (message_.empty() && !services_.IsCancelled()) {
      message_ = kTextControlClosed;
    }
    return false;
  }
  if (!message_.empty()) replyClass_ = static_cast<unsigned char>(message_[0]) - '0';
  return true;
}

bool FtpClient::ReadReply() {
  gaveUp_ = false;
  ReplyLines reply;
  for (;;) {
    if (!ReadReplyLine()) return false;
    if (replyLines_ != nullptr) replyLines_->push_back(message_);
    switch (reply.Take(message_)) {
      case ReplyLines::Step::kDone:
        return true;
      case ReplyLines::Step::kTooBig:
        message_ = kTextReplyTooBig;
        gaveUp_ = true;
        control_.Close();
        return false;
      case ReplyLines::Step::kMore:
        break;
    }
  }
}

bool FtpClient::Command(std::string_view text) {
  if (!text.empty() && !SendCommand(text)) return false;
  return ReadReply() && replyClass_ == 2;
}

void FtpClient::Quit() {
  SendCommand("QUIT");
  control_.Close();
}

bool FtpClient::Check() {
  services_.PumpMessages();
  return !services_.IsCancelled();
}
