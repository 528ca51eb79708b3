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

// Shortest text that reads back as the same double (Double.ToString).
std::string FormatDouble(double value);
// Str and Print of a Double: 7 significant digits, trailing zeros dropped;
// 7 decimal places between 0.00001 and 0.01; exponent form below 0.00001
// and from 1e+07 on, as "1.234568e+07" and "-2.220446e-16".
std::string StrDouble(double value);
// Format(value, mask): # 0 . , % + - \c, literal text and the
// positive;negative;zero sections.
std::string FormatMask(double value, std::string_view mask);
// Val: the number at the start of the text (&h, &o, &b too), 0 if none.
double ValOf(std::string_view text);

// Text by characters (UTF-8 code points), as Xojo counts them.
size_t CharCount(std::string_view text);
std::string CharSlice(std::string_view text, int64_t start, int64_t count);  // 0-based; count < 0: to the end
int64_t FindNoCase(std::string_view text, std::string_view find, int64_t start);  // character index, -1 if none
// The byte where find starts in text at or after the byte from, letter case
// ignored as it compares; npos if nowhere.
size_t FindFoldedFrom(std::string_view text, std::string_view find, size_t from);
// Negative, zero or positive, as the texts order with letter case ignored.
int CompareFolded(std::string_view a, std::string_view b);
std::string ReplaceNoCase(std::string_view text, std::string_view find, std::string_view with, bool all);
std::string Upper(std::string_view text);
std::string TitleCase(std::string_view text);
std::string EncodeUtf8(uint32_t code);
uint32_t FirstCode(std::string_view text);  // 0 for the empty text
std::string Hex(uint64_t value);                           // "0x1f"
std::string HexBytes(const uint8_t* bytes, size_t count);  // "00 F0 3F"

}  // namespace plughost
