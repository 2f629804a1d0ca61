// The passive data address. Over IPv4, PASV as ever, and EPSV (RFC 2428) only once a server
// refused PASV; over IPv6, whose addresses PASV cannot carry, EPSV alone:
//   -> PASV    <- 502 Command not implemented.
//   -> EPSV    <- 229 Entering Extended Passive Mode (|||50000|)
// EPSV names a port on the control connection's peer.

#include "lister/ftp/extended_data.h"
#include "lister/ftp/ftp_client.h"
#include "lister/ftp/text_join.h"
#include "lister/tree/run_services.h"

bool FtpClient::OpenPassive(std::string* address, std::uint16_t* port) {
  std::string server;
  bool ipv6 = control_.PeerAddress(&server) && server.find(':') != std::string::npos;
  if (!ipv6) {
    services_.AppendLog("\r\nPASV...");
    if (Command("PASV")) return Check() && DataAddress(address, port);
    services_.AppendLog("\r\nPASV failed");
    if (replyClass_ != 5) return false;
  }
  services_.AppendLog("\r\nEPSV...");
  if (!Command("EPSV")) {
    services_.AppendLog("\r\nEPSV failed");
    return false;
  }
  if (!Check()) return false;
  if (!ParseExtendedPassiveReply(message_, port)) {
    Fail(JoinText({kTextBadExtendedPassive, message_}));
    return false;
  }
  *address = server;
  return true;
}
