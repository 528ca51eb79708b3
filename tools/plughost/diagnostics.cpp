#include "diagnostics.h"

#include <algorithm>
#include <cstdio>

#include "utf8.h"

namespace plughost {

namespace {

// A quoted literal longer than this many bytes is cut to this many.
constexpr size_t kLiteralShown = 32;
// Of a source line longer than a screen line, this many bytes around the
// column are shown, with at most kShownBefore of them before it and an
// ellipsis for the rest.
constexpr size_t kShownWidth = 96;
constexpr size_t kShownBefore = 40;
constexpr char kEllipsis[] = "...";

// One step of escaping: how many bytes of the source it took, and what it
// shows in their place.
struct Piece {
  size_t bytes;
  std::string shown;
};

Piece Escape(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  if (c == '\t') return {1, "\\t"};
  if (c == '\n') return {1, "\\n"};
  if (c == '\r') return {1, "\\r"};
  if (c < 0x20 || c == 0x7F) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "\\x%02X", c);
    return {1, hex};
  }
  if (c < 0x80) return {1, std::string(1, static_cast<char>(c))};
  if (const size_t n = xhost::Utf8SequenceLength(text, at)) return {n, std::string(text.substr(at, n))};
  char hex[8];
  std::snprintf(hex, sizeof hex, "\\x%02X", c);
  return {1, hex};
}

// Each "..." run longer than kLiteralShown bytes keeps its first bytes (whole
// characters) and ends in "...".
std::string ShortenLiterals(std::string_view message) {
  std::string out;
  size_t at = 0;
  while (at < message.size()) {
    const size_t open = message.find('"', at);
    if (open == std::string_view::npos) break;
    const size_t close = message.find('"', open + 1);
    if (close == std::string_view::npos) break;
    out.append(message.substr(at, open + 1 - at));
    std::string_view literal = message.substr(open + 1, close - open - 1);
    if (literal.size() > kLiteralShown) {
      size_t cut = kLiteralShown;
      while (cut > 0 && (static_cast<unsigned char>(literal[cut]) & 0xC0) == 0x80) --cut;
      out.append(literal.substr(0, cut));
      out.append("...");
    } else {
      out.append(literal);
    }
    out.push_back('"');
    at = close + 1;
  }
  out.append(message.substr(at));
  return out;
}

// The line'th line of the source (counting from 1), without its line end.
std::string_view SourceLine(std::string_view source, int line) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) {
    start = source.find('\n', start);
    if (start == std::string_view::npos) return {};
    ++start;
  }
  size_t end = source.find('\n', start);
  if (end == std::string_view::npos) end = source.size();
  if (end > start && source[end - 1] == '\r') --end;
  return source.substr(start, end - start);
}

}  // namespace

std::string EscapeUnprintable(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    Piece piece = Escape(text, at);
    out += piece.shown;
    at += piece.bytes;
  }
  return out;
}

std::string FormatDiagnostic(std::string_view file, std::string_view source, Pos pos,
                             std::string_view message) {
  // The message's first line heads the diagnostic; lines after it (the
  // candidates of a call, say) follow the caret, as compilers add notes.
  const size_t lineEnd = message.find('\n');
  const std::string_view head = message.substr(0, lineEnd);
  std::string notes;
  for (size_t at = lineEnd; at != std::string_view::npos;) {
    const size_t next = message.find('\n', at + 1);
    notes += EscapeUnprintable(ShortenLiterals(message.substr(at + 1, next - at - 1))) + "\n";
    at = next;
  }

  // Appended piece by piece: GCC 12 at -O2 takes ":" + std::to_string(...)
  // for an overlapping copy (a -Wrestrict false positive).
  std::string out(file);
  out += ':';
  out += std::to_string(pos.line);
  if (pos.column > 0) {
    out += ':';
    out += std::to_string(pos.column);
  }
  out += ": error: " + EscapeUnprintable(ShortenLiterals(head)) + "\n";
  const std::string_view line = pos.line > 0 ? SourceLine(source, pos.line) : std::string_view();
  if (line.empty()) return out + notes;

  // The shown line, and under it blanks as wide as what stands before the
  // column (tabs kept, so the caret lines up however tabs are shown). A long
  // line is cut to a window around the column, at character boundaries.
  const size_t column = pos.column > 0 ? static_cast<size_t>(pos.column - 1) : 0;
  const auto boundary = [&](size_t at) {
    while (at > 0 && at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    return std::min(at, line.size());
  };
  size_t from = 0, to = line.size();
  if (line.size() > kShownWidth) {
    from = boundary(std::min(column > kShownBefore ? column - kShownBefore : 0, line.size() - kShownWidth));
    to = boundary(from + kShownWidth);
  }
  std::string shown, under;
  if (from > 0) {
    shown = kEllipsis;
    under = std::string(sizeof kEllipsis - 1, ' ');
  }
  for (size_t at = from; at < to;) {
    const Piece piece = line[at] == '\t' ? Piece{1, "\t"} : Escape(line, at);
    if (at < column)
      under += piece.shown == "\t" ? "\t" : std::string(piece.bytes > 1 ? 1 : piece.shown.size(), ' ');
    shown += piece.shown;
    at += piece.bytes;
  }
  if (to < line.size()) shown += kEllipsis;
  out += shown + "\n";
  if (pos.column > 0) out += under + "^\n";
  return out + notes;
}

std::string WithoutNul(const std::string& message) {
  std::string out;
  for (char c : message) {
    if (c == '\0')
      out += "\\x00";
    else
      out += c;
  }
  return out;
}

}  // namespace plughost
