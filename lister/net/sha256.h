#pragma once
// SHA-256 (FIPS 180-4) of a byte string, for certificate fingerprints: one portable code
// for both TLS twins, so that a fingerprint is the same text everywhere.
//   Sha256("abc") -> ba7816bf 8f01cfea 414140de 5dae2223 b00361a3 96177a9c b410ff61 f20015ad

#include <array>
#include <cstdint>
#include <string_view>

std::array<std::uint8_t, 32> Sha256(std::string_view bytes);
