// The parts of plughost that need no plug-in: number text, "did you mean",
// JSON quoting, and where the parser puts its errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>

#include "diagnostics.h"
#include "exit_codes.h"
#include "json.h"
#include "lexer.h"
#include "options.h"
#include "parser.h"
#include "script_string.h"
#include "text.h"
#include "text_encodings.h"

namespace plughost {
namespace {

// The text is the shortest that reads back as the same double: 0.1 stays "0.1", while a third
// needs sixteen digits. Negative zero keeps its sign, since it is a different value, but NaN loses
// it.
TEST(PlughostText, DoublesReadBackTheSame) {
  struct Case {
    const char* label;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {"integral", 3.0, "3"},
      {"tenth", 0.1, "0.1"},
      {"third", 1.0 / 3.0, "0.3333333333333333"},
      {"negative zero", -0.0, "-0"},
      {"large", 1e300, "1e+300"},
      {"small", 5e-324, "5e-324"},
      {"infinite", std::numeric_limits<double>::infinity(), "INF"},
      {"negative infinite", -std::numeric_limits<double>::infinity(), "-INF"},
      {"NaN of either sign", -std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FormatDouble(c.value), c.text);
  }
}

// Str's form: 7 significant digits, 7 decimal places between 0.00001 and
// 0.01, exponent form below and from 1e+07 on.
TEST(PlughostText, StrShowsSevenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // The rows stand on both sides of each limit. 0.1 + 0.2 is slightly more than 0.3 and seven
  // digits hide the difference. 0.000123456789 is cut at seven decimal places, giving 0.0001235
  // and not seven significant digits. 0.00001 is still written out, while 0.000001 takes the
  // exponent form.
  const Case cases[] = {
      {0.1 + 0.2, "0.3"},         {1.0 / 3.0, "0.3333333"},   {2.0 / 3.0, "0.6666667"},
      {100000.0, "100000"},       {1000000.0, "1000000"},     {12345678.9, "1.234568e+07"},
      {1e20, "1e+20"},            {-123.44, "-123.44"},       {123.0045, "123.0045"},
      {3.14159265, "3.141593"},   {0.0001, "0.0001"},         {0.000123456789, "0.0001235"},
      {0.00001, "0.00001"},       {0.000001, "1e-06"},        {-2.220446049250313e-16, "-2.220446e-16"},
      {0.0, "0"},                 {1e-300, "1e-300"},         {5.0, "5"},
      {std::numeric_limits<double>::infinity(), "INF"},       {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StrDouble(c.value), c.text);
  }
}

TEST(PlughostText, FormatAppliesTheCommonMasks) {
  struct Case {
    double value;
    const char* mask;
    const char* text;
  };
  // A # shows a digit only if there is one, and a 0 always fills its place: 7 with "000" gives
  // "007", while 0 with "#" gives nothing. The percent sign multiplies by 100. A minus is shown
  // only if the mask asks for a sign, so -5 with "#" is "5". Semicolons part the masks for
  // positive, negative and zero values, and a backslash makes the next character literal.
  const Case cases[] = {
      {1234.5, "#,##0.00", "1,234.50"}, {0.256, "0.0%", "25.6%"},     {5, "#.##", "5."},
      {3.14159, "0.000", "3.142"},      {7, "000", "007"},            {0, "#", ""},
      {0, "0", "0"},                    {-5, "#", "5"},               {-5, "-#", "-5"},
      {5, "+#", "+5"},                  {-5, "+#", "-5"},             {-12.5, "#.0;(#.0)", "(12.5)"},
      {0, "#;-#;zero", "zero"},         {1234567, "#,###", "1,234,567"}, {42, "\\$#", "$42"},
      {2.5, "#", "3"},                  {0.5, "#.00", ".50"},         {1e6, "#,##0", "1,000,000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(FormatMask(c.value, c.mask), c.text);
  }
}

TEST(PlughostText, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, so the comma ends
  // "10,000.95" at 10. An exponent counts only with digits after it: "1e" is 1, while "-1.5e2x" is
  // -150. Text with no number at its start gives 0.
  const Case cases[] = {
      {"10,000.95", 10}, {"1AA2", 1},   {"3,14", 3},      {"", 0},        {"abc", 0},   {"&hFF", 255},
      {"&b101", 5},      {"&o17", 8 + 7}, {"  -1.5e2x", -150}, {"+.5", 0.5}, {"1e", 1},    {".", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ValOf(c.text), c.value);
  }
}

// The text has 8 characters in 11 bytes, so a function that mixed up the two would give other
// numbers here.
TEST(PlughostText, CountsCharactersNotBytes) {
  const std::string text = "h\xc3\xa9llo \xe2\x82\xac!";  // "héllo €!"
  EXPECT_EQ(CharCount(text), 8u);
  EXPECT_EQ(CharSlice(text, 1, 3), "\xc3\xa9ll");
  // A count of -1 takes everything to the end, and a start past the end gives an empty text
  // instead of an error.
  EXPECT_EQ(CharSlice(text, 6, -1), "\xe2\x82\xac!");
  EXPECT_EQ(CharSlice(text, 20, 2), "");
  // The result is a character position: "LL" is at character 2 although its first byte is byte 3.
  // The last argument is where the search starts; both l's come before character 4, hence -1.
  EXPECT_EQ(FindNoCase(text, "LL", 0), 2);
  EXPECT_EQ(FindNoCase(text, "!", 0), 7);
  EXPECT_EQ(FindNoCase(text, "l", 4), -1);
  // The last argument chooses between replacing every match and only the first.
  EXPECT_EQ(ReplaceNoCase("a-B-b", "b", "x", true), "a-x-x");
  EXPECT_EQ(ReplaceNoCase("a-B-b", "b", "x", false), "a-x-b");
  EXPECT_EQ(EncodeUtf8(0x20AC), "\xe2\x82\xac");
  EXPECT_EQ(FirstCode("\xe2\x82\xac"), 0x20ACu);
}

// A String's positions looked up in any order, after appends, give what a
// count from the start gives.
TEST(PlughostString, PositionsMatchACountFromTheStart) {
  // Short texts (up to seven bytes) are held without a block of their own.
  for (const std::string& text : {std::string("plain ascii"), std::string("h\xc3\xa9llo \xe2\x82\xac! \xf0\x9f\x98\x80x"),
                                  std::string("h\xc3\xa9!"), std::string("seven b"), std::string("eight by"), std::string("x")}) {
    SCOPED_TRACE(text);
    const Str s(text);
    const int64_t n = static_cast<int64_t>(CharCount(text));
    EXPECT_EQ(s.Length(), n);
    // The positions jump from the end to the start and back, so an answer that leaned on the
    // previous lookup would show up. n + 5 and -1 lie outside the text, and in the one-character
    // text so do 2 and 3.
    for (int64_t i : {n, int64_t{0}, n - 1, int64_t{2}, int64_t{1}, n / 2, n + 5, int64_t{-1}, int64_t{3}}) {
      SCOPED_TRACE(i);
      EXPECT_EQ(s.Slice(i, 2).str(), CharSlice(text, i, 2));
      EXPECT_EQ(s.Slice(i, -1).str(), CharSlice(text, i, -1));
      const size_t byte = s.ByteOf(i);
      // Turning a position into a byte offset and back gives the same position, with those outside
      // the text clamped: -1 comes back as 0 and n + 5 as n.
      EXPECT_EQ(s.CharOf(byte), std::clamp<int64_t>(i, 0, n));
    }
  }
}

// In every encoding a text's positions are its characters: a UTF-16
// surrogate pair is one, as a UTF-8 sequence is; looked up in any order and
// after an append, they give what a count from the start gives.
TEST(PlughostString, PositionsCountTheEncodingsCharacters) {
  using Encoding = Str::Encoding;
  for (const Encoding e : {Encoding::UTF16, Encoding::UTF16BE, Encoding::UTF32LE, Encoding::UTF32BE, Encoding::MacRoman}) {
    for (std::string text : {std::string("h\xc3\xa9llo \xe2\x82\xac! \xf0\x9f\x98\x80x\xf0\x9f\x98\x80"), std::string("ab")}) {
      SCOPED_TRACE(EncodingInfo(e)->internetName + (" " + text));
      // MacRoman has no emoji, so its case uses a text whose characters it can all hold. The text
      // stays in UTF-8 here, as the reference the converted string is checked against.
      if (e == Encoding::MacRoman) text = "h\xc3\xa9llo \xe2\x82\xac!";
      Str s = ConvertedTo(Str(text), e);
      // The second round repeats every lookup on the string the first round made longer.
      for (int round = 0; round < 2; ++round) {
        const int64_t n = static_cast<int64_t>(CharCount(text));
        EXPECT_EQ(s.Length(), n);
        for (int64_t i : {n, int64_t{0}, n - 1, int64_t{2}, int64_t{1}, n / 2, n + 5, int64_t{-1}, int64_t{3}}) {
          SCOPED_TRACE(i);
          // Slices are converted back to UTF-8 for the comparison, since their bytes are in the
          // encoding under test; the next check sees that the slice is still labelled with it.
          EXPECT_EQ(Utf8Of(s.Slice(i, 2)), CharSlice(text, i, 2));
          EXPECT_EQ(s.Slice(i, 2).encoding(), e);
          EXPECT_EQ(s.CharOf(s.ByteOf(i)), std::clamp<int64_t>(i, 0, n));
        }
        // Grown in place, by the same encoding's text.
        const std::string more = e == Encoding::MacRoman ? "\xc3\xa9" : "\xf0\x9f\x98\x80";
        // Append adds bytes as they are, so the piece has to be converted first. The view points
        // into a temporary string, which lives until the end of this statement and so outlasts the
        // call.
        s.Append(ConvertedTo(Str(more), e).view());
        text += more;
      }
    }
  }
}

// A text keeps its encoding, short or not, empty too, as it grows past the
// short size; the text it was made from keeps its own.
TEST(PlughostString, EncodingStaysWithTheText) {
  using Encoding = Str::Encoding;
  // The texts are empty, short, exactly seven bytes, which is the short size, and longer than
  // that.
  for (const char* text : {"", "abc", "seven b", "a text longer than seven bytes"}) {
    const Str utf8(text);
    // WithEncoding changes the label and leaves the bytes alone, as the equal views below show;
    // ConvertedTo is the call that rewrites them.
    const Str none = utf8.WithEncoding(Encoding::None);
    EXPECT_EQ(utf8.encoding(), Encoding::UTF8) << text;
    EXPECT_EQ(none.encoding(), Encoding::None) << text;
    EXPECT_EQ(none.view(), utf8.view()) << text;
    Str grown = none.WithEncoding(Encoding::ASCII);
    // Three appends add nine bytes, so even the empty text ends up past the short size.
    for (int i = 0; i < 3; ++i) grown.Append("xyz");
    EXPECT_EQ(grown.encoding(), Encoding::ASCII) << text;
    EXPECT_EQ(grown.str(), std::string(text) + "xyzxyzxyz");
    EXPECT_EQ(none.encoding(), Encoding::None) << text;
  }
}

// Appending grows the one holder's text; a String that shares it keeps its own.
TEST(PlughostString, AppendLeavesSharersAlone) {
  Str a("ab\xc3\xa9");
  // The length is asked for before the copy is made, so a count remembered with the shared text
  // would make b.Length() wrong after the append.
  EXPECT_EQ(a.Length(), 3);
  Str b = a;
  b.Append("\xe2\x82\xac");
  EXPECT_EQ(a.str(), "ab\xc3\xa9");
  EXPECT_EQ(b.str(), "ab\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(b.Length(), 4);
  EXPECT_EQ(b.Slice(3, 1).str(), "\xe2\x82\xac");
  // The argument points into b's own buffer, so when b needs more room the old bytes have to stay
  // readable until they are copied. A hundred rounds force the buffer to grow along the way,
  // adding 200 one-byte characters to 7 bytes and 4 characters.
  for (int i = 0; i < 100; ++i) b.Append(b.view().substr(0, 2));  // its own bytes
  EXPECT_EQ(b.size(), 7u + 200u);
  EXPECT_EQ(b.Length(), 4 + 200);
  EXPECT_EQ(b.Slice(4 + 199, 1).str(), "b");
  Str empty;
  // Appending nothing to an empty String must leave it empty and still fit for later appends.
  empty.Append("");
  EXPECT_TRUE(empty.empty());
  empty.Append("ab");
  EXPECT_EQ(empty.str(), "ab");
  // A short text grows past the short size, and into itself.
  Str grown("ab");
  const Str kept = grown;
  // The pieces bring the text to 4, 6, 7 and then 9 bytes, so only the last one passes the short
  // size.
  for (const char* piece : {"cd", "\xc3\xa9", "f", "gh"}) grown.Append(piece);
  // The literal is split because f is a hexadecimal digit and would otherwise be read as part of
  // the \xa9 escape.
  EXPECT_EQ(grown.str(), "abcd\xc3\xa9" "fgh");
  EXPECT_EQ(grown.Length(), 8);
  EXPECT_EQ(kept.str(), "ab");
  Str doubled("abc");
  // The first doubling gives six bytes and stays short; the second gives twelve, so the text moves
  // to a block while its own short bytes are the source.
  doubled.Append(doubled.view());
  EXPECT_EQ(doubled.str(), "abcabc");
  doubled.Append(doubled.view());
  EXPECT_EQ(doubled.str(), "abcabcabcabc");
}

TEST(PlughostText, FindsAndComparesWithoutLetterCase) {
  // The third argument is where the search begins and the result counts from the start of the
  // text: from 2 on, the first match is the BC at 4. A start past the end finds nothing. An empty
  // text to look for is found at the very end, position 2 of "xx", but not beyond it.
  EXPECT_EQ(FindFoldedFrom("abcABCabc", "BC", 0), 1u);
  EXPECT_EQ(FindFoldedFrom("abcABCabc", "BC", 2), 4u);
  EXPECT_EQ(FindFoldedFrom("abcABCabc", "cab", 7), std::string_view::npos);
  EXPECT_EQ(FindFoldedFrom("ab", "abc", 0), std::string_view::npos);
  EXPECT_EQ(FindFoldedFrom("xx", "x", 5), std::string_view::npos);
  EXPECT_EQ(FindFoldedFrom("xx", "", 2), 2u);
  EXPECT_EQ(FindFoldedFrom("xx", "", 3), std::string_view::npos);
  // By raw bytes "Banana" would come first, as capitals precede small letters. When one text
  // begins with the other, the longer one is greater.
  EXPECT_LT(CompareFolded("apple", "Banana"), 0);
  EXPECT_EQ(CompareFolded("APPLE", "apple"), 0);
  EXPECT_GT(CompareFolded("apples", "apple"), 0);
}

TEST(PlughostText, SuggestsOnlyNearMisses) {
  const std::vector<std::string> names = {"Print", "Union", "Intersection", "Inset", "X"};
  struct Case {
    const char* label;
    const char* typed;
    const char* suggestion;
  };
  // How many edits are allowed depends on the length of the name. "Ix" is one edit from "X" and
  // gets it, while "Abc" is three away and gets nothing. A name that differs only in letter case
  // counts as the same name, so there is nothing to suggest.
  const Case cases[] = {
      {"swapped letters", "Pirnt", "Print"},
      {"one letter off, other case", "unoin", "Union"},
      {"two edits in a long name", "Intersecton", "Intersection"},
      {"too far", "Divide", ""},
      {"the name itself is no suggestion", "print", ""},
      {"short names allow one edit", "Ix", "X"},
      {"short names allow no more", "Abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Suggest(c.typed, names), c.suggestion);
  }
  // The nearer name wins wherever it stands, and names longer than any
  // person writes are measured too.
  EXPECT_EQ(Suggest("Insert", {"Insets", "Inset"}), "Inset");
  // "Inset" is one edit from "Insert" and "Insets" is two, so the answer must not depend on which
  // comes first in the list.
  EXPECT_EQ(Suggest("Insert", {"Inset", "Insets"}), "Inset");
  const std::string longName(80, 'a');
  // Against 81 typed characters, the name ending in "c" is one edit away and the one ending in
  // "cd" two.
  EXPECT_EQ(Suggest(longName + "b", {longName + "cd", longName + "c"}), longName + "c");
}

// Every reserved word in any letter case, and words next to them that are
// plain names: a keyword is found by a hash, so a near miss must not pass.
TEST(PlughostLexer, KnowsEveryKeywordAndNothingElse) {
  const auto lowered = [](std::string text) {
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  // The reserved words are collected first, so that a near miss which happens to be another
  // keyword can be passed over below. The loops run from And to Xor and so rely on these being the
  // first and last enumerators, with no gaps between.
  std::set<std::string> reserved;
  for (int k = static_cast<int>(Keyword::And); k <= static_cast<int>(Keyword::Xor); ++k)
    reserved.insert(lowered(KeywordText(static_cast<Keyword>(k))));
  for (int k = static_cast<int>(Keyword::And); k <= static_cast<int>(Keyword::Xor); ++k) {
    const Keyword keyword = static_cast<Keyword>(k);
    const std::string text = KeywordText(keyword);
    ASSERT_FALSE(text.empty()) << k;
    if (keyword == Keyword::Rem) continue;  // a comment, not a token
    std::string upper = text, lower = text;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& word : {text, upper, lower}) {
      const std::vector<Token> tokens = Tokenize(word);
      // A single word gives two tokens, the word itself and the one that closes the input; more
      // would mean the word had been split.
      ASSERT_EQ(tokens.size(), 2u) << word;
      EXPECT_EQ(tokens[0].keyword, keyword) << word;
    }
    // Each near miss is one small change: a letter added, the first letter dropped, the last one
    // turned into q, an underscore in front or a digit behind.
    for (const std::string& near : {text + "s", text.substr(1), text.substr(0, text.size() - 1) + "q", "_" + text,
                                    text + "1"}) {
      if (near.empty() || reserved.count(lowered(near))) continue;  // Xor less its X is Or
      const std::vector<Token> tokens = Tokenize(near);
      ASSERT_EQ(tokens.size(), 2u) << near;
      EXPECT_EQ(tokens[0].kind, TokenKind::Identifier) << near;
      EXPECT_EQ(tokens[0].keyword, Keyword::None) << near;
    }
  }
}

// The fuzzer learns the language's words from its dictionary rather than from
// the lexer's comparisons: a reserved word added to the lexer belongs there.
TEST(PlughostLexer, FuzzDictionaryHoldsEveryKeyword) {
  std::ifstream in(PLUGHOST_FUZZ_DICTIONARY);
  ASSERT_TRUE(in) << PLUGHOST_FUZZ_DICTIONARY;
  std::set<std::string> entries;
  // Only lines that consist entirely of a quoted word count as entries, so comments and blank
  // lines fall away. The quotes are cut off.
  for (std::string line; std::getline(in, line);)
    if (line.size() >= 2 && line.front() == '"' && line.back() == '"') entries.insert(line.substr(1, line.size() - 2));
  for (int k = static_cast<int>(Keyword::And); k <= static_cast<int>(Keyword::Xor); ++k) {
    const std::string text = KeywordText(static_cast<Keyword>(k));
    // The spelling must match KeywordText exactly, letter case included. The check goes on after a
    // miss, so one run lists every word that is absent.
    EXPECT_TRUE(entries.count(text)) << text << " is not in " << PLUGHOST_FUZZ_DICTIONARY;
  }
}

TEST(PlughostJson, QuotesWhatJsonCannotHoldRaw) {
  EXPECT_EQ(JsonQuote("plain"), "\"plain\"");
  EXPECT_EQ(JsonQuote("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
  EXPECT_EQ(JsonQuote("tab\tline\n\x01"), "\"tab\\tline\\n\\u0001\"");
  EXPECT_EQ(JsonQuote("caf\xc3\xa9"), "\"caf\xc3\xa9\"");
}

// Whatever bytes a plug-in registers, the document reads back under a strict
// parser: each byte that is not UTF-8 is U+FFFD, and the bytes stay beside.
TEST(PlughostJson, TextThatIsNotUtf8IsReplacedAndKeptInHex) {
  const struct {
    const char* label;
    std::string_view text;
    const char* quoted;
  } cases[] = {
      {"a stray byte", "a\xff", "\"a\xef\xbf\xbd\""},
      {"a sequence cut short", "\xc3", "\"\xef\xbf\xbd\""},
      {"an overlong slash", "\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
      {"a surrogate", "\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
      {"the largest code point kept", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(JsonQuote(c.text), c.quoted);
  }
  JsonWriter json;
  // A value under a key gets a second entry, named after the key with Hex added, that holds the
  // original bytes: 6f 6b ff for "ok" and the stray byte. An array element has no key to build
  // such a name from, so it is only replaced.
  json.beginObject().key("name").value("ok\xff").key("log").beginArray().value("\xfe").endArray().endObject();
  EXPECT_EQ(json.text(),
            "{\n  \"name\": \"ok\xef\xbf\xbd\",\n  \"nameHex\": \"6f6bff\",\n  \"log\": [\n    \"\xef\xbf\xbd\"\n  ]\n}\n");
}

TEST(PlughostJson, NestsAndSeparates) {
  JsonWriter json;
  // The writer places commas and line breaks from its own record of what is open, so a chain can
  // stop and be taken up in a later statement. An empty array stays on one line.
  json.beginObject().key("a").value(int64_t{1}).key("b").beginArray().endArray();
  json.key("c").beginArray().value(true).null().endArray().endObject();
  EXPECT_EQ(json.text(), "{\n  \"a\": 1,\n  \"b\": [],\n  \"c\": [\n    true,\n    null\n  ]\n}\n");
}

TEST(PlughostOptions, ReadsTheCommandLineAsToolsDo) {
  struct Case {
    const char* label;
    std::vector<std::string> args;
    Command command, helpFor;
    const char* plugin;
    const char* script;
  };
  // helpFor names a command only when help about that command was asked for; otherwise it is Help.
  // A lone argument to run is the script, and with two the first is the plug-in. After "--" every
  // word is positional, even "-e" and "--ledger". Asking for help wins over a missing script.
  const Case cases[] = {
      {"--help", {"--help"}, Command::Help, Command::Help, "", ""},
      {"help run", {"help", "run"}, Command::Help, Command::Run, "", ""},
      {"run --help", {"run", "--ledger", "--help"}, Command::Help, Command::Run, "", ""},
      {"describe --help", {"describe", "--help"}, Command::Help, Command::Describe, "", ""},
      {"-- ends the options", {"run", "--", "-e", "--ledger"}, Command::Run, Command::Help, "-e", "--ledger"},
      {"-- before a plug-in", {"describe", "--", "--json"}, Command::Describe, Command::Help, "--json", ""},
      {"- is standard input", {"run", "lib.so", "-"}, Command::Run, Command::Help, "lib.so", "-"},
      {"host options before the command", {"--timeout", "5", "--ledger", "run", "x.xs"}, Command::Run,
       Command::Help, "", "x.xs"},
      {"--help before the command", {"--help", "run"}, Command::Help, Command::Run, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Options options = ParseOptions(c.args);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.helpFor, c.helpFor);
    EXPECT_EQ(options.plugin, c.plugin);
    EXPECT_EQ(options.script, c.script);
    // These two stay false in every row, also where "--json" or "-e" comes after "--" and is
    // therefore just a name.
    EXPECT_FALSE(options.json);
    EXPECT_FALSE(options.code);
  }
}

TEST(PlughostOptions, RefusesWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  // An option given before the command is checked once the command is known, which is why "--json
  // run" gets the same message as "run --json". A suggestion is added only when some known word is
  // close enough.
  const Case cases[] = {
      {{}, "no command given"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"help", "frobnicate"}, "unknown command frobnicate"},
      {{"run", "--json", "x.xs"}, "unknown option --json for run"},
      {{"describe", "-e", "Print(1)"}, "unknown option -e for describe"},
      {{"run", "--ledger=yes", "x.xs"}, "--ledger takes no value"},
      {{"run", "--missing"}, "--missing needs a value"},
      {{"run"}, "run needs a script, - for standard input, or -e CODE"},
      {{"describe", "a.so", "b.so"}, "describe takes at most one plug-in"},
      {{"desribe"}, "unknown command desribe; did you mean describe?"},
      {{"help", "tset"}, "unknown command tset; did you mean test?"},
      {{"describe", "--jsn"}, "unknown option --jsn for describe; did you mean --json?"},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--ledger"}, "no command given"},
      {{"--json", "run", "x.xs"}, "unknown option --json for run"},
      {{"run", "--timout", "3", "x.xs"}, "unknown option --timout for run; did you mean --timeout?"},
      {{"run", "ok.xs", "other.xs"}, "ok.xs is a script, where run expects a plug-in library"},
      {{"describe", "ok.xs"}, "ok.xs is a script, where describe expects a plug-in library"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      ParseOptions(c.args);
      // This line is reached only if ParseOptions returns without throwing. An exception of
      // another type is not caught here and fails the test as well.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(PlughostOptions, HelpPrintsEveryExitCode) {
  // The expected lines are built from kExitMeanings, so a code added to that table must turn up in
  // all three help texts.
  for (const std::string& text : {UsageText(), CommandHelp(Command::Run), CommandHelp(Command::Describe)}) {
    for (const ExitMeaning& exit : kExitMeanings)
      EXPECT_NE(text.find("  " + std::to_string(exit.code) + "  " + exit.meaning + "\n"), std::string::npos)
          << exit.meaning;
  }
}

TEST(PlughostDiagnostics, WritesTheCompilerShape) {
  struct Case {
    const char* label;
    const char* source;
    Pos pos;
    const char* message;
    const char* expected;
  };
  // A position's column counts bytes from 1, while the caret is placed by what is shown. In the
  // row with é, x is byte 6 but the fifth character, so four blanks come before the caret. In the
  // row with control bytes, each escape takes four places, so the caret for column 4 comes after
  // nine. Long lines are cut to a window of 96 characters: for column 201 it begins 40 characters
  // earlier, and the leading dots shift the caret by 3 more.
  const Case cases[] = {
      {"caret under the column", "Var a = 1\nPrint(a +)\n", {2, 10}, "expected a value, found ')'",
       "f.xs:2:10: error: expected a value, found ')'\nPrint(a +)\n         ^\n"},
      {"tabs kept before the caret", "\t\tPrint(x)\n", {1, 9}, "unknown name x",
       "f.xs:1:9: error: unknown name x\n\t\tPrint(x)\n\t\t      ^\n"},
      {"a column past the end of the line", "Print(1\r\n", {1, 8}, "expected ')', found end of line",
       "f.xs:1:8: error: expected ')', found end of line\nPrint(1\n       ^\n"},
      {"no column: no caret", "Print(1 \\ 0)\n", {1, 0}, "division by zero",
       "f.xs:1: error: division by zero\nPrint(1 \\ 0)\n"},
      {"a line that is not there", "", {3, 1}, "gone", "f.xs:3:1: error: gone\n"},
      {"control bytes escaped, caret still under", "\x01\x7f x\n", {1, 4}, "unexpected '\x1b'",
       "f.xs:1:4: error: unexpected '\\x1B'\n\\x01\\x7F x\n         ^\n"},
      {"UTF-8 kept, one column per character shown", "\"\xc3\xa9\" x\n", {1, 6}, "bad",
       "f.xs:1:6: error: bad\n\"\xc3\xa9\" x\n    ^\n"},
      {"bytes that are not UTF-8 escaped", "x\n", {1, 1}, "the string \"\xff\xc3\"",
       "f.xs:1:1: error: the string \"\\xFF\\xC3\"\nx\n^\n"},
      {"long literal shortened", "x\n", {1, 1}, "found the string \"0123456789012345678901234567890123456789\" here",
       "f.xs:1:1: error: found the string \"01234567890123456789012345678901...\" here\nx\n^\n"},
      {"further lines after the caret", "x\n", {1, 1}, "ambiguous between:\n    A\n    B",
       "f.xs:1:1: error: ambiguous between:\nx\n^\n    A\n    B\n"},
      {"a long line shown around the column", nullptr, {1, 201}, "here",
       "f.xs:1:201: error: here\n...0123456789012345678901234567890123456789"
       "01234567890123456789012345678901234567890123456789012345...\n"
       "                                           ^\n"},
      {"a long line cut after the column only", nullptr, {1, 1}, "here",
       "f.xs:1:1: error: here\n01234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345...\n^\n"},
      {"the end of a long line shown whole", nullptr, {1, 300}, "here",
       "f.xs:1:300: error: here\n...456789012345678901234567890123456789012345678901"
       "234567890123456789012345678901234567890123456789\n"
       "                                                                                                  "
       "^\n"},
  };
  // The rows without a source use this line of 300 digits, whose repeating pattern shows exactly
  // where the window was cut.
  std::string longLine;
  for (int i = 0; i < 30; ++i) longLine += "0123456789";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FormatDiagnostic("f.xs", c.source ? c.source : longLine + "\n", c.pos, c.message), c.expected);
  }
}

TEST(PlughostParser, PointsAtTheOffendingToken) {
  struct Case {
    const char* label;
    const char* source;
    int line, column;
    const char* message;
  };
  // A block that is never closed is reported where it opens, but a wrong closing word is reported
  // where that word stands, with the opening line in the message. A string without its closing
  // quote is reported at its opening quote. 9223372036854775808 is one more than the largest
  // signed 64-bit integer.
  const Case cases[] = {
      {"missing closing parenthesis", "Print(1, 2\n", 1, 11, "expected ')', found end of line"},
      {"unterminated string", "Var s As String = \"abc\n", 1, 19, "the string has no closing quote"},
      {"If without End If", "If True Then\nPrint(1)\n", 1, 1, "this If has no End If"},
      {"Next closing an If", "If True Then\nNext\n", 2, 1,
       "expected End If to close the If at line 1, found the keyword Next"},
      {"stray character", "Var x As Integer = 1 ? 2\n", 1, 22, "unexpected character '?'"},
      {"pair outside New Dictionary", "Print(Max(1 : 2))\n", 1, 13, "a key : value pair goes only into New Dictionary( )"},
      {"New Dictionary value without key", "Var d As New Dictionary(\"a\" : 1, 2)\n", 1, 35, "expected ':', found ')'"},
      {"Next of another variable", "For i As Integer = 1 To 2\nNext j\n", 2, 6,
       "Next j does not match For i"},
      {"number too large", "Print(9223372036854775808)\n", 1, 7,
       "the number 9223372036854775808 is too large for an Integer"},
      {"Double literal beyond the range", "Print(1.5 + 2e308)\n", 1, 13, "the number 2e308 is too large for a Double"},
      {"a method inside a block", "If True Then\nSub S()\nEnd Sub\nEnd If\n", 2, 1,
       "a Sub or Function is declared at the top level of the script only"},
      {"Function without End", "Function F() As Integer\nReturn 1\n", 1, 10, "this Function has no End Function"},
      {"Do without Loop", "Do\nPrint(1)\n", 1, 1, "this Do has no Loop"},
      {"Select without End Select", "Select Case 1\nCase 1\nEnd If\n", 3, 1,
       "expected End Select to close the Select at line 1, found the keyword End"},
      {"two-dimensional array", "Var a(1, 2) As Integer\n", 1, 8,
       "arrays of more than one dimension are not supported"},
      {"IsA chained 20,000 deep", nullptr, 1, 0, "nested too deeply"},
  };
  // This source is for the row without one. Nesting this deep must end in an ordinary ScriptError
  // instead of using up the stack.
  std::string chain = "Var b As Boolean = o";
  for (int i = 0; i < 20000; ++i) chain += " IsA Object";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      Parse(c.source ? c.source : chain.c_str());
      ADD_FAILURE() << "no error";
    } catch (const ScriptError& error) {
      EXPECT_EQ(error.pos.line, c.line);
      // A column of 0 in the table means the column is not checked, as for the deep chain, where
      // only the line and the message matter.
      if (c.column) {
        EXPECT_EQ(error.pos.column, c.column);
      }
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(PlughostParser, ANulByteDoesNotCutTheMessage) {
  try {
    // The length is passed because the constructor would otherwise stop at the NUL. The 13 must be
    // kept in step with the literal, whose NUL is the tenth byte, hence column 10.
    Parse(std::string("Print(1) \0 x\n", 13));
    ADD_FAILURE() << "no error";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.pos.column, 10);
    EXPECT_STREQ(error.what(), "unexpected character '\\x00'");
  }
}

TEST(PlughostParser, AcceptsXojoSpellings) {
  // Together the sources cover keywords in any letter case, Print without parentheses, all three
  // comment forms, a line carried on with an underscore, and a bare End closing a Sub. They are
  // only parsed and not compiled, so undeclared names such as Foo do no harm.
  const char* sources[] = {
      "dim X as integer = &hFF\nIF x > 1 THEN print x ELSE print 0\n",
      "Var total As Double\nFor i As Integer = 10 DownTo 1 Step 2 ' count down\n  total = total + i\nNext "
      "i\n",
      "Var s As String = \"say \"\"hi\"\"\" // a comment\nRem another\nPrint s, _\n  Str(1)\n",
      "Try\nCatch\nCatch e\nCatch e As NilObjectException\nFinally\nEnd Try\n",
      "While False\nWend\nIf Not True And False Or 1 + 2 * 3 ^ 2 >= -4 Mod 3 Then\nElseIf 1 <> 2\nElse\nEnd "
      "If\n",
      "Select Case x\nCase 1, 2 To 3, Is > 4, IsA Foo\nCase Else\nEnd Select\nDo Until a\nLoop While b\n",
      "Public Function F(ByRef a As Integer, Optional b() As String, c As Double = 1.5) As Integer()\n"
      "  Exit Function\nEnd Function\nPrivate Sub S\n  Exit Sub\nEnd\n",
      "Const k As Integer = 2\nVar a() As Integer = Array(1, k)\nReDim a(5)\nFor Each x As Integer In a\n"
      "  If x = 0 Then Continue For Else Exit\nNext x\nRaise New RuntimeException\n",
  };
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    EXPECT_NO_THROW(Parse(source));
  }
}

// The tree lives in its Program's arena: a tree of many chunks reads back
// whole, and a Program assigned over another, or moved, ends the old nodes
// while their memory is still there (AddressSanitizer sees any read of
// memory already given back, LeakSanitizer any node whose destructor did
// not run).
TEST(PlughostTree, OutlivesMovesAndAssignments) {
  std::string source;
  const int kLines = 20000;  // several megabyte chunks of nodes
  for (int i = 0; i < kLines; ++i)
    source += "Var v" + std::to_string(i) + " As String = \"t\" + Str(" + std::to_string(i) + ")\n";
  // The program starts with a small tree of its own, so that the next assignment has live nodes to
  // replace.
  Program program = Parse("Var a As Integer = 1\nIf a = 1 Then\n  a = 2\nEnd If\n");
  program = Parse(source);
  // After the move only the new holder is read; its nodes must still be valid although the Program
  // that owned them has given them up.
  Program moved = std::move(program);
  ASSERT_EQ(moved.main.statements.size(), static_cast<size_t>(kLines));
  // Steps of 997 sample 21 of the 20,000 statements, spread from the first chunk to the last.
  for (int i = 0; i < kLines; i += 997) {
    const Stmt& statement = *moved.main.statements[static_cast<size_t>(i)];
    ASSERT_EQ(statement.vars.size(), 1u);
    EXPECT_EQ(statement.vars[0].name.str(), "v" + std::to_string(i));
    EXPECT_EQ(statement.vars[0].typeName.str(), "String");
    // The initial value is "t" + Str(i), so the right operand is the call, and its only argument
    // holds the line's own number.
    const Expr& call = *statement.vars[0].init->right;
    ASSERT_EQ(call.call().args.size(), 1u);
    EXPECT_EQ(call.call().args[0]->integer, i);
  }
  // Assigning over the large tree ends its 20,000 statements at once. The references taken in the
  // loop would dangle from here on, but they are already out of scope.
  moved = Parse("Var b As Integer\n");
  EXPECT_EQ(moved.main.statements.size(), 1u);
}

}  // namespace
}  // namespace plughost
