#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lister/ftp/server_features.h"

namespace {

TEST(ReadServerFeatures, FindsUtf8AndMlstAmongTheFeatureLines) {
  const struct {
    std::vector<std::string> reply;
    bool utf8;
    bool machineListing;
  } cases[] = {
      // pyftpdlib
      {{"211-Features supported:", " EPRT", " MDTM", " MLST type*;perm*;size*;modify*;", " UTF8",
        "211 End FEAT."},
       true,
       true},
      // vsftpd without utf8_filesystem
      {{"211-Features:", " EPRT", " EPSV", " PASV", " REST STREAM", "211 End"}, false, false},
      // Names without case, a CR left on a line.
      {{"211-Features:", " utf8\r", " Mlst Type*;", "211 End"}, true, true},
      // Not features: lines without the leading space, the first and last lines, words that
      // only begin like one.
      {{"211-UTF8", "UTF8", "MLST", " UTF8X", " MLSTS", "211 UTF8"}, false, false},
      // A one-line reply holds no feature.
      {{"211 UTF8 MLST"}, false, false},
      {{}, false, false},
  };
  for (const auto& c : cases) {
    ServerFeatures features = ReadServerFeatures(c.reply);
    EXPECT_EQ(features.utf8, c.utf8) << c.reply.size();
    EXPECT_EQ(features.machineListing, c.machineListing) << c.reply.size();
  }
}

}  // namespace
