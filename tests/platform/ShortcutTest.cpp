// Shortcut reading against real Windows shortcuts and damaged input, and writing then reading
// back our own shortcuts.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Shortcut.h"
#include "tests/support/TempDir.h"

namespace tspot::platform {
namespace {

using test::ReadFile;
using test::TempDir;

// Shortcut samples kept with the tests (tests/data/lnk, see the README there).
std::string SamplesDir() {
  return TSPOT_TEST_DATA "/lnk";
}

// Each character adds six bits to acc, and a byte is taken out as soon as eight are there. For
// "TAAA", T is 19; the first A makes 12 bits, 1216, and 1216 >> 4 is 76, or 0x4C, the first byte
// of a shortcut; the rest gives two zero bytes. Fewer than eight bits left at the end are dropped.
std::string Base64Decode(std::string_view text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v = value(c);
    if (v < 0) continue;  // line breaks and "=" padding
    acc = acc << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>(acc >> bits & 0xFF);
    }
  }
  return out;
}

// The samples are stored as base64 text; a raw shortcut (starting with its header size
// 0x4C) is taken as it is.
std::string LoadSample(const std::string& name) {
  std::string raw = ReadFile(SamplesDir() + "/" + name);
  // The length is given because a plain literal would end at its first NUL.
  if (raw.size() >= 4 && raw.compare(0, 4, std::string("L\0\0\0", 4)) == 0) return raw;
  return Base64Decode(raw);
}

struct Sample {
  std::string name;
  std::string relative;  // as stored, with "\"
};

// A missing file gives no rows rather than an error, which is why the first test to use the table
// checks the row count. Columns are split at the first tab; comments, blank lines and lines
// without a tab are passed over.
std::vector<Sample> LoadTable() {
  std::ifstream in(SamplesDir() + "/relative-paths.tsv");
  std::vector<Sample> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    rows.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return rows;
}

// Turns the stored path into the expected answer: for folder /x/y and "..\a.txt" it joins
// /x/y/../a.txt and gets /x/a.txt. An empty stored path stays empty, meaning that no target is
// expected.
std::string Resolve(const std::string& folder, std::string rel) {
  if (rel.empty()) return {};
  for (char& c : rel)
    if (c == '\\') c = '/';
  return LexicallyNormal(folder + "/" + rel);
}

bool Damaged(const std::string& name) {
  return name.rfind("decoding_error", 0) == 0 || name.rfind("invalid_date", 0) == 0;
}

TEST(ShortcutTest, RealSamplesGiveTheirRelativePath) {
  auto table = LoadTable();
  ASSERT_EQ(table.size(), 34u) << "relative-paths.tsv not found under " << SamplesDir();
  TempDir tmp;
  std::string folder = tmp.mkdir("a/b/c/d/e/f/g");
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    std::string bytes = LoadSample(row.name);
    ASSERT_GT(bytes.size(), 0x4Cu);
    std::string got = ShortcutTarget(tmp.write("a/b/c/d/e/f/g/" + row.name, bytes));
    EXPECT_EQ(got, ParseShortcutTarget(bytes, folder + "/"));
    if (!Damaged(row.name)) {
      EXPECT_EQ(got, Resolve(folder, row.relative));
    }
  }
}

// The folder given stands for the one holding the shortcut and decides the answer: sample7.lnk,
// read eight folders deep, leads seven up to /1. A trailing slash changes nothing, while a
// relative folder gives no answer.
TEST(ShortcutTest, KnownSamplesResolveAsDocumented) {
  struct Case {
    const char* name;
    const char* folder;
    const char* target;
  } cases[] = {
      {"microsoft_example.lnk", "/x/y", "/x/y/a.txt"},
      {"microsoft_example.lnk", "/x/y/", "/x/y/a.txt"},
      {"sample2.lnk", "/x/y/z", "/x"},
      {"broken_link_info.lnk", "/u/v/w", "/Program Files/xt/xt.exe"},
      {"sample7.lnk", "/1/2/3/4/5/6/7/8",
       "/1/ProgramData/V\xD0\x9A_DJ/V\xD0\x9A_DJ.exe"},  // Cyrillic capital KA
      {"extra_data.lnk", "/home/u/Desktop", "/home/u/AppData/Roaming/.minecraft"},
      {"network_info.lnk", "/x", ""},
      {"microsoft_example.lnk", "relative/folder", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.folder);
    EXPECT_EQ(ParseShortcutTarget(LoadSample(c.name), c.folder), c.target);
  }
  // The stored base64 text itself is no shortcut.
  EXPECT_EQ(ParseShortcutTarget(ReadFile(SamplesDir() + "/sample.lnk"), "/x"), "");
}

// Every prefix of a file either fails or already holds the whole answer.
void CheckPrefixes(const std::string& bytes, const std::string& folder) {
  std::string full = ParseShortcutTarget(bytes, folder);
  for (size_t n = 0; n < bytes.size(); ++n) {
    // A copy of exactly n bytes, so AddressSanitizer sees any read past the end.
    std::vector<char> copy(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    // An empty result counts as a refusal. A non-empty one must equal the full answer, so a path
    // read only in part is caught.
    std::string got = ParseShortcutTarget(std::string_view(copy.data(), n), folder);
    if (!got.empty()) {
      ASSERT_EQ(got, full) << "prefix of " << n << " bytes";
    }
  }
}

TEST(ShortcutTest, TruncatedFilesNeverOverRead) {
  for (const auto& row : LoadTable()) {
    std::string bytes = LoadSample(row.name);
    if (bytes.size() > 8192) continue;  // the large sample adds time, not coverage
    SCOPED_TRACE(row.name);
    CheckPrefixes(bytes, "/x/y");
  }
  std::string ours;
  ASSERT_EQ(BuildShortcut("/t/d\xC3\xA9j\xC3\xA0 vu/file.txt", "/t/other", ours), 0);
  CheckPrefixes(ours, "/t/other");
  // The target is still found without the last byte, so the loop above does meet prefixes that
  // give an answer.
  EXPECT_EQ(ParseShortcutTarget(ours.substr(0, ours.size() - 1), "/t/other"),
            "/t/d\xC3\xA9j\xC3\xA0 vu/file.txt");
}

// Offsets in a shortcut written for /t/file.txt from folder /t (no IDList, LinkInfo at 0x4C).
constexpr size_t kFlags = 0x14, kLinkInfo = 0x4C;
// These are the places of four-byte fields. Where a field holds an offset, that offset counts from
// kLinkInfo, not from the start of the file. kLiBaseU is 0x4C + 28 = 0x68.
constexpr size_t kLiHeaderSize = kLinkInfo + 4, kLiBase = kLinkInfo + 16,
                 kLiSuffix = kLinkInfo + 24, kLiBaseU = kLinkInfo + 28, kLiSuffixU = kLinkInfo + 32;

// The value is little-endian, so the loop starts at the highest byte. The cast to unsigned char
// keeps a byte such as 0xFF from being sign-extended over the bits above it. The caller keeps at +
// 3 inside b.
uint32_t GetU32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}
void SetU32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xFF);
}

TEST(ShortcutTest, HostileFieldsAreRefused) {
  std::string good;
  ASSERT_EQ(BuildShortcut("/t/file.txt", "/t", good), 0);
  // Read from another folder, the relative path gives /p/file.txt: that tells which of the
  // two answers the reader took.
  const std::string local = "/t/file.txt", relative = "/p/file.txt";
  // The intact file prefers the local path from LinkInfo, so an answer of relative below means
  // that LinkInfo was turned down.
  ASSERT_EQ(ParseShortcutTarget(good, "/p"), local);
  const uint32_t liSize = GetU32(good, kLinkInfo);
  // The relative path's two-byte count follows LinkInfo directly, and the size in LinkInfo covers
  // its own four bytes too.
  const size_t relAt = kLinkInfo + liSize;

  struct Case {
    const char* what;
    std::function<void(std::string&)> mutate;
    std::string expected;
  } cases[] = {
      {"header size", [](std::string& b) { SetU32(b, 0, 0x4D); }, ""},
      {"class id", [](std::string& b) { b[4] ^= 1; }, ""},
      {"IDList past the end",
       [](std::string& b) {
         // Bit 0x1 claims an ID list, so the two bytes at 0x4C are read as its length, now 0xFFFF
         // or 65535, far more than the file holds.
         SetU32(b, kFlags, GetU32(b, kFlags) | 0x1);
         b[kLinkInfo] = b[kLinkInfo + 1] = '\xFF';
       },
       ""},
      {"LinkInfo size huge", [](std::string& b) { SetU32(b, kLinkInfo, 0xFFFFFFFF); }, ""},
      {"LinkInfo size tiny", [](std::string& b) { SetU32(b, kLinkInfo, 3); }, ""},
      {"LinkInfo header past its end", [](std::string& b) { SetU32(b, kLiHeaderSize, 0xFFFFFFF0); },
       relative},
      // Without the Unicode offset the code-page pair is used.
      {"code-page form alone", [](std::string& b) { SetU32(b, kLiBaseU, 0); }, local},
      {"code-page base offset past the end",
       [](std::string& b) {
         // With the Unicode offset at zero the reader turns to the code-page fields; without this
         // step the damage to them would go unseen.
         SetU32(b, kLiBaseU, 0);
         SetU32(b, kLiBase, 0x7FFFFFFF);
       },
       relative},
      {"code-page suffix offset into the header",
       [](std::string& b) {
         SetU32(b, kLiBaseU, 0);
         // Offset 4 lies inside LinkInfo but in its header, so a check against the end alone would
         // let it pass.
         SetU32(b, kLiSuffix, 4);
       },
       relative},
      {"code-page base unterminated",
       [liSize](std::string& b) {
         SetU32(b, kLiBaseU, 0);
         SetU32(b, kLiBase, liSize - 1);
       },
       relative},
      {"Unicode suffix offset into the header", [](std::string& b) { SetU32(b, kLiSuffixU, 8); },
       relative},
      {"Unicode base unterminated", [liSize](std::string& b) { SetU32(b, kLiBaseU, liSize - 1); },
       relative},
      {"Unicode base with a lone surrogate",
       [](std::string& b) {
         // The stored offset counts from LinkInfo. The bytes 00 DC form the unit 0xDC00, a low
         // surrogate with no high one before it, which is not valid UTF-16.
         size_t at = kLinkInfo + GetU32(b, kLiBaseU);
         b[at] = '\x00';
         b[at + 1] = '\xDC';
       },
       relative},
      {"LinkInfo ignored by flag",
       [](std::string& b) { SetU32(b, kFlags, GetU32(b, kFlags) | 0x100); }, relative},
      {"relative count past the end, LinkInfo ignored",
       [relAt](std::string& b) {
         // Flag 0x100 takes the local path away, so the damaged count leaves no answer at all; the
         // next case has the same damage without the flag and still gives the local path.
         SetU32(b, kFlags, GetU32(b, kFlags) | 0x100);
         b[relAt] = b[relAt + 1] = '\xFF';
       },
       ""},
      {"relative count past the end, local path intact",
       [relAt](std::string& b) { b[relAt] = b[relAt + 1] = '\xFF'; }, local},
      {"name string claimed but absent",
       [](std::string& b) { SetU32(b, kFlags, GetU32(b, kFlags) | 0x100 | 0x4); }, ""},
      // An ID list is then claimed where the LinkInfo starts: its size field taken for the
      // list's length sends every later field out of place, and nothing consistent is left.
      {"every flag set", [](std::string& b) { SetU32(b, kFlags, 0xFFFFFFFF); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    c.mutate(bytes);
    // Unlike a std::string, the vector has no NUL after its last byte, so a read one past the end
    // is visible to AddressSanitizer.
    std::vector<char> exact(bytes.begin(), bytes.end());
    std::string got = ParseShortcutTarget(std::string_view(exact.data(), exact.size()), "/p");
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ShortcutTest, ReaderRefusesWhatIsNoSmallRegularFile) {
  TempDir tmp;
  std::string good;
  ASSERT_EQ(BuildShortcut("/t/file.txt", tmp.path(), good), 0);
  // This is one byte over the limit. The parser accepts the padded bytes, so the empty answer for
  // big.lnk comes from the file reader's size limit; cut to exactly kMaxShortcutBytes, the file is
  // read.
  std::string big = good + std::string(kMaxShortcutBytes + 1 - good.size(), '\0');
  EXPECT_EQ(ParseShortcutTarget(big, tmp.path()), "/t/file.txt");
  EXPECT_EQ(ShortcutTarget(tmp.write("big.lnk", big)), "");
  EXPECT_EQ(ShortcutTarget(tmp.write("fits.lnk", big.substr(0, kMaxShortcutBytes))), "/t/file.txt");
  EXPECT_EQ(ShortcutTarget(tmp.mkdir("dir.lnk")), "");
  ASSERT_EQ(::mkfifo((tmp / "fifo.lnk").c_str(), 0600), 0);
  EXPECT_EQ(ShortcutTarget(tmp / "fifo.lnk"), "");  // and does not wait for a writer
  EXPECT_EQ(ShortcutTarget(tmp / "missing.lnk"), "");
  EXPECT_EQ(ShortcutTarget(""), "");
}

TEST(ShortcutTest, WrittenShortcutsReadBackExactly) {
  TempDir tmp;
  tmp.mkdir("links/deep");
  tmp.mkdir("kept");
  // The mask can be read only by setting it, so the old value is put back at once.
  mode_t mask = ::umask(022);
  ::umask(mask);
  struct Case {
    std::string target;
    std::string lnk;
    bool relativeToo;  // the relative path alone also reads back
  } cases[] = {
      {tmp / "kept/plain.txt", tmp / "links/plain.txt.lnk", true},
      {tmp / "kept/with blanks  \xC3\xBC\xE6\x97\xA5\xF0\x9F\x98\x80.txt",
       tmp / "links/deep/blanks.lnk", true},
      {tmp / "links/deep/same folder", tmp / "links/deep/same.lnk", true},
      {tmp / "kept/bad\xFF\xFE name\xC3", tmp / "links/bad.lnk", false},
      {tmp / "kept/back\\slash", tmp / "links/slash.lnk", false},
      {"/", tmp / "links/root.lnk", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lnk);
    ASSERT_EQ(CreateShortcut(c.target, c.lnk), 0);
    EXPECT_EQ(ShortcutTarget(c.lnk), c.target);
    struct stat st;
    ASSERT_EQ(::stat(c.lnk.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

    // With the LinkInfo marked as ignored only the relative path is left.
    std::string bytes = ReadFile(c.lnk);
    SetU32(bytes, kFlags, GetU32(bytes, kFlags) | 0x100);
    std::string folder(DirPart(c.lnk));
    // The relative path cannot carry two of the targets: one holds bytes that are not UTF-8, and
    // in the other a backslash in the name would be read as a folder separator.
    EXPECT_EQ(ParseShortcutTarget(bytes, folder), c.relativeToo ? c.target : "");
  }
}

TEST(ShortcutTest, RelativePathUsesWindowsForm) {
  std::string bytes;
  ASSERT_EQ(BuildShortcut("/a/b/x.txt", "/a/c/d", bytes), 0);
  std::string rel = "..\\..\\b\\x.txt";
  std::string wide;
  for (char c : rel) wide += std::string{c, '\0'};
  // The string is stored as a two-byte count of characters, not bytes, and then as UTF-16LE: 13
  // characters here, so 0D 00 and 26 bytes of text.
  std::string expected = std::string{static_cast<char>(rel.size()), '\0'} + wide;
  EXPECT_NE(bytes.find(expected), std::string::npos);
  ASSERT_EQ(BuildShortcut("/a/b/x.txt", "/a/b/", bytes), 0);
  EXPECT_NE(bytes.find(std::string(".\0\\\0x\0", 6)), std::string::npos);
}

TEST(ShortcutTest, WriterRefusesBadInputAndExistingNames) {
  TempDir tmp;
  std::string existing = tmp.write("taken.lnk", "keep me");
  EXPECT_EQ(CreateShortcut("/t/file.txt", existing), EEXIST);
  EXPECT_EQ(ReadFile(existing), "keep me");

  ASSERT_EQ(::symlink("nowhere", (tmp / "dangling.lnk").c_str()), 0);
  EXPECT_EQ(CreateShortcut("/t/file.txt", tmp / "dangling.lnk"), EEXIST);
  EXPECT_FALSE(FileExists(tmp / "nowhere"));

  EXPECT_EQ(CreateShortcut("/t/file.txt", tmp / "no/such/folder.lnk"), ENOENT);
  EXPECT_EQ(CreateShortcut("relative.txt", tmp / "rel.lnk"), EINVAL);
  EXPECT_EQ(CreateShortcut("", tmp / "empty.lnk"), EINVAL);
  EXPECT_EQ(CreateShortcut(std::string("/t/nul\0x", 8), tmp / "nul.lnk"), EINVAL);
  EXPECT_EQ(CreateShortcut("/" + std::string(40000, 'x'), tmp / "long.lnk"), ENAMETOOLONG);
  EXPECT_EQ(CreateShortcut("/t/file.txt", ""), ENOENT);
  for (const char* name : {"rel.lnk", "empty.lnk", "nul.lnk", "long.lnk"})
    EXPECT_FALSE(LStat(tmp / name)) << name;
}

TEST(ShortcutTest, FailedWriteRemovesThePartialFile) {
  TempDir tmp;
  // A file-size limit below the shortcut's size makes write() stop part way (EFBIG).
  struct sigaction ignore = {}, old = {};
  // SIGXFSZ ends the process by default; ignored, it lets write() fail with EFBIG instead.
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit small = saved;
  // The limit of 40 bytes is less than the 0x4C = 76 bytes of the header alone. Only the soft
  // limit is lowered, so it can be raised again without privileges.
  small.rlim_cur = 40;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The limit and the signal setting hold for the whole process, so both are restored before the
  // checks, whose failure output may go to a file.
  int err = CreateShortcut("/t/file.txt", tmp / "partial.lnk");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::sigaction(SIGXFSZ, &old, nullptr);
  EXPECT_EQ(err, EFBIG);
  EXPECT_FALSE(LStat(tmp / "partial.lnk"));
}

}  // namespace
}  // namespace tspot::platform
