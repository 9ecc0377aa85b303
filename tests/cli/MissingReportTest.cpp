// Runs the built tspot binary with --missing-from on small trees.
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "tests/cli/TspotProcess.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

using Result = tspot::test::TspotRun;

using tspot::test::RunTspot;

// The skip is a return, so inside a helper function it would leave just the helper and the test
// would run on.
#define REQUIRE_BIN() \
  if (!tspot::test::TspotBuilt()) GTEST_SKIP() << "tspot is not built"

// ref holds copies of root/a (renamed, elsewhere) and a near-copy of root/b (last byte).
struct Tree {
  TempDir t;
  Tree() {
    t.write("ref/photos/renamed.jpg", "picture bytes");
    // This text and the one in root/b are both 11 bytes long, so size cannot tell them apart:
    // root/b is found missing only if the contents are compared.
    t.write("ref/b", "near copy 1");
    t.write("root/a", "picture bytes");
    t.write("root/b", "near copy 2");
    t.write("root/sub/c", "only here, a longer one");
  }
};

TEST(MissingReport, TextListsOnePathALineThenTheSummary) {
  REQUIRE_BIN();
  Tree tr;
  const Result r = RunTspot({"--list", "--missing-from", tr.t / "ref", tr.t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  // root/a is not listed because its bytes exist as ref/photos/renamed.jpg; name and folder do not
  // matter. The total is 11 bytes for root/b plus 23 for root/sub/c, which gives 34.
  EXPECT_EQ(r.out, tr.t / "root/b\n" + tr.t / "root/sub/c\n\n2 of 3 files under " +
                       tr.t / "root have no copy under " + tr.t / "ref, 34 bytes\n")
      << r.err;
}

TEST(MissingReport, NullSeparatedPathsAndTheSummaryOnStandardError) {
  REQUIRE_BIN();
  Tree tr;
  const Result r = RunTspot({"--list", "-0", "--missing-from=" + tr.t / "ref", tr.t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The one-character strings are needed because a "\0" literal would be read as empty. The last
  // path is ended by a NUL too, and comparing the whole output proves that the summary is not
  // mixed into it.
  EXPECT_EQ(r.out,
            tr.t / "root/b" + std::string(1, '\0') + tr.t / "root/sub/c" + std::string(1, '\0'));
  EXPECT_NE(r.err.find("2 of 3 files under"), std::string::npos) << r.err;
}

TEST(MissingReport, JsonListsPathSizeAndIdentity) {
  REQUIRE_BIN();
  Tree tr;
  const Result r =
      RunTspot({"--list", "--format", "json", "--missing-from", tr.t / "ref", tr.t / "root"});
  // Parsing throws on text that is not JSON, so a failed run stops here and shows its error output
  // instead.
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["format"], "tspot missing list");
  EXPECT_EQ(j["options"]["missing_from"], tr.t / "ref");
  ASSERT_EQ(j["missing"].size(), 2u);
  EXPECT_EQ(j["missing"][0]["path"], tr.t / "root/b");
  EXPECT_EQ(j["missing"][0]["size"], 11);
  // The inode number is up to the file system, so just its type can be checked.
  EXPECT_TRUE(j["missing"][0]["ino"].is_number());
  EXPECT_EQ(j["summary"]["files"], 3);
  EXPECT_EQ(j["summary"]["missing"], 2);
  EXPECT_EQ(j["summary"]["missing_bytes"], 34);
  EXPECT_EQ(j["summary"]["contained"], false);
}

// Nothing missing: the report says the root is contained in the reference folder.
TEST(MissingReport, EmptyAnswerSaysEveryFileHasACopy) {
  REQUIRE_BIN();
  TempDir t;
  t.write("ref/x", "one");
  // This file has no counterpart under root. Extra reference files neither change the answer nor
  // add to the "1 file searched" below.
  t.write("ref/y", "two!");
  t.write("root/copy-of-x", "one");
  const Result r = RunTspot({"--list", "--missing-from", t / "ref", t / "root"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Every file under " + t / "root has a copy under " + t / "ref (1 file searched)\n");
  const Result j = RunTspot({"--list", "--format=json", "--missing-from", t / "ref", t / "root"});
  EXPECT_EQ(nlohmann::json::parse(j.out)["summary"]["contained"], true);
}

// A reference folder that is not there would make every file "missing": refused.
TEST(MissingReport, BadUsage) {
  REQUIRE_BIN();
  Tree tr;
  // Spelling out the first vector's type lets the outer braces become a list of vectors. The cases
  // are an absent folder, a file in place of a folder, an empty value, and two options that are
  // refused together with this one.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--list", "--missing-from", tr.t / "nowhere", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "root/a", tr.t / "root"},
        {"--list", "--missing-from=", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "ref", "--batch", "delete", tr.t / "root"},
        {"--list", "--missing-from", tr.t / "ref", "--across", tr.t / "root"}}) {
    const Result r = RunTspot(args);
    // Index 2 exists even in the shortest case, which has three entries; a new case needs at least
    // as many.
    EXPECT_EQ(r.status, 2) << args[2];
    EXPECT_TRUE(r.out.empty());
  }
}

}  // namespace
