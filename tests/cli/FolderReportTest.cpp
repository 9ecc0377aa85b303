// Runs the built tspot with --folders on a small tree and checks the text and JSON it prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/TspotProcess.h"
#include "tests/support/TempDir.h"

namespace {

using tspot::test::ReadFile;
using tspot::test::TempDir;

using Ran = tspot::test::TspotRun;

using tspot::test::RunTspot;

// GTEST_SKIP returns from the function it stands in, so the macro belongs directly in a test body.
// It comes first so that no tree is written when there is no binary to run.
#define REQUIRE_BIN() \
  if (!tspot::test::TspotBuilt()) GTEST_SKIP() << "tspot is not built"

// A and B equal; D holds A's files in another layout; C holds a file of its own.
struct Tree {
  TempDir t;
  Tree() {
    // "first file" is 10 bytes and "second file, longer" is 19, so A, B and D hold 29 bytes each.
    // Changing either text changes the sizes expected below.
    for (const char* d : {"A", "B"}) {
      t.write(std::string(d) + "/one.txt", "first file");
      t.write(std::string(d) + "/sub/two.txt", "second file, longer");
    }
    t.write("C/one-copy.txt", "first file");
    // No other folder has this text, so C counts as contained nowhere, although its one-copy.txt
    // matches A/one.txt.
    t.write("C/three.txt", "third");
    t.write("D/a.txt", "first file");
    t.write("D/b.txt", "second file, longer");
  }
};

TEST(FolderReport, TextListsTopmostGroupsThenContainedFolders) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  const Ran run = RunTspot({"--list", "--folders", tree.t.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  // A/sub and B/sub are equal too, but must not show because their parents already do. D's files
  // also have copies in B, yet the report names A alone.
  EXPECT_EQ(run.out, r + "A/\n" + r + "B/\n" +
                         "\nContained in other folders (each folder's files all have copies in "
                         "the second):\n\n" +
                         r + "D/\n  in " + r + "A/\n" +
                         "\n1 group of equal folders, 2 folders, 29 + 29 = 58 bytes, 1 contained "
                         "in other folders\n");
}

TEST(FolderReport, JsonGivesFilesAndSizes) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  const Ran run = RunTspot({"--list", "--folders", "--format", "json", tree.t.path()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  // A const JSON array does not check its index, so the test has to stop here if the list is
  // empty.
  ASSERT_EQ(j["folders"].size(), 1u);
  EXPECT_EQ(j["folders"][0]["number"], 1);
  EXPECT_EQ(j["folders"][0]["files"], 2);
  EXPECT_EQ(j["folders"][0]["size"], 29);
  EXPECT_EQ(j["folders"][0]["paths"], (std::vector<std::string>{r + "A/", r + "B/"}));
  ASSERT_EQ(j["contained_in"].size(), 1u);
  EXPECT_EQ(j["contained_in"][0]["folder"], r + "D/");
  EXPECT_EQ(j["contained_in"][0]["in"], r + "A/");
  EXPECT_EQ(j["contained_in"][0]["files"], 2);
  EXPECT_EQ(j["summary"]["groups"], 1);
  EXPECT_EQ(j["summary"]["folders"], 2);
  EXPECT_EQ(j["options"]["folders"], true);
}

TEST(FolderReport, NullListsGroupsOnlyAndBatchIsRefused) {
  REQUIRE_BIN();
  Tree tree;
  const std::string r = tree.t.path() + "/";
  Ran run = RunTspot({"--list", "--folders", "-0", tree.t.path()});
  EXPECT_EQ(run.status, 0) << run.err;
  // A NUL ends each path and one more closes the group. Added as a char it is kept, whereas a "\0"
  // literal would append nothing.
  EXPECT_EQ(run.out, r + "A/" + '\0' + r + "B/" + '\0' + '\0');
  run = RunTspot({"--list", "--folders", "--batch", "delete", "--yes", tree.t.path()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("--folders goes without --batch"), std::string::npos) << run.err;
}

}  // namespace
