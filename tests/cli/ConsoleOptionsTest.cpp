/*
 * Checks how a command line becomes options, how the help text is wrapped, and how a string of
 * arbitrary bytes is written as JSON. The parsing tests go through one helper that builds an
 * argument vector, fills a ConsoleOptions and returns the error text, where an empty string means
 * success. Separate command lines get a fresh object, so no case sees the settings of an earlier
 * one. The help and JSON tests call their functions directly and look at the text returned.
 */
#include "cli/ConsoleOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/JsonText.h"

namespace {

using namespace tspot::cli;
using tspot::platform::JsonString;

// args is taken by value, so the pointers in argv are writable and last until the parser returns;
// what o keeps has to be a copy. There is no closing null pointer, so the count alone bounds the
// vector.
std::string Parse(std::vector<std::string> args, ConsoleOptions& o) {
  std::vector<char*> argv{const_cast<char*>("tspot")};
  for (auto& a : args) argv.push_back(a.data());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o);
}

TEST(ConsoleOptions, DefaultsAreTheWindowsDefaults) {
  ConsoleOptions o;
  EXPECT_EQ(Parse({"--list", "/a", "/b"}, o), "");
  EXPECT_TRUE(o.list);
  EXPECT_TRUE(o.search.SubDirectories);
  // --check-links is the negation of this field: the default true turns false when it is given.
  EXPECT_TRUE(o.search.LeaveLinksUnexamined);
  EXPECT_FALSE(o.search.IgnoreLinks || o.search.IncludeEmpty || o.search.SameName);
  EXPECT_EQ(o.search.CompareFirstMib, "");
  EXPECT_TRUE(o.search.UseCache);
  EXPECT_EQ(o.roots, (std::vector<std::string>{"/a", "/b"}));
}

TEST(ConsoleOptions, EveryOption) {
  ConsoleOptions o;
  EXPECT_EQ(Parse({"/r", "--mask", "*.jpg", "--no-subdirs", "--check-links", "--ignore-links",
                   "--include-empty", "--same-name", "--compare-first=3", "--format", "json", "-q",
                   "-0", "--no-cache", "--", "--list"},
                  o),
            "");
  EXPECT_EQ(o.search.MaskPatterns, "*.jpg");
  EXPECT_FALSE(o.search.SubDirectories);
  EXPECT_FALSE(o.search.LeaveLinksUnexamined);
  EXPECT_TRUE(o.search.IgnoreLinks && o.search.IncludeEmpty && o.search.SameName && o.quiet);
  EXPECT_TRUE(o.null);
  EXPECT_FALSE(o.search.UseCache);
  EXPECT_EQ(o.search.CompareFirstMib, "3");
  EXPECT_EQ(o.format, OutputFormat::kJson);
  EXPECT_FALSE(o.list);  // after "--" it is a root
  EXPECT_EQ(o.roots, (std::vector<std::string>{"/r", "--list"}));
}

TEST(ConsoleOptions, BadUsage) {
  // "99999999999" is made of digits alone but exceeds a 32-bit int, whose maximum is 2147483647;
  // such a number is refused rather than cut to fit.
  for (std::vector<std::string> args :
       std::vector<std::vector<std::string>>{{"--bogus"},
                                             {"--mask"},
                                             {"--format", "xml"},
                                             {"--compare-first", "abc"},
                                             {"--compare-first", "1.5"},
                                             {"--compare-first", "99999999999"},
                                             {"--quiet=1"},
                                             {"--null=1"}}) {
    ConsoleOptions o;
    EXPECT_NE(Parse(args, o), "") << args[0];
  }
  ConsoleOptions o;
  EXPECT_EQ(Parse({"--compare-first", "-2"}, o), "");  // 0 and below: the whole file
}

// The messages of a bad command line, the first mistake in argv order told.
TEST(ConsoleOptions, BadUsageIsToldInOurWords) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The rows with two mistakes fix the order of checking: a wrong value is told where it stands,
  // so "--format xml --bogus" names the format and "--bogus --format xml" names the unknown
  // option. Checking the values after the whole line was read would break the first. The row "-q0"
  // shows that short options cannot be joined.
  const Case cases[] = {
      {{"--bogus", "/r"}, "unknown option \"--bogus\""},
      {{"/r", "-x"}, "unknown option \"-x\""},
      {{"--bogus=3"}, "unknown option \"--bogus=3\""},
      {{"--mask"}, "--mask needs a value (TEXT)"},
      {{"--list", "--keep-rule"}, "--keep-rule needs a value (RULE)"},
      {{"--quiet=1"}, "--quiet takes no value"},
      {{"--list=true"}, "--list takes no value"},
      {{"--format", "xml"}, "--format is text or json, not \"xml\""},
      {{"--format=xml", "--batch", "move"}, "--format is text or json, not \"xml\""},
      {{"--format", "xml", "--bogus"}, "--format is text or json, not \"xml\""},
      {{"--format", "xml", "--quiet=1"}, "--format is text or json, not \"xml\""},
      {{"--bogus", "--format", "xml"}, "unknown option \"--bogus\""},
      {{"-q0"}, "unknown option \"-q0\""},
      {{"---x"}, "unknown option \"---x\""},
      {{"/r", "-5"}, "unknown option \"-5\""},
      {{"--batch", "move", "--format=xml"},
       "--batch is delete, hardlink, symlink, shortcut, clone or copy, not \"move\""},
      {{"--compare-first", "1.5"},
       "--compare-first needs a whole number of mebibytes, not \"1.5\""},
      {{"--keep="}, "--keep needs a folder"},
      {{"--keep-rule", "biggest"},
       "--keep-rule is first, oldest, newest, shortest-path or longest-path, not \"biggest\""},
  };
  for (const Case& c : cases) {
    ConsoleOptions o;
    EXPECT_EQ(Parse(c.args, o), c.error) << c.args[0];
  }
}

// A value option takes the next argument whatever it looks like; "--name=" gives it an empty
// value; "-" and anything after "--" are roots.
TEST(ConsoleOptions, ValuesAndRootsAsWritten) {
  ConsoleOptions o;
  // The first --mask takes "-0" and the second replaces it with "--quiet", so neither null nor
  // quiet is set. The first "--" ends the options; the second one and the empty string after it
  // are roots.
  EXPECT_EQ(Parse({"--mask", "-0", "--mask", "--quiet", "-", "--keep", "/k1", "--keep=/k2",
                   "--format", "json", "--format=text", "--compare-first=-1", "--", "-q", "--", ""},
                  o),
            "");
  EXPECT_EQ(o.search.MaskPatterns, "--quiet");
  EXPECT_FALSE(o.quiet);
  EXPECT_FALSE(o.null);
  // --keep collects its values, where --mask and --format keep the last one.
  EXPECT_EQ(o.keep.keepFolders, (std::vector<std::string>{"/k1", "/k2"}));
  EXPECT_EQ(o.format, OutputFormat::kText);  // the last one given
  EXPECT_EQ(o.search.CompareFirstMib, "-1");
  EXPECT_EQ(o.roots, (std::vector<std::string>{"-", "-q", "--", ""}));
  ConsoleOptions d;
  // As a value, "--" does not end the options. In the same way --keep swallows "--keep=x" as a
  // folder name, which leaves one keep folder, not two.
  EXPECT_EQ(Parse({"--mask", "--", "x", "--keep", "--keep=x"}, d), "");
  EXPECT_EQ(d.search.MaskPatterns, "--");
  EXPECT_EQ(d.roots, (std::vector<std::string>{"x"}));
  EXPECT_EQ(d.keep.keepFolders.size(), 1u);
  ConsoleOptions e;
  // -h and --version do not stop the parsing: the options behind them are still recorded. An empty
  // mask is accepted, unlike an empty --keep.
  EXPECT_EQ(Parse({"--mask=", "-h", "--version", "--undo", "--journal", "--yes", "--dry-run",
                   "--trash", "--batch=clone", "--keep-rule", "oldest"},
                  e),
            "");
  EXPECT_EQ(e.search.MaskPatterns, "");
  EXPECT_TRUE(e.help && e.version && e.undo && e.journal && e.batch.yes && e.batch.dryRun &&
              e.batch.trash);
  EXPECT_EQ(e.batch.mode, tspot::actions::BatchMode::Clone);
  EXPECT_EQ(e.keep.rule, tspot::engine::KeepRule::Oldest);
}

// The help is wrapped to the width given (the terminal's), keeping every option and the texts
// around them.
TEST(ConsoleOptions, HelpWrapsToTheWidthAndKeepsItsContent) {
  for (const size_t columns : {40u, 60u, 80u, 200u}) {
    const std::string help = UsageText(columns);
    // This line has 37 characters and so fits even the narrowest width, 40.
    EXPECT_EQ(help.rfind("Usage: tspot --list [options] ROOT...\n", 0), 0u) << columns;
    size_t start = 0, longest = 0;
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = help.substr(start, end - start);
      // A word longer than the width stands alone (the JSON example's longest "word").
      if (line.find(' ', line.find_first_not_of(' ')) != std::string::npos)
        longest = std::max(longest, line.size());
    }
    // The bound is strict: at width 40 a line of several words has at most 39 bytes.
    EXPECT_LT(longest, columns) << help;
    // The words of each text survive the wrapping.
    std::string flat;
    // Turns newlines into spaces, shrinks runs of spaces to one and drops leading ones, so a
    // phrase is found wherever it was wrapped or padded.
    for (char c : help) {
      if (c == '\n') c = ' ';
      if (c != ' ' || (!flat.empty() && flat.back() != ' ')) flat += c;
    }
    for (const char* words :
         {"--list search without the window and print the groups", "-0, --null",
          "-h, --help show this help", "--keep DIR files under DIR are always kept",
          "--format text|json output format (default text)", "--compare-first MIB",
          "(bash reads it back as the exact name)", "Exit status: 0 when the search ran",
          "3 when some folder or file could not be read (each is named on standard error): the "
          "report covers what could be read.",
          "\"surrogateescape\" does, so that the exact bytes can be recovered."})
      EXPECT_NE(flat.find(words), std::string::npos) << columns << ": " << words << "\n" << help;
  }
  EXPECT_EQ(UsageText(80).find("ROOT TEXT"), std::string::npos);  // the roots are no option
}

TEST(JsonText, EscapesAndKeepsEveryByte) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain/path.txt", "\"plain/path.txt\""},
      {"q\"b\\s\n\t\x01", "\"q\\\"b\\\\s\\n\\t\\u0001\""},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xf0\x9f\x98\x80\""},
      {"bad\xff", "\"bad\\udcff\""},
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},             // overlong "/"
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},  // an encoded surrogate
      {"\xe2\x82", "\"\\udce2\\udc82\""},             // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out);
}

}  // namespace

namespace {

// What a search looks at: hidden names, size bounds, excluded folders, across the roots, and
// the saved result the window opens.
TEST(ConsoleOptions, SearchScopeOptions) {
  ConsoleOptions d;
  EXPECT_EQ(Parse({"--list", "/r"}, d), "");
  EXPECT_FALSE(d.search.IncludeHidden || d.search.AcrossRoots);
  // -1 means no bound, a value no file size can have. It is not accepted as typed input:
  // "--max-size -1" is among the errors below.
  EXPECT_EQ(d.search.MinSize, -1);
  EXPECT_EQ(d.search.MaxSize, -1);
  EXPECT_TRUE(d.search.ExcludeFolders.empty());
  EXPECT_EQ(d.open, "");

  ConsoleOptions o;
  EXPECT_EQ(Parse({"--list", "--hidden", "--min-size", "10k", "--max-size=2G", "--exclude",
                   "node_modules", "--exclude=/a/b*", "--across", "/r", "--open", "f.json"},
                  o),
            "");
  EXPECT_TRUE(o.search.IncludeHidden && o.search.AcrossRoots);
  EXPECT_EQ(o.search.MinSize, 10240);
  // 2 * 2^30 = 2147483648 is one more than a 32-bit int holds, hence the shift on an int64_t.
  EXPECT_EQ(o.search.MaxSize, int64_t{2} << 30);
  EXPECT_EQ(o.search.ExcludeFolders, (std::vector<std::string>{"node_modules", "/a/b*"}));
  EXPECT_EQ(o.open, "f.json");
  EXPECT_EQ(o.roots, std::vector<std::string>{"/r"});

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const std::string sizes = "a number of bytes, or a number with k, M, G or T (1k = 1024 bytes)";
  // A missing value and an empty one are told apart: "--min-size" at the end lacks its value,
  // while "--max-size=" has an empty one that is not a size. A pattern of slashes alone is refused
  // like an empty one.
  const Case cases[] = {
      {{"--min-size", "10x"}, "--min-size needs " + sizes + ", not \"10x\""},
      {{"--max-size", "-1"}, "--max-size needs " + sizes + ", not \"-1\""},
      {{"--max-size="}, "--max-size needs " + sizes + ", not \"\""},
      {{"--min-size"}, "--min-size needs a value (SIZE)"},
      {{"--exclude", ""}, "--exclude needs a folder name or path pattern, not \"\""},
      {{"--exclude", "//"}, "--exclude needs a folder name or path pattern, not \"//\""},
      {{"--open="}, "--open needs a file"},
      {{"--hidden=yes"}, "--hidden takes no value"},
      {{"--across=1"}, "--across takes no value"},
  };
  for (const Case& c : cases) {
    ConsoleOptions bad;
    EXPECT_EQ(Parse(c.args, bad), c.error) << c.args[0];
  }
}

TEST(ConsoleOptions, HelpListsTheSearchScopeOptions) {
  // The text is searched without flattening, so an option and its value name have to stand on one
  // line at this width.
  const std::string help = UsageText(100);
  for (const char* option : {"--hidden", "--min-size SIZE", "--max-size SIZE", "--exclude PATTERN",
                             "--across", "--open FILE"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
}

}  // namespace
