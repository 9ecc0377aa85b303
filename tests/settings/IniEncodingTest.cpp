/*
 * Checks how IniFile decodes what it loads. UTF-16 in either byte order is converted to UTF-8,
 * while other input is taken as UTF-8 bytes, with or without a mark. Damaged input must not stop
 * the load: the tests compare the values read, or the whole store as Serialize would write it. The
 * last test makes sure that a path which is not a regular file is neither read nor overwritten.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "settings/IniFile.h"
#include "tests/support/TempDir.h"

namespace tspot::settings {
namespace {

using test::TempDir;
using namespace std::string_literals;

const std::string kBom = "\xEF\xBB\xBF";

// The UTF-16 bytes of `text` with the byte-order mark of the chosen order in front.
std::string Utf16(const std::u16string& text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : text) {
    // Splits one code unit into its two bytes. Characters beyond U+FFFF already arrive as two
    // surrogate units and need no special care.
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

TEST(IniEncoding, Utf16InBothByteOrders) {
  for (bool bigEndian : {false, true}) {
    SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
    TempDir dir;
    IniFile ini(dir.write(
        "t.ini", Utf16(u"[Options]\r\nMask=*.txt\r\nlast=/home/\u00e9\U0001F600\r\n", bigEndian)));
    EXPECT_EQ(ini.ReadString("Options", "Mask", ""), "*.txt");
    // U+1F600 is the surrogate pair D83D DE00 in the file and has to come out as one four-byte
    // UTF-8 sequence.
    EXPECT_EQ(ini.ReadString("Options", "last", ""), "/home/\xC3\xA9\xF0\x9F\x98\x80");
  }
}

TEST(IniEncoding, Utf8WithAndWithoutByteOrderMark) {
  for (const std::string& prefix : {kBom, ""s}) {
    TempDir dir;
    IniFile ini(dir.write("t.ini", prefix + "[\xC3\x9C]\nk=\xC3\xA9\n"));
    EXPECT_EQ(ini.ReadString("\xC3\x9C", "k", ""), "\xC3\xA9");
  }
}

// Damaged files load without a fault, keeping what can be read.
struct BadCase {
  const char* name;
  std::string file;
  std::string saved;  // the store's contents after loading, as it would save them
};

TEST(IniEncoding, DamagedFilesKeepWhatCanBeRead) {
  // U+FFFD in UTF-8, which takes the place of a surrogate without its partner; the character after
  // it is kept.
  const std::string fffd = "\xEF\xBF\xBD";
  // The s suffix keeps NUL bytes inside the literals. In the odd-count row the lone last byte is
  // dropped, and in the binary row nothing before the header []] survives.
  const std::vector<BadCase> cases = {
      {"invalid UTF-8 passes through", "[A]\nk=\xFF\xC3(\x80\n", "[A]\r\nk=\xFF\xC3(\x80\r\n"},
      {"NUL bytes are kept", "[A]\nk=a\0b\n"s, "[A]\r\nk=a\0b\r\n"s},
      {"no final line end", "[A]\nk=v", "[A]\r\nk=v\r\n"},
      {"UTF-16 lone high surrogate",
       Utf16(u"[A]\nk=", false) + "\x00\xD8"
                                  "a\0"s,
       "[A]\r\nk=" + fffd + "a\r\n"},
      {"UTF-16 lone low surrogate", Utf16(u"[A]\nk=", true) + "\xDC\x00\0a"s,
       "[A]\r\nk=" + fffd + "a\r\n"},
      {"UTF-16 high surrogate at the end", Utf16(u"[A]\nk=", false) + "\x3D\xD8"s,
       "[A]\r\nk=" + fffd + "\r\n"},
      {"UTF-16 odd byte count", Utf16(u"[A]\nkk=v", false) + "x", "[A]\r\nkk=v\r\n"},
      {"only a UTF-16 mark", "\xFF\xFE", ""},
      {"only half a mark", "\xFF", ""},
      {"binary", "\x00\x01[\x02]\xFF\xFE\r\r\n\n[]]\n=\x01\x02"s, "[]]\r\n=\x01\x02\r\n"s},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    IniFile ini(dir.write("t.ini", c.file));
    // The mark comes first even when the store is empty, so a file holding only half a mark gives
    // kBom and nothing more.
    EXPECT_EQ(ini.Serialize(), kBom + c.saved);
  }
}

TEST(IniEncoding, AHugeLineLoads) {
  TempDir dir;
  std::string value(1 << 20, 'v');
  // The second section shows that parsing carries on properly after the line of over a million
  // bytes.
  IniFile ini(dir.write("t.ini", "[A]\nk=" + value + "\n[B]\nk=1"));
  EXPECT_EQ(ini.ReadString("A", "k", "").size(), value.size());
  EXPECT_EQ(ini.ReadInteger("B", "k", 0), 1);
}

TEST(IniEncoding, AFolderOrFifoIsNeitherReadNorReplaced) {
  TempDir dir;
  std::string fifo = dir / "fifo.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {dir.mkdir("folder.ini"), fifo}) {
    SCOPED_TRACE(path);
    IniFile ini(path);  // a FIFO without a writer would block a plain open
    std::vector<std::string> keys;
    EXPECT_FALSE(ini.ReadSection("A", keys));
    // Writing changes the store in memory, so it succeeds even though Save then refuses the path.
    EXPECT_TRUE(ini.WriteString("A", "k", "v"));
    EXPECT_FALSE(ini.Save());
  }
  struct stat st;
  // Shows that Save did not put a regular file in place of the FIFO.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace tspot::settings
