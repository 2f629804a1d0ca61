#pragma once
// Named sites in the profile (INI) file beside the program, one section per site:
//   [home]
//   FtpHost=ftp.example.com
//   FtpUser=anonymous
//   FtpPassword=treevox@example.com
//   FtpRemotePath=/pub
//   FtpPort=21
//   FtpPasv=1
//   ListR=1
//   FWhost=
//   FWUsername=
//   FWPassword=
//   FWPort=0
//   FWLogontype=0
//   FtpSecurity=1          (only for TLS: 1 explicit, 2 implicit)
//   TlsFingerprint=AB:...  (only once a certificate was trusted for the site)
// Section and key names match without regard to case. Text values come back cut to 259
// bytes (the profile reader's 260-byte buffer); failures of the profile functions are not
// reported.

#include <string>
#include <vector>

#include "lister/app/site_params.h"

class SiteStore {
 public:
  // The section names are read in one call into a buffer of this size; names that do not
  // fit are dropped.
  static constexpr unsigned kNamesBuffer = 32768;
  static constexpr unsigned kValueBuffer = 260;

  explicit SiteStore(std::string iniPath) : path_(std::move(iniPath)) {}

  std::vector<std::string> LoadSiteNames() const;
  void SaveSite(const std::string& name, const SiteParams& params) const;
  // A missing section gives the stored defaults: empty texts, port 21, both flags on,
  // firewall port and type 0. The account is left empty.
  SiteParams LoadSite(const std::string& name) const;
  void DeleteSite(const std::string& name) const;
  // Stores the trusted certificate's fingerprint with the site (removes it when empty).
  void SaveFingerprint(const std::string& name, const std::string& fingerprint) const;
  const std::string& Path() const { return path_; }

 private:
  std::string ReadText(const std::string& section, const char* key) const;
  int ReadInt(const std::string& section, const char* key, int fallback) const;
  void WriteText(const std::string& section, const char* key, const std::string& value) const;
  // Writes the value, or removes the key when the value is empty: a plain site's section
  // stays as it always was.
  void WriteOptional(const std::string& section, const char* key, const std::string& value) const;

  std::string path_;
};
