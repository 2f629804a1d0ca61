/*
 * Keeps sites as sections of the profile file at path_, through the Win32 private-profile
 * functions, one key per SiteParams field. SaveSite and LoadSite mirror each other key by key.
 * LoadSite fills missing keys with defaults. The optional keys, security and fingerprint, are
 * removed rather than written empty.
 */
#include "lister/app/site_store.h"

#include <windows.h>

std::vector<std::string> SiteStore::LoadSiteNames() const {
  std::vector<char> buffer(kNamesBuffer, '\0');
  DWORD got = GetPrivateProfileSectionNamesA(buffer.data(), kNamesBuffer, path_.c_str());
  std::vector<std::string> names;
  // NUL-terminated names, ended by an empty one; a name cut by the buffer's end is dropped.
  std::size_t at = 0;
  // Example: "home\0work\0\0" with got 10 yields "home" (at 0 to 4), then "work" (at 5 to 9), and
  // the loop ends at 10.
  while (at < got && buffer[at] != '\0') {
    std::size_t end = at;
    while (end < got && buffer[end] != '\0') ++end;
    if (end >= got) break;
    names.emplace_back(buffer.data() + at, end - at);
    at = end + 1;
  }
  return names;
}

std::string SiteStore::ReadText(const std::string& section, const char* key) const {
  char value[kValueBuffer] = {};
  // A missing key or section yields the empty default text.
  GetPrivateProfileStringA(section.c_str(), key, "", value, kValueBuffer, path_.c_str());
  return value;
}

int SiteStore::ReadInt(const std::string& section, const char* key, int fallback) const {
  // The function returns an unsigned value, so the cast turns a fallback of -1 back into -1, which
  // the callers test for.
  return static_cast<int>(GetPrivateProfileIntA(section.c_str(), key, fallback, path_.c_str()));
}

void SiteStore::WriteText(const std::string& section, const char* key,
                          const std::string& value) const {
  WritePrivateProfileStringA(section.c_str(), key, value.c_str(), path_.c_str());
}

void SiteStore::SaveSite(const std::string& name, const SiteParams& p) const {
  WriteText(name, "FtpHost", p.host);
  WriteText(name, "FtpUser", p.user);
  WriteText(name, "FtpPassword", p.password);
  WriteText(name, "FtpRemotePath", p.remotePath);
  WriteText(name, "FtpPort", std::to_string(p.port));
  WriteText(name, "FtpPasv", p.passive ? "1" : "0");
  WriteText(name, "ListR", p.listRecursive ? "1" : "0");
  WriteText(name, "FWhost", p.firewallHost);
  WriteText(name, "FWUsername", p.firewallUser);
  WriteText(name, "FWPassword", p.firewallPassword);
  WriteText(name, "FWPort", std::to_string(p.firewallPort));
  WriteText(name, "FWLogontype", std::to_string(p.firewallLogonType));
  // Security 0 gives an empty value, which removes the key, and LoadSite's fallback of 0 then
  // restores plain FTP.
  WriteOptional(name, "FtpSecurity", p.security == 0 ? "" : std::to_string(p.security));
  SaveFingerprint(name, p.trustedFingerprint);
}

void SiteStore::SaveFingerprint(const std::string& name, const std::string& fingerprint) const {
  WriteOptional(name, "TlsFingerprint", fingerprint);
}

void SiteStore::WriteOptional(const std::string& section, const char* key,
                              const std::string& value) const {
  WritePrivateProfileStringA(section.c_str(), key, value.empty() ? nullptr : value.c_str(),
                             path_.c_str());
}

SiteParams SiteStore::LoadSite(const std::string& name) const {
  SiteParams p;
  p.host = ReadText(name, "FtpHost");
  p.user = ReadText(name, "FtpUser");
  p.password = ReadText(name, "FtpPassword");
  p.remotePath = ReadText(name, "FtpRemotePath");
  int port = ReadInt(name, "FtpPort", -1);
  // The fallback of -1 tells a missing key from a stored value: no FtpPort gives 21, while
  // FtpPort=0 stays 0.
  p.port = port < 0 ? 21 : port;
  int recursive = ReadInt(name, "ListR", -1);
  // A missing ListR gives true, ListR=0 gives false and any other number gives true; FtpPasv below
  // follows the same rule.
  p.listRecursive = recursive < 0 ? true : recursive != 0;
  int passive = ReadInt(name, "FtpPasv", -1);
  p.passive = passive < 0 ? true : passive != 0;
  p.firewallHost = ReadText(name, "FWhost");
  p.firewallUser = ReadText(name, "FWUsername");
  p.firewallPassword = ReadText(name, "FWPassword");
  p.firewallPort = ReadInt(name, "FWPort", 0);
  p.firewallLogonType = ReadInt(name, "FWLogontype", 0);
  // Missing, or not a way this program knows: plain FTP.
  p.security = ReadInt(name, "FtpSecurity", 0);
  if (p.security < 0 || p.security > 2) p.security = 0;
  p.trustedFingerprint = ReadText(name, "TlsFingerprint");
  p.account.clear();
  return p;
}

void SiteStore::DeleteSite(const std::string& name) const {
  // With a null key the whole section, every key of the site, is removed.
  WritePrivateProfileStringA(name.c_str(), nullptr, nullptr, path_.c_str());
}
