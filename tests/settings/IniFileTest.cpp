/*
 * Exercises IniFile against real files in temporary folders: parsing, lookup, typed reads, edits
 * and the exact bytes left on disk. A test puts a known text on disk or starts from a path with no
 * file, opens a store on it, and checks the read calls, Serialize() or the file itself. Where the
 * file is compared after an edit, the store sits in an inner block with no Save() call: leaving
 * the block is what writes the file, so ReadFile has to come after it.
 */
#include "settings/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace tspot::settings {
namespace {

using test::ReadFile;
using test::TempDir;
using namespace std::string_literals;

// The UTF-8 byte order mark. A saved file begins with it even when the loaded text had none.
const std::string kBom = "\xEF\xBB\xBF";

TEST(IniFile, ReadingOnlyLeavesTheFileByteForByte) {
  // The s suffix on the UTF-16 text keeps its zero bytes; without it the string would end at the
  // first one.
  const std::vector<std::string> contents = {
      "; comment\n\n[Options]\nx=1\nstray line\n",  // comments, blanks, LF, no mark
      kBom + "[Options]\r\nx=1\r\n",
      "\xFF\xFE[\0A\0]\0\r\0\n\0"s,  // UTF-16 LE
      "",
  };
  for (const std::string& bytes : contents) {
    TempDir dir;
    std::string path = dir.write("tspot.ini", bytes);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    {
      IniFile ini(path);
      // The default 7 tells "not found" from the stored 1: the first two texts hold x=1, the
      // UTF-16 and the empty one do not.
      EXPECT_EQ(ini.ReadInteger("Options", "x", 7), bytes.find("x=1") != std::string::npos ? 1 : 7);
      std::vector<std::string> keys;
      ini.ReadSection("Options", keys);
      EXPECT_TRUE(ini.Save());  // nothing modified: nothing written
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(path), bytes);
    // A new inode would betray a file replaced by rename, and a new time one rewritten in place
    // with the same bytes. The byte comparison alone would notice neither.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  }
}

TEST(IniFile, MissingFileIsEmptyAndNotCreatedByReading) {
  TempDir dir;
  {
    // The store is destroyed before the stat below, so this also covers what its destructor does
    // when nothing was modified.
    IniFile ini(dir / "none.ini");
    EXPECT_EQ(ini.ReadString("Options", "x", "d"), "d");
  }
  struct stat st;
  EXPECT_NE(::stat((dir / "none.ini").c_str(), &st), 0);
}

TEST(IniFile, WritingRewritesTheWholeFileInTheExactFormat) {
  TempDir dir;
  // Mixes what a rewrite drops (a pair before any header, a comment, a blank line, a line without
  // "=", the two-character "k=") with line ends it must normalise: LF, a lone CR, CR LF and none
  // at all after the last header.
  std::string path = dir.write("tspot.ini",
                               "orphan=1\n; comment\n\n[Options]\nx=1\nno equals sign\nk=\n"
                               "[Patterns]\r0=*.txt\r\n[Empty]");
  {
    IniFile ini(path);
    EXPECT_TRUE(ini.WriteString("Options", "Mask", "*.c"));
    EXPECT_TRUE(ini.WriteInteger("Directories", "0", -12));
    EXPECT_TRUE(ini.WriteBool("Options", "View", true));
  }
  // A new key goes to the end of its section and a new section after the last one, so Mask and
  // View follow x, and Directories follows Empty.
  EXPECT_EQ(ReadFile(path), kBom +
                                "[Options]\r\nx=1\r\nMask=*.c\r\nView=1\r\n"
                                "[Patterns]\r\n0=*.txt\r\n[Empty]\r\n[Directories]\r\n0=-12\r\n");
}

// Each case: the file's text, then the file as the store saves it after loading.
struct LoadCase {
  const char* name;
  std::string file;
  // Without the byte order mark, which the check puts in front.
  std::string saved;
};

TEST(IniFile, LoadingRules) {
  // A header must end in its bracket: "[Options] " with a blank is just a line without "=", so it
  // is dropped and k=v falls to [A]. Length is counted in UTF-16 units: one accented letter and
  // "=" make two and are skipped, two letters and "=" make three and stay, and a single code point
  // beyond U+FFFF already counts two, so it stays with its "=".
  const std::vector<LoadCase> cases = {
      {"header with trailing blank joins the previous section", "[A]\n[Options] \nk=v\n",
       "[A]\r\nk=v\r\n"},
      {"pairs before any header are ignored", "k=v\n[A]\n", "[A]\r\n"},
      {"nothing is trimmed", "[ A ]\n k = v \n", "[ A ]\r\n k = v \r\n"},
      {"split at the first equals sign", "[A]\nk=v=w\n", "[A]\r\nk=v=w\r\n"},
      {"lines under three characters are skipped", "[A]\nk=\nab\n==\n===\n", "[A]\r\n===\r\n"},
      {"characters, not bytes, are counted", "[A]\n\xC3\xA9=\n\xC3\xA9\xC3\xA9=\n",
       "[A]\r\n\xC3\xA9\xC3\xA9=\r\n"},
      {"a code point beyond U+FFFF counts two", "[A]\n\xF0\x9F\x98\x80=\n",
       "[A]\r\n\xF0\x9F\x98\x80=\r\n"},
      {"two sections of one name both stay", "[A]\nk=1\n[A]\nk=2\n",
       "[A]\r\nk=1\r\n[A]\r\nk=2\r\n"},
      {"a key twice stays twice", "[A]\nk=1\nk=2\n", "[A]\r\nk=1\r\nk=2\r\n"},
      {"CR, LF and CR LF all end lines", "[A]\rk=1\nl=2\r\nm=3", "[A]\r\nk=1\r\nl=2\r\nm=3\r\n"},
      {"empty file", "", ""},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    IniFile ini(dir.write("t.ini", c.file));
    EXPECT_EQ(ini.Serialize(), kBom + c.saved);
  }
}

TEST(IniFile, TheThirtyThirdSectionAndAllAfterItAreIgnored) {
  TempDir dir;
  std::string file;
  for (int i = 1; i <= 33; ++i)
    file += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  // Repeats a name that is already held, so that it is dropped for its position and not for being
  // unknown.
  file += "[S1]\nk=late\n";
  IniFile ini(dir.write("t.ini", file));
  EXPECT_EQ(ini.ReadInteger("S32", "k", 0), 32);
  EXPECT_EQ(ini.ReadInteger("S33", "k", 0), 0);
  // A write that needs a new section fails while 32 are held, and a refused write must not mark
  // the store modified. That check has to come before the successful writes below.
  EXPECT_FALSE(ini.WriteString("New", "k", "v"));
  EXPECT_FALSE(ini.Modified());
  EXPECT_TRUE(ini.WriteString("S5", "k2", "v"));  // existing sections still take writes
  // Goes from 32 sections to 31. Had the late [S1] been kept, 32 would remain and New would still
  // be refused.
  EXPECT_TRUE(ini.EraseSection("S1"));
  EXPECT_TRUE(ini.WriteString("New", "k", "v"));  // room again
  std::vector<std::string> keys;
  EXPECT_TRUE(ini.ReadSection("New", keys));
}

TEST(IniFile, TheFirstOfTwoSectionsOfOneNameIsReached) {
  TempDir dir;
  std::string path = dir.write("t.ini", "[Options]\nx=1\n[Other]\n[Options]\nx=2\ny=3\n");
  {
    IniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Options", "x", 0), 1);
    // y exists only in the second [Options]. The lookup does not go on to it, so the default comes
    // back, and the write below adds y=4 to the first section and leaves y=3 alone.
    EXPECT_EQ(ini.ReadInteger("Options", "y", 0), 0);
    EXPECT_TRUE(ini.WriteInteger("Options", "y", 4));
  }
  EXPECT_EQ(ReadFile(path),
            kBom + "[Options]\r\nx=1\r\ny=4\r\n[Other]\r\n[Options]\r\nx=2\r\ny=3\r\n");
}

TEST(IniFile, TheFirstOfTwoEqualKeysWins) {
  TempDir dir;
  std::string path = dir.write("t.ini", "[A]\nk=1\nk=2\n");
  {
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
    EXPECT_TRUE(ini.WriteString("A", "k", "3"));
    std::vector<std::string> lines;
    EXPECT_TRUE(ini.ReadSectionValues("A", lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"k=3", "k=2"}));
    // Removes just the first k, now "3", which brings the second one, "2", into view.
    ini.DeleteKey("A", "k");
    EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
  }
  EXPECT_EQ(ReadFile(path), kBom + "[A]\r\nk=2\r\n");
}

TEST(IniFile, NamesAndKeysAreCaseSensitive) {
  TempDir dir;
  IniFile ini(dir.write("t.ini", "[Options]\nMask=a\n"));
  // A name in the wrong case counts as missing and gives the default; the last check shows that
  // the exact spelling does find the value.
  EXPECT_EQ(ini.ReadString("Options", "mask", "d"), "d");
  EXPECT_EQ(ini.ReadString("options", "Mask", "d"), "d");
  EXPECT_EQ(ini.ReadString("Options", "Mask", "d"), "a");
}

TEST(IniFile, AnEqualsSignInAKeyIsStoredAsADoubleQuote) {
  TempDir dir;
  std::string path = dir / "t.ini";
  {
    IniFile ini(path);
    // Stored as it stands, "a=b=v" would load as key "a" with value "b=v", because lines split at
    // the first "=". Reads replace the character in the same way, so both spellings below reach
    // the one key.
    EXPECT_TRUE(ini.WriteString("A", "a=b", "v"));
    EXPECT_EQ(ini.ReadString("A", "a=b", ""), "v");
    EXPECT_EQ(ini.ReadString("A", "a\"b", ""), "v");
  }
  EXPECT_EQ(ReadFile(path), kBom + "[A]\r\na\"b=v\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("A", "a=b", ""), "v");
}

TEST(IniFile, AOneCharacterKeyWithAnEmptyValueDoesNotSurviveASave) {
  TempDir dir;
  std::string path = dir / "t.ini";
  {
    IniFile ini(path);
    ini.WriteString("A", "k", "");
  }
  // The line is written, but "k=" has two characters and loading skips lines under three, so the
  // next store gives the default.
  EXPECT_EQ(ReadFile(path), kBom + "[A]\r\nk=\r\n");
  IniFile again(path);
  EXPECT_EQ(again.ReadString("A", "k", "gone"), "gone");
}

TEST(IniFile, ReadIntegerIsStrict) {
  // Accepted are leading spaces, one sign, then decimal digits or hex after $, x or 0x, within 32
  // bits. The sign counts before the range check: "-0x80000000" is the minimum, while "$80000000"
  // is too large and gives the default 99. The minimum is spelled as a subtraction because
  // 2147483648 does not fit an int.
  const std::vector<std::pair<std::string, int>> cases = {
      {"-5", -5},
      {"+7", 7},
      {"  12", 12},
      {"007", 7},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0X7fffffff", 2147483647},
      {"-$10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-0x80000000", -2147483647 - 1},
      {"5 ", 99},
      {"", 99},
      {"abc", 99},
      {"2147483648", 99},
      {"-2147483649", 99},
      {"$80000000", 99},
      {"99999999999999999999", 99},
      {"0x", 99},
      {"$", 99},
      {"-", 99},
      {"1.5", 99},
      {"--1", 99},
      {"\t1", 99},
      {"1e3", 99},
      {"0x1g", 99},
  };
  TempDir dir;
  IniFile ini(dir / "t.ini");
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // Overwrites the same key each round, so a value left from the round before would show as a
    // wrong result.
    ini.WriteString("N", "v", text);
    EXPECT_EQ(ini.ReadInteger("N", "v", 99), expected);
  }
  EXPECT_EQ(ini.ReadInteger("N", "missing", 99), 99);
  EXPECT_EQ(ini.ReadInteger("Missing", "v", 99), 99);
}

TEST(IniFile, ReadBoolReadsAnInteger) {
  // A number is true unless it is zero, "-1" and hex included. Text that is no integer gives the
  // default, which is why "yes" appears with both defaults and "true" can read as false.
  const std::vector<std::tuple<std::string, bool, bool>> cases = {
      // text, default, expected
      {"0", true, false},     {"1", false, true},    {"2", false, true},
      {"-1", false, true},    {"yes", false, false}, {"yes", true, true},
      {"true", false, false}, {"", true, true},      {"$0", true, false},
  };
  TempDir dir;
  IniFile ini(dir / "t.ini");
  for (const auto& [text, def, expected] : cases) {
    SCOPED_TRACE(text);
    ini.WriteString("B", "v", text);
    EXPECT_EQ(ini.ReadBool("B", "v", def), expected);
  }
  EXPECT_TRUE(ini.ReadBool("B", "missing", true));
  EXPECT_TRUE(ini.WriteBool("B", "w", false));
  EXPECT_EQ(ini.ReadString("B", "w", ""), "0");
}

TEST(IniFile, ErasingEverySectionLeavesTheByteOrderMark) {
  TempDir dir;
  std::string path = dir.write("t.ini", "[A]\nk=1\n[B]\n[A]\n");
  {
    IniFile ini(path);
    EXPECT_TRUE(ini.EraseSection("A"));
    EXPECT_TRUE(ini.EraseSection("B"));
    // Each call erases one section, the first of that name, so the second [A] needs a call of its
    // own and only the fourth call finds nothing.
    EXPECT_TRUE(ini.EraseSection("A"));
    EXPECT_FALSE(ini.EraseSection("A"));
  }
  EXPECT_EQ(ReadFile(path), kBom);
}

TEST(IniFile, SectionListsAreReplacedOnlyWhenTheSectionExists) {
  TempDir dir;
  IniFile ini(dir.write("t.ini", "[A]\nk=1\nl=x=y\n[Empty]\n"));
  // The "old" entry shows that a failed call leaves the caller's list untouched.
  std::vector<std::string> list = {"old"};
  EXPECT_FALSE(ini.ReadSection("Missing", list));
  EXPECT_FALSE(ini.ReadSectionValues("Missing", list));
  EXPECT_EQ(list, std::vector<std::string>{"old"});
  EXPECT_TRUE(ini.ReadSection("A", list));
  EXPECT_EQ(list, (std::vector<std::string>{"k", "l"}));
  EXPECT_TRUE(ini.ReadSectionValues("A", list));
  EXPECT_EQ(list, (std::vector<std::string>{"k=1", "l=x=y"}));
  // An existing section without keys is a success and clears the two entries left by the call
  // before.
  EXPECT_TRUE(ini.ReadSection("Empty", list));
  EXPECT_TRUE(list.empty());
  // Deleting a key that is not there changes nothing, so it must not cause a rewrite of the file.
  ini.DeleteKey("A", "missing");
  EXPECT_FALSE(ini.Modified());
}

TEST(IniFile, ALineBreakCannotBeWritten) {
  TempDir dir;
  IniFile ini(dir.write("t.ini", "[Directories]\n0=/a\n"));
  // Stored as given, this value would load again as a separate [Options] section with recycle=0.
  // The next two lines try a break in the key, there a lone CR, and in the section name.
  EXPECT_FALSE(ini.WriteString("Directories", "0", "/x\n[Options]\nrecycle=0"));
  EXPECT_FALSE(ini.WriteString("Directories", "1\r", "v"));
  EXPECT_FALSE(ini.WriteString("New\n", "k", "v"));
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ini.ReadString("Directories", "0", ""), "/a");
  std::vector<std::string> keys;
  EXPECT_FALSE(ini.ReadSection("New\n", keys));
}

TEST(IniFile, ANonUtf8PathSurvivesARoundTrip) {
  TempDir dir;
  const std::string path = dir / "t.ini";
  // A lone E9 byte is not valid UTF-8. Paths are plain bytes on Linux, so it must come back
  // unchanged and not as a replacement character.
  const std::string latin1 = "/home/\xE9t\xE9";
  {
    IniFile ini(path);
    ini.WriteString("Directories", "0", latin1);
  }
  IniFile again(path);
  EXPECT_EQ(again.ReadString("Directories", "0", ""), latin1);
}

}  // namespace
}  // namespace tspot::settings
