#include "cli/ConsoleOptions.h"

#include <gtest/gtest.h>

#include "platform/JsonText.h"

namespace {

using namespace tspot::cli;
using tspot::platform::JsonString;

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
  EXPECT_TRUE(o.search.DoNotCheck);
  EXPECT_FALSE(o.search.IgnoreLinks || o.search.IncludeEmpty || o.search.SameName);
  EXPECT_EQ(o.search.Mb, "");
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
  EXPECT_EQ(o.search.MaskEdit, "*.jpg");
  EXPECT_FALSE(o.search.SubDirectories);
  EXPECT_FALSE(o.search.DoNotCheck);
  EXPECT_TRUE(o.search.IgnoreLinks && o.search.IncludeEmpty && o.search.SameName && o.quiet);
  EXPECT_TRUE(o.null);
  EXPECT_FALSE(o.search.UseCache);
  EXPECT_EQ(o.search.Mb, "3");
  EXPECT_EQ(o.format, OutputFormat::kJson);
  EXPECT_FALSE(o.list);  // after "--" it is a root
  EXPECT_EQ(o.roots, (std::vector<std::string>{"/r", "--list"}));
}

TEST(ConsoleOptions, BadUsage) {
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
