// Host strings: building, labels, and conversion to UTF-8 by each encoding.
#include <cstring>
#include <string>

#include <gmock/gmock.h>

#include "host_test_support.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using xhost::HostError;
using xhost::StringRef;

namespace {

// Where the Windows text backend (the system's code page 10000, as Wine 8
// has it) and ICU's "macintosh" table differ; docs/platforms.md lists the same.
#ifdef _WIN32
constexpr const char kMacRomanOmega[] = "\u2126";  // OHM SIGN
// Chooses the branch of MacRomanAppleLogo: with false the byte must give nil, with true it must
// convert.
constexpr bool kMacRomanHasAppleLogo = false;     // 0xF0 is not mapped
#else
constexpr const char kMacRomanOmega[] = "\u03A9";  // GREEK CAPITAL LETTER OMEGA
constexpr bool kMacRomanHasAppleLogo = true;      // 0xF0 is U+F8FF
#endif

// Copies the units as they lie in memory, without a byte order mark, so the data suits the machine
// the test runs on: u'h' becomes 68 00 on a little-endian one. Callers name Unit because lists
// that mix character and integer literals would not let it be deduced.
template <class Unit>
std::string HostOrderBytes(std::initializer_list<Unit> units) {
  std::string bytes(units.size() * sizeof(Unit), '\0');
  std::memcpy(bytes.data(), units.begin(), bytes.size());
  return bytes;
}

// Loads the sample before each test, since the string entries are fetched from a live host. Build
// and Convert return a reference that the caller owns, or nil on refusal; it must go to
// StringRef::adopt or UnlockString, or the ledger lists a leak.
class StringsTest : public SampleHostTest {
 public:
  void SetUp() override { Load(); }

  // The length is passed along, so zero bytes inside the text survive: "a\0b" goes in as 3 bytes.
  REALstring Build(const std::string& bytes, uint32_t encoding) {
    return Entry<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding")(
        bytes.data(), static_cast<int32_t>(bytes.size()), encoding);
  }
  REALstring Convert(REALstring string, uint32_t target = kREALTextEncodingUTF8) {
    return Entry<REALConvertStringProc>("REALConvertString")(string, target);
  }
};

// One string that must convert. The name also becomes the test's suffix, so it has to be unique
// and made of letters and digits.
struct Conversion {
  const char* name;
  uint32_t encoding;
  std::string bytes;
  std::string utf8;
};

// GoogleTest finds this by the argument's type; without it a failing row would be printed as raw
// bytes.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.name; }

class Conversions : public StringsTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(Conversions, ConvertToUtf8) {
  const Conversion& c = GetParam();
  StringRef source = StringRef::adopt(Build(c.bytes, c.encoding));
  ASSERT_TRUE(source);
  StringRef converted = StringRef::adopt(Convert(source.get()));
  ASSERT_TRUE(converted);
  // Holds for the Utf8 row as well: a string already in the target encoding is still converted
  // into a new one.
  EXPECT_NE(converted.get(), source.get()) << "a new string";
  EXPECT_EQ(converted.bytes(), c.utf8);
  EXPECT_EQ(converted.encoding(), kREALTextEncodingUTF8);
  EXPECT_EQ(source.bytes(), c.bytes) << "the source is left as it was";
  EXPECT_EQ(source.encoding(), c.encoding);
  EXPECT_EQ(source.utf8(), c.utf8);
  // Both references must be gone before the ledger is read, or it would report them as leaks.
  source = StringRef();
  converted = StringRef();
  EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
}

// The surrogate row works out as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. Byte 0x80 shows how the
// Latin encodings differ: U+0080 in ISO Latin 1, the euro sign in Windows Latin 1. The five bytes
// Windows Latin 1 leaves unassigned are not refused but keep their own numbers as code points.
INSTANTIATE_TEST_SUITE_P(
    Host, Conversions,
    ::testing::Values(
        Conversion{"MacRomanAscii", kREALTextEncodingMacRoman, "Plain", "Plain"},
        Conversion{"MacRomanOmega", kREALTextEncodingMacRoman, "\xBD", kMacRomanOmega},
        Conversion{"MacRomanIncrement", kREALTextEncodingMacRoman, "\xC6", "\u2206"},
        Conversion{"MacRomanLetters", kREALTextEncodingMacRoman, "\x80\x8E\xA7", "\u00C4\u00E9\u00DF"},
        Conversion{"Utf16HostOrder", kREALTextEncodingUTF16, HostOrderBytes<char16_t>({u'h', u'i', 0x20AC}),
                   "hi\u20AC"},
        Conversion{"Utf16SurrogatePair", kREALTextEncodingUTF16, HostOrderBytes<char16_t>({0xD83D, 0xDE00}),
                   "\U0001F600"},
        Conversion{"IsoLatin1", kREALTextEncodingISOLatin1, "caf\xE9\x80", "caf\u00E9\u0080"},
        Conversion{"WindowsLatin1Euro", kREALTextEncodingWindowsLatin1, "\x80\x9F", "\u20AC\u0178"},
        Conversion{"WindowsLatin1Unassigned", kREALTextEncodingWindowsLatin1, "\x81\x8D\x8F\x90\x9D",
                   "\u0081\u008D\u008F\u0090\u009D"},
        Conversion{"Ascii", kREALTextEncodingASCII, "[1.000000 0.000000]", "[1.000000 0.000000]"},
        Conversion{"Utf8", kREALTextEncodingUTF8, "gr\xC3\xBC\xC3\x9F", "gr\u00FC\u00DF"},
        Conversion{"Utf32HostOrder", kREALTextEncodingUTF32, HostOrderBytes<char32_t>({U'A', 0x1F600}),
                   "A\U0001F600"},
        Conversion{"EmbeddedZero", kREALTextEncodingISOLatin1, std::string("a\0b", 3), std::string("a\0b", 3)},
        Conversion{"Empty", kREALTextEncodingWindowsLatin1, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One string that can be built but not converted; the bytes are examined at conversion, not when
// the string is made.
struct Refusal {
  const char* name;
  uint32_t encoding;
  std::string bytes;
  uint32_t target;
};

void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class Refusals : public StringsTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, GiveNilAndUtf8Throws) {
  const Refusal& c = GetParam();
  StringRef source = StringRef::adopt(Build(c.bytes, c.encoding));
  ASSERT_TRUE(source);
  EXPECT_EQ(Convert(source.get(), c.target), nullptr);
  // utf8() has no choice of target, so the row that asks for another target is left out: its "abc"
  // is valid UTF-8 and would not throw.
  if (c.target == kREALTextEncodingUTF8) {
    EXPECT_THROW(source.utf8(), HostError);
  }
  source = StringRef();
  EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
}

// Each row breaks one rule: 3 bytes are no whole number of UTF-16 units, 0xD800 is followed by a
// letter instead of a low surrogate, and 0x110000 is one past the last code point, 0x10FFFF.
INSTANTIATE_TEST_SUITE_P(
    Host, Refusals,
    ::testing::Values(Refusal{"Unlabelled", kREALTextEncodingUnknown, "abc", kREALTextEncodingUTF8},
                      Refusal{"UnknownCode", 0x1234, "abc", kREALTextEncodingUTF8},
                      Refusal{"TargetNotUtf8", kREALTextEncodingUTF8, "abc", kREALTextEncodingWindowsLatin1},
                      Refusal{"AsciiHighByte", kREALTextEncodingASCII, "caf\xE9", kREALTextEncodingUTF8},
                      Refusal{"InvalidUtf8", kREALTextEncodingUTF8, "\xFF\xFE", kREALTextEncodingUTF8},
                      Refusal{"OddUtf16", kREALTextEncodingUTF16, "abc", kREALTextEncodingUTF8},
                      Refusal{"LoneSurrogate", kREALTextEncodingUTF16, HostOrderBytes<char16_t>({0xD800, u'a'}),
                              kREALTextEncodingUTF8},
                      Refusal{"Utf32OutOfRange", kREALTextEncodingUTF32, HostOrderBytes<char32_t>({0x110000}),
                              kREALTextEncodingUTF8}),
    [](const auto& info) { return std::string(info.param.name); });

// Apple's table gives 0xF0 the logo's private-use code point; a table without
// it makes the byte no text, and the conversion is refused.
TEST_F(StringsTest, MacRomanAppleLogo) {
  StringRef source = StringRef::adopt(Build("\xF0", kREALTextEncodingMacRoman));
  ASSERT_TRUE(source);
  // The result may be nil here, so it is adopted first and tested in the branch that applies.
  StringRef converted = StringRef::adopt(Convert(source.get()));
  if (kMacRomanHasAppleLogo) {
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted.bytes(), "\uF8FF");
  } else {
    EXPECT_FALSE(converted) << "Wine's code page 10000 has no Apple logo";
  }
  source = StringRef();
  converted = StringRef();
  EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
}

TEST_F(StringsTest, BuildingAndLabelling) {
  auto build = Entry<REALBuildStringProc>("REALBuildString");
  auto label = Entry<REALSetStringEncodingProc>("REALSetStringEncoding");
  // A negative length is refused, and so is a nil pointer with a length of 3. A nil pointer with
  // length 0 is a valid way to ask for an empty string, as shown below.
  EXPECT_EQ(build("abc", -1), nullptr);
  EXPECT_EQ(build(nullptr, 3), nullptr);
  EXPECT_EQ(Entry<REALBuildStringWithEncodingProc>("REALBuildStringWithEncoding")("a", -2, 0), nullptr);

  StringRef empty = StringRef::adopt(build(nullptr, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty.bytes(), "");
  EXPECT_EQ(empty.encoding(), kREALTextEncodingUnknown);

  StringRef text = StringRef::adopt(build("\xE9t\xE9", 3));
  EXPECT_EQ(text.encoding(), kREALTextEncodingUnknown);
  EXPECT_EQ(Convert(text.get()), nullptr) << "unlabelled";
  label(text.get(), kREALTextEncodingISOLatin1);
  EXPECT_EQ(text.encoding(), kREALTextEncodingISOLatin1);
  EXPECT_EQ(text.utf8(), "\u00E9t\u00E9");
  label(text.get(), kREALTextEncodingMacRoman);
  EXPECT_EQ(text.utf8(), "\u00C8t\u00C8");
  label(nullptr, 0);

  // A StringRef that holds nothing reads as an empty, unlabelled string, and its utf8() does not
  // throw although a real unlabelled string's would.
  StringRef nil;
  EXPECT_EQ(nil.bytes(), "");
  EXPECT_EQ(nil.encoding(), kREALTextEncodingUnknown);
  EXPECT_EQ(nil.utf8(), "");
  EXPECT_EQ(Convert(nullptr), nullptr);

  StringRef made = host().newString("\x80", kREALTextEncodingWindowsLatin1);
  EXPECT_EQ(made.utf8(), "\u20AC");
  StringRef copy = made;
  // Lists what is still held at this point, in order of creation. The refused builds and the
  // temporary results of utf8() must not appear, and the copy of made accounts for the second
  // reference.
  EXPECT_THAT(host().ledger().leaks,
              ElementsAre(HasSubstr("\"\", 1 reference"), HasSubstr("\"\\xe9t\\xe9\", 1 reference"),
                          HasSubstr("\"\\x80\", 2 references")));
}

TEST_F(StringsTest, ReleasesAreCounted) {
  REALstring source = Build("x", kREALTextEncodingUTF8);
  REALstring converted = Convert(source);
  UnlockString(source);
  // Strings and objects share one numbering: the source was #1, this is #2, and the object made
  // below becomes #3.
  EXPECT_THAT(host().ledger().leaks, ElementsAre("string #2 \"x\", 1 reference"));
  UnlockString(converted);
  EXPECT_TRUE(host().ledger().clean()) << host().ledger().describe();
  // The string's last reference is already gone; the host must record this release instead of
  // failing on it.
  UnlockString(converted);
  EXPECT_THAT(host().ledger().doubleReleases, ElementsAre(HasSubstr("double release of string #2")));
  REALobject object = NewInstance("SampleVOK");
  // An object passed where a string belongs is filed as an unknown release, apart from the double
  // ones. Its proper release follows at the end.
  UnlockString(reinterpret_cast<REALstring>(object));
  EXPECT_THAT(host().ledger().unknownReleases, ElementsAre(HasSubstr("object #3 SampleVOK as a string")));
  Unlock(object);
}

}  // namespace
