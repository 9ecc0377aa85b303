// How the text report writes names: escaped for a terminal, unchanged for a pipe or a file,
// NUL-ended with -0; the summary line's place in each form.
#include "cli/TerminalText.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/ReportWriter.h"
#include "engine/SearchResult.h"

namespace {

using namespace tspot::cli;

// Hostile and harmless names: what a terminal shows, and (implicitly) the bytes a pipe gets.
struct Name {
  const char* label;
  std::string bytes;
  // The expected text joins shell quoting pieces: '...' for ordinary runs and $'...' for escaped
  // bytes, so ESC becomes $'\\033' with its octal value.
  std::string onTerminal;
};

// Order matters: the writer test puts even positions in one group and odd ones in the other. In
// the C1 case the literal is split because a hex escape takes in all hex digits after it, so
// \x9b31 would be read as one number. A lone quote leaves a name bare; it becomes '\'' only when
// another byte forces quoting.
const Name kNames[] = {
    {"plain", "/d/a b.txt", "/d/a b.txt"},
    {"valid non-ASCII", "/d/caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80",
     "/d/caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"},
    {"escape sequence", "/d/ctl\x1b[31mred", "'/d/ctl'$'\\033''[31mred'"},
    {"bell", "/d/\x07", "'/d/'$'\\a'"},
    {"line break", "/d/a\nb", "'/d/a'$'\\n''b'"},
    {"tab and CR together", "/d/a\t\rb", "'/d/a'$'\\t\\r''b'"},
    {"DEL", "/d/\x7f", "'/d/'$'\\177'"},
    {"C1 control (CSI)",
     "/d/\xc2\x9b"
     "31m",
     "'/d/'$'\\302\\233''31m'"},
    {"invalid UTF-8", "/d/bad\xff.bin", "'/d/bad'$'\\377''.bin'"},
    {"cut-short sequence", "/d/\xe2\x82", "'/d/'$'\\342\\202'"},
    {"quote beside a control", "/d/it's\n", "'/d/it'\\''s'$'\\n'"},
    {"quote alone", "/d/it's", "/d/it's"},
    {"leading control", "\x1b", "$'\\033'"},
};

TEST(TerminalText, EscapesWhatWouldDriveTheTerminal) {
  for (const Name& n : kNames) EXPECT_EQ(TerminalText(n.bytes), n.onTerminal) << n.label;
}

// The bytes a writer puts on a stream.
std::string Written(TextPaths paths, bool toOtherStream, std::string* other = nullptr) {
  tspot::engine::SearchResult eng;
  std::vector<int> first, second;
  for (const Name& n : kNames) {
    auto& list = (eng.FileRecords.size() % 2 == 0) ? first : second;
    // The size before the append is the index of the record about to be added, so records 0, 2, 4
    // go to the first group and 1, 3, 5 to the second.
    list.push_back(static_cast<int>(eng.FileRecords.size()));
    eng.FileRecords.emplace_back(n.bytes);
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  {
    // With a null last argument the summary is expected on `out`, after the groups. The writer's
    // scope ends before either stream is read.
    ReportWriter w(out, OutputFormat::kText, true, paths, toOtherStream ? err : nullptr);
    w.Begin(tspot::engine::SearchOptions{});
    w.Group(eng, first);
    w.Group(eng, second);
    w.End(eng);
  }
  auto read = [](std::FILE* f) {
    std::string s;
    std::rewind(f);
    // `c` is an int so that the byte 0xff in the invalid UTF-8 name is not mistaken for EOF.
    for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
    std::fclose(f);
    return s;
  };
  std::string errText = read(err);
  if (other) *other = errText;
  return read(out);
}

TEST(TerminalText, ReportOnATerminalAPipeAndWithNull) {
  // No search ran on the result, so the counts are zero and the size texts between the signs are
  // blank.
  const std::string summary = "0 groups, 0 files,  +  =  bytes\nReclaimable: 0 bytes\n";
  std::string lines, terminal, null;
  for (size_t k = 0; k < std::size(kNames); k += 2) {
    lines += kNames[k].bytes + "\n";
    terminal += kNames[k].onTerminal + "\n";
    // A char is appended here; the literal "\0" would count as an empty string and add nothing.
    null += kNames[k].bytes + '\0';
  }
  lines += "\n";
  terminal += "\n";
  // One more NUL ends the group, so names a and b give a, NUL, b, NUL, NUL.
  null += '\0';
  for (size_t k = 1; k < std::size(kNames); k += 2) {
    lines += kNames[k].bytes + "\n";
    terminal += kNames[k].onTerminal + "\n";
    null += kNames[k].bytes + '\0';
  }
  null += '\0';

  EXPECT_EQ(Written(TextPaths::kLines, false), lines + "\n" + summary);
  EXPECT_EQ(Written(TextPaths::kTerminal, false), terminal + "\n" + summary);
  std::string err;
  EXPECT_EQ(Written(TextPaths::kNull, true, &err), null);
  EXPECT_EQ(err, summary);
}

}  // namespace
