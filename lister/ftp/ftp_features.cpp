// Asking the server what it offers, after the logon:
//   -> FEAT               <- 211-Features:  MLST type*;size*;modify*;  UTF8  211 End
//   -> OPTS UTF8 ON       <- 200 Always in UTF8 mode.
// A server that refuses FEAT (500, 502) is listed as it always was.

#include "lister/ftp/ftp_client.h"

void FtpClient::AskFeatures() {
  features_ = ServerFeatures();
  std::vector<std::string> lines;
  replyLines_ = &lines;
  bool offered = Command("FEAT");
  replyLines_ = nullptr;
  if (!offered) return;
  features_ = ReadServerFeatures(lines);
  // Names are the server's UTF-8 whatever it answers: some send it only once asked.
  if (features_.utf8) Command("OPTS UTF8 ON");
}
