#pragma once
// What a server's FEAT reply (RFC 2389) says it offers, of what the listing uses: UTF-8
// names (RFC 2640) and machine listings (MLST/MLSD, RFC 3659). The reply's feature lines
// each start with a space; a feature's name is its first word, without case:
//   211-Features:
//    MLST type*;size*;modify*;
//    UTF8
//   211 End
// gives utf8 and machineListing. Lines of any other form are not features.

#include <string>
#include <vector>

struct ServerFeatures {
  bool utf8 = false;
  bool machineListing = false;
};

// lines: the reply's lines as read, the first and the last included.
ServerFeatures ReadServerFeatures(const std::vector<std::string>& lines);
