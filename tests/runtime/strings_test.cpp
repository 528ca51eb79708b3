// CString2RB and REALBuildUnicodeStringUTF16 through the emulated host.
#include <climits>
#include <vector>

#include "runtime_test.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using xhost::StringRef;

namespace {

// Feeds texts, encoding codes and UTF-16 data to the plug-in's string builders and compares the
// bytes, label, log lines and pending exception that result. Tables hold many of the cases; a loop
// starts a host of the row's version, builds through a StringTest helper and reads the string
// back. The version decides the path: from 2012.0 the build takes the label with it, and from
// 2013.0 the host converts UTF-32. Whatever makes allocations or host entries fail is set up after
// Start and before the first build, because the plug-in resolves an entry once and keeps it.
constexpr double kBefore2012 = 2011.9;
// Between the thresholds: the labelled build is in use, but the plug-in still converts UTF-32.
constexpr double kBefore2013 = 2012.9;
constexpr double kModern = 2024.0;
// Each side of both thresholds, and a host of today.
constexpr double kVersions[] = {kBefore2012, 2012.0, kBefore2013, 2013.0, kModern};

constexpr uint32_t kMacRoman = kREALTextEncodingMacRoman;
constexpr uint32_t kUTF16 = kREALTextEncodingUTF16;
constexpr uint32_t kLatin1 = kREALTextEncodingISOLatin1;
constexpr uint32_t kWindowsLatin1 = kREALTextEncodingWindowsLatin1;
constexpr uint32_t kASCII = kREALTextEncodingASCII;
// Also the label a string is left with when the host has no entry to set one.
constexpr uint32_t kNoEncoding = kREALTextEncodingUnknown;
constexpr uint32_t kUTF8 = kREALTextEncodingUTF8;
constexpr uint32_t kUTF32 = kREALTextEncodingUTF32;
// A code the plug-in does not know; the debug line prints it in decimal, as 291.
constexpr uint32_t kOtherCode = 0x0123;

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

std::string Repeat(const std::string& piece, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += piece;
  return text;
}

class StringTest : public RuntimeTest {
 protected:
  // Passes c_str() without a length, so the text ends at its first zero byte. The returned
  // StringRef takes over the reference the call hands back and is empty for nil.
  StringRef Build(const std::string& text, uint32_t code) {
    return StringRef::adopt(Probe<ProbeCString2RBProc>("ProbeCString2RB")(text.c_str(), code));
  }
  // Separate from Build because a std::string cannot stand for a nil pointer.
  StringRef BuildNil(uint32_t code) {
    return StringRef::adopt(Probe<ProbeCString2RBProc>("ProbeCString2RB")(nullptr, code));
  }
  // The length is in bytes and is passed as given, so a text may contain zero bytes or claim to be
  // longer than it is.
  StringRef BuildWithLength(const char* text, uint64_t length, uint32_t code) {
    return StringRef::adopt(Probe<ProbeCString2RBWithLengthProc>("ProbeCString2RBWithLength")(text, length, code));
  }
  // The count is in bytes, not in UTF-16 units: three units are passed as 6.
  StringRef BuildUTF16(const void* data, int64_t count) {
    return StringRef::adopt(Probe<ProbeBuildUnicodeStringUTF16Proc>("ProbeBuildUnicodeStringUTF16")(data, count));
  }
};

// What the host ends up holding: nullopt for nil.
struct Stored {
  std::string bytes;
  uint32_t encoding;
  // The bytes read through their label, so a wrong label shows even where the bytes are right:
  // \x8E is an accented e in Mac Roman.
  std::optional<std::string> utf8;  // checked when given
};

struct EncodingCase {
  const char* name;
  uint32_t code;
  std::string text;
  // Two expectations, because the outcome for UTF-32 depends on who converts it.
  std::optional<Stored> before2013;  // hosts below 2013.0
  std::optional<Stored> from2013;
};

Stored Same(const std::string& bytes, uint32_t encoding, std::optional<std::string> utf8 = std::nullopt) {
  return {bytes, encoding, std::move(utf8)};
}

const std::vector<EncodingCase>& EncodingCases() {
  // Filled on the first call and kept, so the returned reference stays valid for the loops.
  static const std::vector<EncodingCase> cases = [] {
    std::vector<EncodingCase> c;
    // Adds a row whose result is the same on both sides of 2013.0.
    auto both = [&c](const char* name, uint32_t code, std::string text, std::optional<Stored> stored) {
      c.push_back({name, code, std::move(text), stored, stored});
    };
    const std::string transform = "[1.000000 0.000000 0.000000 1.000000 0.000000 0.000000]";
    // For Mac Roman, both Latin 1 codes and no known encoding, a text of bytes below 0x80 is
    // relabelled as ASCII; one higher byte keeps the given code.
    both("Mac Roman, ASCII bytes", kMacRoman, "abc", Same("abc", kASCII, "abc"));
    both("Mac Roman, high byte", kMacRoman, "caf\x8E", Same("caf\x8E", kMacRoman, "caf\xC3\xA9"));
    both("ISO Latin 1, ASCII bytes", kLatin1, "plain text", Same("plain text", kASCII));
    both("ISO Latin 1, high byte", kLatin1, "caf\xE9", Same("caf\xE9", kLatin1, "caf\xC3\xA9"));
    both("Windows Latin 1, transform text", kWindowsLatin1, transform, Same(transform, kASCII, transform));
    both("Windows Latin 1, euro sign", kWindowsLatin1, "\x80 5", Same("\x80 5", kWindowsLatin1, "\xE2\x82\xAC 5"));
    // Valid UTF-8 is not detected: under this code \xC3\xA9 is two characters, which come to four
    // bytes in UTF-8.
    both("Windows Latin 1, UTF-8 bytes", kWindowsLatin1, "caf\xC3\xA9",
         Same("caf\xC3\xA9", kWindowsLatin1, "caf\xC3\x83\xC2\xA9"));
    both("no known encoding, ASCII bytes", kNoEncoding, "abc", Same("abc", kASCII, "abc"));
    both("no known encoding, high byte", kNoEncoding, "caf\xE9", Same("caf\xE9", kNoEncoding));
    both("ASCII", kASCII, "abc", Same("abc", kASCII, "abc"));
    // The ASCII label stays although the bytes do not fit it; the mismatch costs a debug line, not
    // the string.
    both("ASCII, high bytes kept", kASCII, "caf\xC3\xA9", Same("caf\xC3\xA9", kASCII));
    both("UTF-8", kUTF8, "Gr\xC3\xB6\xC3\x9F" "e", Same("Gr\xC3\xB6\xC3\x9F" "e", kUTF8, "Gr\xC3\xB6\xC3\x9F" "e"));
    // Unlike the code for no known encoding, an unknown code is kept even for plain ASCII bytes.
    both("unknown code", kOtherCode, "abc", Same("abc", kOtherCode));
    // UTF-16 in the machine's byte order: 0x41 0x26 is U+2641.
    both("UTF-16, one unit", kUTF16, "\x41\x26", Same("\xE2\x99\x81", kUTF8, "\xE2\x99\x81"));
    // The std::string holds four bytes, but Build passes it up to the first zero byte, so one byte
    // arrives, half a UTF-16 unit, and the result is nil.
    both("UTF-16 of a Latin letter, cut at its zero byte", kUTF16, std::string("A\0B\0", 4), std::nullopt);
    // Four letters read as one 32-bit value lie far past U+10FFFF, hence one replacement
    // character. From 2013.0 the same bytes give nil.
    c.push_back({"UTF-32, one group", kUTF32, "abcd", Same(kReplacement, kUTF8), std::nullopt});
    // Nine bytes make two groups of four, and the ninth is dropped.
    c.push_back({"UTF-32, bytes past the last group", kUTF32, "abcdefghi", Same(Repeat(kReplacement, 2), kUTF8),
                 std::nullopt});
    // Three bytes hold no group; below 2013.0 that is an empty string, not nil.
    c.push_back({"UTF-32, no whole group", kUTF32, "abc", Same("", kUTF8), std::nullopt});
    // 799 / 4 is 199 groups with three bytes left over, one byte short of where the heap buffer
    // starts.
    c.push_back({"UTF-32, 199 groups on the stack", kUTF32, std::string(799, 'x'),
                 Same(Repeat(kReplacement, 199), kUTF8), std::nullopt});
    c.push_back({"UTF-32, 800 bytes on the heap", kUTF32, std::string(800, 'x'), Same(Repeat(kReplacement, 200), kUTF8),
                 std::nullopt});
    c.push_back({"UTF-32, 1001 bytes", kUTF32, std::string(1001, 'x'), Same(Repeat(kReplacement, 250), kUTF8),
                 std::nullopt});
    // Empty text is nil whatever the code, even for those that relabel or convert.
    for (uint32_t code : {kMacRoman, kUTF16, kLatin1, kWindowsLatin1, kASCII, kNoEncoding, kUTF8, kUTF32, kOtherCode})
      both("empty text", code, "", std::nullopt);
    return c;
  }();
  return cases;
}

// Every row on a host below 2012.0 (unlabelled build, then label), between
// 2012.0 and 2013.0 (built with the label; UTF-32 converted here) and from
// 2013.0 on (UTF-32 converted by the host).
TEST_F(StringTest, EncodingTableOnEachHostVersion) {
  for (double version : kVersions) {
    for (const EncodingCase& c : EncodingCases()) {
      SCOPED_TRACE(std::string(c.name) + " on host " + std::to_string(version));
      // A new start for each row, so that Asked reports on this row's build alone.
      Start(HostSetup().version(version));
      const std::optional<Stored>& expected = version >= 2013.0 ? c.from2013 : c.before2013;
      StringRef built = Build(c.text, c.code);
      // Has to stop the test on a mismatch, since the lines below read through both optionals.
      ASSERT_EQ(bool(built), expected.has_value());
      EXPECT_FALSE(host().exceptionPending());
      // Which build entry is asked for is checked just for rows with text; there the version picks
      // one of the two and the other must stay unresolved.
      if (!c.text.empty()) {
        EXPECT_EQ(Asked("REALBuildStringWithEncoding"), version >= 2012.0);
        EXPECT_EQ(Asked("REALBuildString"), version < 2012.0);
      }
      if (!built) continue;
      EXPECT_EQ(built.bytes(), expected->bytes);
      EXPECT_EQ(built.encoding(), expected->encoding);
      if (expected->utf8) {
        EXPECT_EQ(built.utf8(), *expected->utf8);
      }
    }
  }
}

// The relabelling scan reads words: one high byte anywhere, in a whole word,
// a 32-byte block or the tail, keeps the code.
TEST_F(StringTest, RelabelScanFindsAHighByteAtEveryPosition) {
  Start();
  // Lengths around the 32-byte block: 31 falls just short of one, 32 fills it, 33 adds one byte,
  // and 71 is two blocks and seven bytes.
  for (size_t length : {1u, 7u, 8u, 31u, 32u, 33u, 71u}) {
    const std::string ascii(length, 'a');
    // The pure ASCII text of the same length must be relabelled, or a kept code below would prove
    // nothing about the high byte.
    StringRef plain = Build(ascii, kWindowsLatin1);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.encoding(), kASCII) << length;
    for (size_t at = 0; at < length; ++at) {
      SCOPED_TRACE("length " + std::to_string(length) + ", high byte at " + std::to_string(at));
      std::string text = ascii;
      text[at] = '\xE9';
      StringRef built = Build(text, kWindowsLatin1);
      ASSERT_TRUE(built);
      EXPECT_EQ(built.encoding(), kWindowsLatin1);
    }
  }
}

TEST_F(StringTest, NilTextIsNilForEveryCode) {
  Start();
  for (uint32_t code : {kMacRoman, kUTF16, kLatin1, kWindowsLatin1, kASCII, kNoEncoding, kUTF8, kUTF32, kOtherCode}) {
    SCOPED_TRACE(code);
    EXPECT_FALSE(BuildNil(code));
  }
  // After a nil text for each code the build entry is still unresolved, so nil was returned before
  // any string was asked for.
  EXPECT_FALSE(Asked("REALBuildStringWithEncoding"));
}

// From 2013.0 the host converts UTF-32 itself: through the length seam a
// text with zero bytes in it reaches the host whole.
TEST_F(StringTest, ModernHostConvertsUTF32) {
  Start(HostSetup().version(kModern));
  const char32_t text[] = U"A\u00E9\U0001F600";
  // 12 bytes are the three characters without the closing zero unit. Build would stop after the
  // first byte, because U+0041 has zero bytes in it.
  StringRef built = BuildWithLength(reinterpret_cast<const char*>(text), 12, kUTF32);
  ASSERT_TRUE(built);
  EXPECT_EQ(built.bytes(), "A\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(built.encoding(), kUTF8);
}

// Below 2013.0 the plug-in converts: by the Unicode rules, surrogates
// dropped, values past U+10FFFF replaced.
TEST_F(StringTest, OlderHostGetsUTF32ConvertedByThePlugin) {
  for (double version : {kBefore2012, kBefore2013}) {
    SCOPED_TRACE(version);
    Start(HostSetup().version(version));
    // Seven values give five characters: 0xD800 and 0xDFFF vanish, 0x110000 is one past the last
    // code point and is replaced, and 0x10FFFF is the last one and passes.
    const uint32_t units[] = {0x41, 0xE9, 0xD800, 0x1F600, 0xDFFF, 0x110000, 0x10FFFF};
    StringRef built = BuildWithLength(reinterpret_cast<const char*>(units), sizeof units, kUTF32);
    ASSERT_TRUE(built);
    EXPECT_EQ(built.bytes(), "A\xC3\xA9\xF0\x9F\x98\x80" + kReplacement + "\xF4\x8F\xBF\xBF");
    EXPECT_EQ(built.encoding(), kUTF8);
  }
}

// Supplementary characters take two UTF-16 units each: the buffer holds them
// on the stack just below 800 bytes and on the heap from there on, sized by
// pairs (overrunning either shows under AddressSanitizer).
TEST_F(StringTest, OlderHostConvertsSupplementaryCharactersOnStackAndHeap) {
  // At four bytes a value these are 796, 800 and 1000 bytes: the last length on the stack, the
  // first on the heap and one well inside it.
  for (size_t units : {size_t{199}, size_t{200}, size_t{250}}) {
    SCOPED_TRACE(units);
    Start(HostSetup().version(kBefore2013));
    const std::vector<uint32_t> text(units, 0x1F600);
    StringRef built = BuildWithLength(reinterpret_cast<const char*>(text.data()), units * 4, kUTF32);
    ASSERT_TRUE(built);
    EXPECT_EQ(built.bytes(), Repeat("\xF0\x9F\x98\x80", units));
  }
}

// A count the host's 32-bit length cannot hold is refused, not cut to its low
// bits (which would build a string of 2 bytes here).
TEST_F(StringTest, UTF16CountPastTheHostsLengthIsRefused) {
  const char16_t text[] = u"A";
  // The first count too large, one whose low 32 bits are 2, and a negative one. The casts to 64
  // bits come before the arithmetic, which would overflow an int.
  for (int64_t count : {int64_t{INT32_MAX} + 1, (int64_t{1} << 32) + 2, int64_t{-2}}) {
    SCOPED_TRACE(count);
    // One host for each build path; the refusal must come before either build entry is resolved.
    for (double version : {kBefore2012, kModern}) {
      Start(HostSetup().version(version));
      EXPECT_FALSE(BuildUTF16(text, count));
      EXPECT_FALSE(Asked("REALBuildStringWithEncoding"));
      EXPECT_FALSE(Asked("REALBuildString"));
    }
  }
}

// Under 800 bytes the conversion needs no heap; from 800 on it takes one
// buffer, and without it the result is nil and no exception is raised.
TEST_F(StringTest, UTF32HeapBufferOnlyForLongTextAndItsFailure) {
  struct Case {
    size_t length;
    long allocations;
  };
  for (const Case c : {Case{799, 0}, Case{800, 1}, Case{4000, 1}}) {
    SCOPED_TRACE(c.length);
    Start(HostSetup().version(kBefore2013));
    // 0 lets allocations succeed and starts the count. It follows Start so that loading is not
    // counted; the string the test itself makes is not counted either, or the first row could not
    // expect 0.
    Probe<ProbeFailNewAtProc>("ProbeFailNewAt")(0);
    EXPECT_TRUE(Build(std::string(c.length, 'x'), kUTF32));
    EXPECT_EQ(Probe<ProbeNewCallsProc>("ProbeNewCalls")(), c.allocations);
  }
  for (const bool debugging : {true, false}) {
    SCOPED_TRACE(debugging);
    Start(HostSetup().version(kBefore2013), debugging);
    // The first allocation is the conversion buffer, so this makes exactly that one fail.
    Probe<ProbeFailNewAtProc>("ProbeFailNewAt")(1);
    EXPECT_FALSE(Build(std::string(800, 'x'), kUTF32));
    EXPECT_FALSE(host().exceptionPending());
    EXPECT_FALSE(Asked("REALBuildStringWithEncoding"));
    // The warning about the code comes before the conversion, so it is logged even though the
    // buffer then fails.
    const Lines expected = {Debug("Error: kREALTextEncodingUTF32 not useful for CString2RB!"),
                            Debug("Out of memory in REALBuildUnicodeStringUTF32.")};
    EXPECT_EQ(host().logLines(), debugging ? expected : Lines{});
  }
}

// The host takes lengths as signed 32-bit numbers. The seam claims a length
// for a short text; the probe hands the host only the text itself.
TEST_F(StringTest, LengthLimitIsTwoToTheThirtyFirst) {
  struct Case {
    uint64_t length;
    bool accepted;
  };
  // The largest signed 32-bit number, the next one, and a length whose low 32 bits are 5. Cut to
  // those bits, the last would match "hello" and build a string that looks right.
  for (const Case c : {Case{2147483647, true}, Case{2147483648, false}, Case{(uint64_t{1} << 32) + 5, false}}) {
    SCOPED_TRACE(c.length);
    Start({}, true);
    // The probe can watch the build entry just as long as the plug-in has not resolved it.
    ASSERT_FALSE(Asked("REALBuildStringWithEncoding"));
    ASSERT_TRUE(Probe<ProbeWatchStringBuildsProc>("ProbeWatchStringBuilds")(true));
    StringRef built = BuildWithLength("hello", c.length, kUTF8);
    ASSERT_EQ(bool(built), c.accepted);
    EXPECT_FALSE(host().exceptionPending());
    if (c.accepted) {
      // The claimed length must reach the build call unchanged, although the host is given the
      // five real bytes.
      EXPECT_EQ(Probe<ProbeLastBuildLengthProc>("ProbeLastBuildLength")(), 2147483647);
      EXPECT_EQ(built.bytes(), "hello");
      EXPECT_THAT(host().logLines(), IsEmpty());
    } else {
      // -1 shows that no build was seen after the watch was set.
      EXPECT_EQ(Probe<ProbeLastBuildLengthProc>("ProbeLastBuildLength")(), -1);
      EXPECT_THAT(host().logLines(), ElementsAre(Debug("Count too big for REALBuildUnicodeString.")));
    }
  }
}

struct DebugCase {
  const char* name;
  double version;
  uint32_t code;
  std::optional<std::string> text;  // nullopt: nil
  // A host entry taken away for this row.
  const char* missing;  // nil: none
  Lines lines;
};

// The warnings for UTF-16 and UTF-32 come even for a nil text, so they depend on the code and not
// on the text. A text that is not ASCII is quoted in its line. The older host that cannot build
// logs the warning first, then the failure.
const std::vector<DebugCase>& DebugCases() {
  static const std::vector<DebugCase> cases = {
      {"UTF-16 warning, nil text", kModern, kUTF16, std::nullopt, nullptr,
       {Debug("Error: kREALTextEncodingUTF16 not useful for CString2RB!")}},
      {"UTF-16 warning, empty text", kModern, kUTF16, "", nullptr,
       {Debug("Error: kREALTextEncodingUTF16 not useful for CString2RB!")}},
      {"UTF-16 warning", kModern, kUTF16, "\x41\x26", nullptr,
       {Debug("Error: kREALTextEncodingUTF16 not useful for CString2RB!")}},
      {"UTF-32 warning", kModern, kUTF32, "abcd", nullptr,
       {Debug("Error: kREALTextEncodingUTF32 not useful for CString2RB!")}},
      {"UTF-32 warning, nil text", kBefore2013, kUTF32, std::nullopt, nullptr,
       {Debug("Error: kREALTextEncodingUTF32 not useful for CString2RB!")}},
      {"not ASCII", kModern, kASCII, "caf\xC3\xA9", nullptr, {Debug("Error: text is not ascii caf\xC3\xA9")}},
      {"ASCII", kModern, kASCII, "plain", nullptr, {}},
      {"unknown code", kModern, kOtherCode, "abc", nullptr, {Debug("Unknown encoding in REALBuildUnicodeString 291")}},
      {"older host cannot build UTF-16", kBefore2012, kUTF16, "\x41\x26", "REALBuildString",
       {Debug("Error: kREALTextEncodingUTF16 not useful for CString2RB!"),
        Debug("Out of memory in REALBuildUnicodeStringUTF16.")}},
      {"UTF-8", kModern, kUTF8, "Gr\xC3\xB6\xC3\x9F" "e", nullptr, {}},
  };
  return cases;
}

TEST_F(StringTest, DebugLinesOnlyWithTheSwitchOn) {
  for (const bool debugging : {true, false}) {
    for (const DebugCase& c : DebugCases()) {
      SCOPED_TRACE(std::string(c.name) + (debugging ? ", switch on" : ", switch off"));
      HostSetup setup = HostSetup().version(c.version);
      // Guarded because a std::string must not be made from a null pointer.
      if (c.missing) setup.missing(c.missing);
      Start(setup, debugging);
      StringRef built = c.text ? Build(*c.text, c.code) : BuildNil(c.code);
      // With the switch off the same calls must log nothing.
      EXPECT_EQ(host().logLines(), debugging ? c.lines : Lines{});
      EXPECT_FALSE(host().exceptionPending());
    }
  }
}

// A missing host entry leaves out its step: nil, or the string without it.
struct MissingCase {
  const char* name;
  double version;
  uint32_t code;
  std::string text;
  const char* missing;
  std::optional<Stored> stored;
};

// Losing REALSetStringEncoding costs UTF-8 text just its label, but gives nil for UTF-16, which
// still has to be converted. UTF-32 on an older host needs REALConvertString too, because the
// plug-in turns it into UTF-16 first.
const std::vector<MissingCase>& MissingCases() {
  static const std::vector<MissingCase> cases = {
      {"modern host without labelled build", kModern, kUTF8, "abc", "REALBuildStringWithEncoding", std::nullopt},
      {"older host without build", kBefore2012, kUTF8, "abc", "REALBuildString", std::nullopt},
      {"older host without labelling", kBefore2012, kUTF8, "abc", "REALSetStringEncoding",
       Same("abc", kNoEncoding)},
      {"modern host, UTF-32 without conversion", kModern, kUTF32, "abcd", "REALConvertString", std::nullopt},
      {"older host, UTF-32 without conversion", kBefore2012, kUTF32, "abcd", "REALConvertString", std::nullopt},
      {"UTF-16 without conversion", kBefore2013, kUTF16, "\x41\x26", "REALConvertString", std::nullopt},
      {"older host, UTF-16 without labelling", kBefore2012, kUTF16, "\x41\x26", "REALSetStringEncoding",
       std::nullopt},
  };
  return cases;
}

TEST_F(StringTest, MissingEntryLeavesOutItsStep) {
  for (const MissingCase& c : MissingCases()) {
    SCOPED_TRACE(c.name);
    Start(HostSetup().version(c.version).missing(c.missing));
    StringRef built = Build(c.text, c.code);
    ASSERT_EQ(bool(built), c.stored.has_value());
    // A missing entry shows in the result alone; no exception is raised for it.
    EXPECT_FALSE(host().exceptionPending());
    if (!built) continue;
    EXPECT_EQ(built.bytes(), c.stored->bytes);
    EXPECT_EQ(built.encoding(), c.stored->encoding);
  }
}

TEST_F(StringTest, UTF16IsHandedBackAsUTF8) {
  const char16_t text[] = u"H\u00E9\u20AC";
  for (double version : kVersions) {
    SCOPED_TRACE(version);
    Start(HostSetup().version(version));
    // Three units in 6 bytes, which become one, two and three bytes of UTF-8.
    StringRef built = BuildUTF16(text, 6);
    ASSERT_TRUE(built);
    EXPECT_EQ(built.bytes(), "H\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(built.encoding(), kUTF8);
    // Data with a count of 0 gives an empty string labelled UTF-8, whereas CString2RB gives nil
    // for an empty text.
    StringRef empty = BuildUTF16(text, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty.bytes(), "");
    EXPECT_EQ(empty.encoding(), kUTF8);
    EXPECT_FALSE(BuildUTF16(text, -2));
  }
}

// Inside CString2RB's guard: a standard exception becomes its host
// exception, anything else a RuntimeException; the result is nil.
struct GuardCase {
  const char* name;
  double version;
  uint32_t code;
  std::string text;
  ProbeThrown thrown;
  const char* hostClass;
  const char* message;
  Lines lines;
};

// The codes send the throw through different paths: a direct build, a relabelled one, UTF-16, and
// UTF-32 with 2000 bytes, enough for the heap buffer to exist when the throw passes. The versions
// are 2012.0 or later, since the throwing entry is the labelled build.
const std::vector<GuardCase>& GuardCases() {
  static const std::vector<GuardCase> cases = {
      {"bad_alloc", kModern, kUTF8, "abc", kThrowBadAlloc, "OutOfMemoryException",
       "Failed to allocate memory: std::bad_alloc", {}},
      {"runtime_error", kModern, kWindowsLatin1, "abc", kThrowRuntimeError, "RuntimeException",
       "C++ Exception: thrown by the host", {}},
      {"no standard exception", kModern, kUTF8, "abc", kThrowNotStd, "RuntimeException",
       "Sorry, but there was an unnamed C++ Exception.", {Debug("Unnamed C++ Exception.")}},
      {"UTF-16", kModern, kUTF16, "\x41\x26", kThrowOverflowError, "OutOfBoundsException",
       "C++ reports overflow error: thrown by the host",
       {Debug("Error: kREALTextEncodingUTF16 not useful for CString2RB!")}},
      {"UTF-32 with its heap buffer", kBefore2013, kUTF32, std::string(2000, 'x'), kThrowBadAlloc,
       "OutOfMemoryException", "Failed to allocate memory: std::bad_alloc",
       {Debug("Error: kREALTextEncodingUTF32 not useful for CString2RB!")}},
  };
  return cases;
}

TEST_F(StringTest, ExceptionInsideTheGuardIsRaisedAndGivesNil) {
  for (const bool debugging : {true, false}) {
    for (const GuardCase& c : GuardCases()) {
      SCOPED_TRACE(std::string(c.name) + (debugging ? ", switch on" : ", switch off"));
      Start(HostSetup().version(c.version), debugging);
      // Just the first build call throws, so the later one that makes the exception's message
      // succeeds and the message can be checked.
      ThrowFromEntry("REALBuildStringWithEncoding", c.thrown);
      EXPECT_FALSE(Build(c.text, c.code));
      ExpectRaised(TakeRaised(), c.hostClass, c.message);
      EXPECT_EQ(host().logLines(), debugging ? c.lines : Lines{});
    }
  }
}

// A host that fails every time: raising the failure builds a message string,
// which fails too; that failure is not raised again, so the call ends.
TEST_F(StringTest, HostThatKeepsThrowingDoesNotSendItRoundAgain) {
  Start({}, true);
  // The last argument makes the entry throw on each call, not just the first.
  ThrowFromEntry("REALBuildStringWithEncoding", kThrowBadAlloc, 1, true);
  EXPECT_FALSE(Build("abc", kUTF8));
  // The class survives, but the message is unset because its string could not be built.
  ExpectRaised(TakeRaised(), "OutOfMemoryException", std::nullopt);
  // The switch is on, so the second failure passes without a debug line too.
  EXPECT_THAT(host().logLines(), IsEmpty());
}

}  // namespace
