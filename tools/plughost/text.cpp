/*
 * Text helpers without state of their own: near-miss name suggestions, number formatting and
 * parsing, and search, slicing and case changes on UTF-8 strings. Case folding touches ASCII
 * letters alone, so a folded string keeps its length and its other bytes. Callers of the slicing
 * and searching functions count in characters, while the search itself works on bytes; ByteOf
 * turns an index into an offset on the way in, and CharCount turns it back on the way out. Name
 * suggestions run through a bounded edit distance whose limit tightens as better candidates turn
 * up.
 */
#include "text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "utf8.h"

namespace plughost {

namespace {

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Optimal string alignment distance, letter case ignored: a swapped pair of
// letters is one edit, the commonest typo of all.
// The distance when it is at most limit, else limit + 1. Only the cells
// within limit of the diagonal can stay within limit, so each row fills
// that band alone, and the work stops once a whole band is past the limit.
// Three rows are all it needs: the one it fills and the two before it (for
// the swap); for the names people write they fit on the stack.
size_t Distance(std::string_view a, std::string_view b, size_t limit) {
  const size_t n = a.size(), m = b.size();
  const size_t over = limit + 1;
  // The length gap is the least number of edits. Leaving here also ensures that the last cell,
  // column m of row n, lies inside the band.
  if ((n > m ? n - m : m - n) > limit) return over;
  // With m below 64 a row has at most 64 cells, so three rows fit.
  size_t local[3 * 64];
  std::vector<size_t> heap;
  if (m >= 64) heap.resize(3 * (m + 1));
  size_t* older = m >= 64 ? heap.data() : local;
  size_t* prev = older + (m + 1);
  size_t* row = prev + (m + 1);
  for (size_t j = 0; j <= m; ++j) prev[j] = std::min(j, over);
  for (size_t i = 1; i <= n; ++i) {
    const size_t from = i > limit ? i - limit : 1;
    const size_t to = std::min(m, i + limit);
    row[0] = std::min(i, over);
    // This buffer still holds an older row, so the cell left of the band must be overwritten: the
    // first cell of this row reads it, and so does the swap two rows on.
    if (from > 1) row[from - 1] = over;
    size_t best = row[0];
    for (size_t j = from; j <= to; ++j) {
      const size_t cost = LowerChar(a[i - 1]) == LowerChar(b[j - 1]) ? 0 : 1;
      size_t d = std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + cost});
      // A swap goes back two rows and two columns for one edit: "Tset" against "Test" is 1, not 2.
      if (i > 1 && j > 1 && LowerChar(a[i - 1]) == LowerChar(b[j - 2]) &&
          LowerChar(a[i - 2]) == LowerChar(b[j - 1]))
        d = std::min(d, older[j - 2] + 1);
      row[j] = std::min(d, over);
      best = std::min(best, row[j]);
    }
    // The next row's band reaches one column further and reads this cell from above.
    if (to < m) row[to + 1] = over;
    // A later swap cannot jump over this row to a lower value: the cell it would start from has a
    // diagonal neighbour here that is at most one higher.
    if (best > limit) return over;
    // After both swaps prev is the row just filled, older the one before it, and row the oldest
    // buffer, free to be overwritten.
    std::swap(older, prev);
    std::swap(prev, row);
  }
  return prev[m];
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

std::string Lower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = LowerChar(c);
  return result;
}

// Returns the nearest candidate, the first one on a tie, or an empty string when none is within
// the limit.
std::string Suggest(std::string_view name, const std::vector<std::string>& candidates) {
  // Short names are near everything; allow fewer edits for them.
  const size_t limit = name.size() <= 3 ? 1 : 2;
  size_t best = limit + 1;
  std::string choice;
  for (const std::string& candidate : candidates) {
    // The distance is at least the difference in length: most names are
    // too long or too short to need the table.
    const size_t gap = candidate.size() > name.size() ? candidate.size() - name.size() : name.size() - candidate.size();
    // A candidate equal but for case is no suggestion. Skipping it also keeps best at 1 or more,
    // so best - 1 below cannot wrap around.
    if (gap >= best || EqualsNoCase(candidate, name)) continue;
    const size_t distance = Distance(name, candidate, best - 1);
    if (distance < best) {
      best = distance;
      choice = candidate;
    }
  }
  return choice;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  const std::string choice = Suggest(name, candidates);
  return choice.empty() ? std::string() : "; did you mean " + choice + "?";
}

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string Hex(uint64_t value) {
  char buffer[20];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  (void)ec;
  return "0x" + std::string(buffer, end);
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0xF];
  }
  return text;
}

}  // namespace plughost

namespace plughost {

std::string StrDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buffer[64];
  const double magnitude = std::fabs(value);
  // In this range %g could turn to an exponent, as in "5e-05". Seven fixed decimals give
  // "0.0000500", trimmed to "0.00005".
  if (magnitude != 0 && magnitude >= 0.00001 && magnitude < 0.01) {
    std::snprintf(buffer, sizeof buffer, "%.7f", value);
    std::string text(buffer);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
  }
  std::snprintf(buffer, sizeof buffer, "%.7g", value);
  return buffer;
}

namespace {

struct MaskSection {
  std::string_view text;
  bool negativeSection = false;
};

// Takes digits only, without a sign. A comma goes in where the digits left are a multiple of
// three: "1234567" gets one with 6 left and one with 3 left, "1,234,567".
std::string Group(const std::string& digits) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    if (i && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

// One pass over the chosen section counts placeholders, a second writes the text. The first
// placeholder on each side of the point emits all the digits of that side; the others only shape
// them. 1234.5 with "#,##0.00" needs two decimals and grouping, so "1,234" goes out at the first
// #, then the point, then "50". A minus sign appears only where the section has + or -.
std::string FormatMask(double value, std::string_view mask) {
  std::vector<std::string_view> sections;
  for (size_t start = 0;;) {
    const size_t semi = mask.find(';', start);
    sections.push_back(mask.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
    if (semi == std::string_view::npos) break;
    start = semi + 1;
  }
  std::string_view section = sections[0];
  bool ownSign = false;  // the section itself stands for the sign
  // Sections stand for positive, negative and zero values in that order. An absent or empty one
  // falls back to the first, and the choice goes by the value before rounding.
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    ownSign = true;
  } else if (value == 0 && sections.size() > 2 && !sections[2].empty()) {
    section = sections[2];
  }
  const bool negative = value < 0;
  double x = std::fabs(value);
  // Placeholders: before and after the point, required ones marked by 0.
  size_t intZeros = 0, fracDigits = 0, fracZeros = 0;
  bool point = false, group = false, percent = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    // An escaped character is a literal, so it must not count as a placeholder here; the second
    // pass copies it.
    if (c == '\\') {
      ++i;
      continue;
    }
    if (c == '.') point = true;
    if (c == ',' && !point) group = true;
    if (c == '%') percent = true;
    if (c == '#' || c == '0') {
      if (point) {
        ++fracDigits;
        // The position of the last 0 counts, so ".#0" requires both decimals.
        if (c == '0') fracZeros = fracDigits;
      } else if (c == '0') {
        ++intZeros;
      }
    }
  }
  // Scaled before rounding, so that the decimals apply to the percentage: 0.125 with "0%" becomes
  // 12.5 and prints "13%".
  if (percent) x *= 100;
  // Halves round away from zero, where printf would round them to even.
  if (fracDigits <= 15) {
    const double scale = std::pow(10.0, static_cast<double>(fracDigits));
    // If the scaled value overflowed, dividing it back would leave infinity, so x is then left for
    // printf to round.
    if (std::isfinite(x * scale)) x = std::round(x * scale) / scale;
  }
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(fracDigits), x);
  std::string number(buffer);
  std::string whole = number.substr(0, number.find('.'));
  // Zeros past the last required decimal are dropped below: 1.5 with "0.0##" prints as 1.500 and
  // keeps "5".
  std::string fraction = number.find('.') == std::string::npos ? "" : number.substr(number.find('.') + 1);
  while (fraction.size() > fracZeros && fraction.back() == '0') fraction.pop_back();
  // A lone zero shows only if the mask asks for it: 0.5 with "#.00" gives ".50", and with "0.00"
  // the padding puts the zero back.
  if (whole == "0") whole.clear();
  while (whole.size() < intZeros) whole.insert(whole.begin(), '0');
  // Grouping comes after padding, so that added zeros are grouped too: 7 with "0,000" gives
  // "0,007".
  if (group) whole = Group(whole);
  std::string out;
  bool wholeDone = false, fractionDone = false, pastPoint = false;
  for (size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (c == '\\') {
      if (i + 1 < section.size()) out += section[++i];
      continue;
    }
    if (c == '#' || c == '0' || (c == ',' && !pastPoint)) {
      if (!pastPoint && !wholeDone && c != ',') {
        out += whole;
        wholeDone = true;
      } else if (pastPoint && !fractionDone) {
        out += fraction;
        fractionDone = true;
      }
      continue;
    }
    if (c == '.' && !pastPoint) {
      // A section such as ".00" has no placeholder before the point, so the whole part is written
      // here or it would be lost.
      if (!wholeDone) out += whole;
      wholeDone = true;
      pastPoint = true;
      out += '.';
      continue;
    }
    if (c == '+') {
      out += negative && !ownSign ? '-' : '+';
      continue;
    }
    if (c == '-') {
      if (negative && !ownSign) out += '-';
      continue;
    }
    out += c;
  }
  return out;
}

// Reads the number at the start of the text and ignores what follows it; text without one gives 0.
double ValOf(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + 1 < text.size() && text[i] == '&') {
    const char kind = static_cast<char>(text[i + 1] | 0x20);
    const int base = kind == 'h' ? 16 : kind == 'o' ? 8 : kind == 'b' ? 2 : 0;
    if (base) {
      uint64_t value = 0;
      std::from_chars(text.data() + i + 2, text.data() + text.size(), value, base);
      // Read as 64 bits and then taken as signed, so sixteen F digits after &h give -1. Without
      // digits, or with too many for 64 bits, value stays 0.
      return static_cast<double>(static_cast<int64_t>(value));
    }
  }
  // The extent of the number is found by hand because strtod alone would also take "inf", "nan"
  // and "0x10".
  size_t end = i;
  if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
  const size_t digitsStart = end;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end < text.size() && text[end] == '.') {
    ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  }
  if (end == digitsStart || (end == digitsStart + 1 && text[digitsStart] == '.')) return 0;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    // An exponent counts only when a digit follows: "2em" is 2.
    size_t e = end + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      while (e < text.size() && text[e] >= '0' && text[e] <= '9') ++e;
      end = e;
    }
  }
  return std::strtod(std::string(text.substr(i, end - i)).c_str(), nullptr);
}

namespace {

bool Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The byte offset of character index, or the size when past the end.
size_t ByteOf(std::string_view text, int64_t index) {
  size_t at = 0;
  for (int64_t n = 0; n < index && at < text.size(); ++n) {
    ++at;
    while (at < text.size() && Continuation(static_cast<unsigned char>(text[at]))) ++at;
  }
  return at;
}

}  // namespace

size_t CharCount(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if (!Continuation(static_cast<unsigned char>(c))) ++n;
  return n;
}

// Negative start means 0 and negative count means up to the end; a start past the end gives an
// empty string.
std::string CharSlice(std::string_view text, int64_t start, int64_t count) {
  if (start < 0) start = 0;
  const size_t from = ByteOf(text, start);
  if (count < 0) return std::string(text.substr(from));
  const size_t to = from + ByteOf(text.substr(from), count);
  return std::string(text.substr(from, to - from));
}

// Works in byte offsets. An empty find matches at from itself, unless that is past the end.
size_t FindFoldedFrom(std::string_view text, std::string_view find, size_t from) {
  if (find.empty()) return from <= text.size() ? from : std::string_view::npos;
  // Without this the subtraction for last would wrap around. With it, at + i stays inside the
  // text.
  if (find.size() > text.size()) return std::string_view::npos;
  const char first = LowerChar(find.front()), other = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
  for (size_t at = from, last = text.size() - find.size(); at <= last && from <= last; ++at) {
    // Both spellings of the first letter, then the rest letter by letter.
    if (text[at] != first && text[at] != other) continue;
    size_t i = 1;
    while (i < find.size() && LowerChar(text[at + i]) == LowerChar(find[i])) ++i;
    if (i == find.size()) return at;
  }
  return std::string_view::npos;
}

int CompareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so that bytes of non-ASCII characters sort after ASCII even where char
    // is signed.
    const unsigned char x = static_cast<unsigned char>(LowerChar(a[i])), y = static_cast<unsigned char>(LowerChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Takes and returns character indexes, or -1: "A" in "éa" is found at byte 2, which is index 1.
int64_t FindNoCase(std::string_view text, std::string_view find, int64_t start) {
  if (start < 0) start = 0;
  const size_t from = ByteOf(text, start);
  const size_t at = FindFoldedFrom(text, find, from);
  if (at == std::string_view::npos) return -1;
  return static_cast<int64_t>(CharCount(text.substr(0, at)));
}

std::string ReplaceNoCase(std::string_view text, std::string_view find, std::string_view with, bool all) {
  // An empty find would match at the same place forever.
  if (find.empty()) return std::string(text);
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = FindFoldedFrom(text, find, from);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    out.append(with);
    // The search goes on after the match in the source, so inserted text is not searched again and
    // replacing "a" with "aa" ends.
    from = at + find.size();
    if (!all) break;
  }
  out.append(text.substr(from));
  return out;
}

std::string Upper(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

// A word starts after a space, tab, line feed or hyphen, so "well-known" becomes "Well-Known" and
// "DON'T" becomes "Don't".
std::string TitleCase(std::string_view text) {
  std::string result = Lower(text);
  bool start = true;
  for (char& c : result) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    start = c == ' ' || c == '\t' || c == '\n' || c == '-';
  }
  return result;
}

std::string EncodeUtf8(uint32_t code) {
  std::string out;
  xhost::AppendUtf8(out, static_cast<char32_t>(code));
  return out;
}

// The lead byte picks the length, and each following byte adds six bits: C3 A9 gives (3 << 6) | 29
// hex, or 233. Bytes missing at the end count as zero bits, and empty text gives 0.
uint32_t FirstCode(std::string_view text) {
  if (text.empty()) return 0;
  const auto b = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) & 0x3Fu : 0u; };
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c < 0x80) return c;
  if (c < 0xE0) return ((c & 0x1Fu) << 6) | b(1);
  if (c < 0xF0) return ((c & 0x0Fu) << 12) | (b(1) << 6) | b(2);
  return ((c & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
}

}  // namespace plughost
