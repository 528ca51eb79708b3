// Small text helpers shared by the script language and the describe output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plughost {

// Xojo compares keywords and identifiers without regard to letter case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string Lower(std::string_view text);

// The closest of the candidates to a misspelt name, or empty when none is
// near enough to be a plausible typo.
std::string Suggest(std::string_view name, const std::vector<std::string>& candidates);
// " (did you mean X?)" or empty.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

// Shortest text that reads back as the same double.
std::string FormatDouble(double value);
std::string Hex(uint64_t value);                           // "0x1f"
std::string HexBytes(const uint8_t* bytes, size_t count);  // "00 F0 3F"

}  // namespace plughost
