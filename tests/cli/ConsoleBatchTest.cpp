// The console batch in-process (question, dry run, failures, exit status), and through the
// built tspot when there is one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

#include "actions/Ops.h"
#include "cli/ConsoleBatch.h"
#include "cli/ConsoleOptions.h"
#include "tests/cli/TspotProcess.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace {

using namespace tspot::cli;
using tspot::actions::BatchMode;
using tspot::test::ListedSearch;
using tspot::test::ReadFile;
using tspot::test::TempDir;

// Looks at the name itself through lstat, so a symbolic link gives its own inode and not its
// target's; a path that cannot be examined gives 0. The device is not compared, so equal numbers
// mean one file just for names on the same file system.
ino_t Inode(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Two groups: a/one = b/one, a/two = b/two = c/two.
struct Searched {
  TempDir t;
  ListedSearch search;
  // These references point into search, so search has to be declared, and thus built, before them.
  tspot::engine::SearchResult& eng = search.eng;
  tspot::actions::ResultLists& host = search.lists;
  // The sizes, 5 and 7 bytes, keep the two sets apart. The search runs here, after the writes, so
  // a test starts with filled results.
  Searched() {
    t.write("a/one", "first");
    t.write("b/one", "first");
    t.write("a/two", "second!");
    t.write("b/two", "second!");
    t.write("c/two", "second!");
    search.Run({t.path()});
  }
};

// Runs the batch with `answer` on its input; returns the exit status and what it printed.
struct Outcome {
  // In these tests 0 means done, or a dry run without trouble; 1 a failure, a group left alone or
  // a question answered with no; and 2 a refusal to start.
  int status;
  std::string out, err;
};
Outcome BatchOn(tspot::engine::SearchResult& eng, tspot::actions::ResultLists& host,
                BatchRequest req, bool interactive, const std::string& answer = "") {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  std::fputs(answer.c_str(), in);
  // The answer was written through the same stream, so the position must go back to the start;
  // otherwise the batch would read end of file at once.
  std::rewind(in);
  Outcome r;
  r.status = RunConsoleBatch(eng, host, req, {in, out, err, interactive});
  // Closes the stream after reading it, so it works once per file. The rewind is needed because
  // the batch left the position behind its last output.
  auto slurp = [](std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    std::fclose(f);
    return text;
  };
  std::fclose(in);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}
Outcome Batch(Searched& s, BatchRequest req, bool interactive, const std::string& answer = "") {
  return BatchOn(s.eng, s.host, req, interactive, answer);
}

TEST(ConsoleBatch, OptionsAndModes) {
  const char* args[] = {"tspot", "--list",    "--batch", "hardlink",
                        "--yes", "--dry-run", "--trash", "/x"};
  ConsoleOptions o;
  // 8 counts the program name too. The array has no closing null pointer, so the parser has to
  // stop by the count.
  EXPECT_EQ(ParseCommandLine(8, const_cast<char**>(args), o), "");
  EXPECT_EQ(o.batch.mode, BatchMode::HardLink);
  EXPECT_TRUE(o.batch.yes && o.batch.dryRun && o.batch.trash);
  const char* bad[] = {"tspot", "--list", "--batch=move", "/x"};
  ConsoleOptions o2;
  EXPECT_EQ(ParseCommandLine(4, const_cast<char**>(bad), o2),
            "--batch is delete, hardlink, symlink, shortcut, clone or copy, not \"move\"");
  // The last row shows that the words are case-sensitive: one that is not known gives None.
  const std::pair<const char*, BatchMode> modes[] = {
      {"delete", BatchMode::Delete},   {"hardlink", BatchMode::HardLink},
      {"symlink", BatchMode::SymLink}, {"shortcut", BatchMode::Shortcut},
      {"copy", BatchMode::Copy},       {"clone", BatchMode::Clone},
      {"Delete", BatchMode::None}};
  for (const auto& [text, mode] : modes) EXPECT_EQ(ParseBatchMode(text), mode) << text;
}

TEST(ConsoleBatch, DryRunPrintsWhatItWouldDoAndTouchesNothing) {
  Searched s;
  // The second value is yes and the third dryRun. A dry run goes ahead with neither --yes nor a
  // terminal.
  Outcome r = Batch(s, {BatchMode::HardLink, false, true, false}, false);
  EXPECT_EQ(r.status, 0) << r.err;
  const TempDir& t = s.t;
  EXPECT_EQ(r.out, "would hard link: " + t / "b/one" + " -> " + t / "a/one" + "\n" +
                       "would hard link: " + t / "b/two" + " -> " + t / "a/two" + "\n" +
                       "would hard link: " + t / "c/two" + " -> " + t / "a/two" + "\n");
  // The first file of each group is kept, so groups of 2 and 3 files leave 1 + 2 = 3 to change.
  EXPECT_EQ(r.err, "tspot: 2 groups, 3 files would be changed (dry run: nothing was touched)\n");
  EXPECT_NE(Inode(t / "b/one"), Inode(t / "a/one"));
  EXPECT_NE(Inode(t / "c/two"), Inode(t / "a/two"));
}

TEST(ConsoleBatch, APartialGroupIsMarkedAndTheLateDifferenceNamedInTheDryRun) {
  TempDir t;
  // 1 << 20 bytes is 1 MiB, so both files are 1048577 bytes long and differ in their last byte,
  // just past the part that the search compares.
  const std::string head(1 << 20, 'h');
  const std::string k = t.write("a/k", head + "A"), late = t.write("b/late", head + "B");
  ListedSearch search;
  tspot::engine::SearchResult& eng = search.eng;
  tspot::actions::ResultLists& host = search.lists;
  search.opts.CompareFirstMib = "1";
  search.Run({t.path()});
  ASSERT_EQ(eng.GroupsRecorded, 1);
  eng.PartialLimit = 1 << 20;  // as the group finder records a cut comparison
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int status =
      RunConsoleBatch(eng, host, {BatchMode::Delete, false, true, false}, {stdin, out, err, false});
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);
  std::fclose(err);
  // Status 1 although a dry run changes nothing: it makes the full comparison ahead and foretells
  // the failure the real batch would meet.
  EXPECT_EQ(status, 1);
  EXPECT_EQ(text,
            "note: the groups were compared over the first 1 MiB only; each file is compared in "
            "full with the kept file before it is changed\n"
            "would fail: " +
                late +
                " differs from the kept file after the first 1 MiB and was "
                "left as it is\n");
  EXPECT_EQ(ReadFile(late), head + "B");
}

TEST(ConsoleBatch, WithoutATerminalItAsksForYes) {
  Searched s;
  Outcome r = Batch(s, {BatchMode::Delete, false, false, false}, false);
  // A refusal gives 2, while a question answered with no gives 1, so a script can tell them apart.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "tspot: Ready to delete all equal files except the first one?\n"
            "tspot: refused: there is no terminal to ask on; give --yes to run the batch, or "
            "--dry-run to see what it would do\n");
  EXPECT_EQ(ReadFile(s.t / "b/one"), "first");
}

TEST(ConsoleBatch, TheQuestionOnTheTerminal) {
  {
    Searched s;
    Outcome r = Batch(s, {BatchMode::Delete, false, false, false}, true, "n\n");
    EXPECT_EQ(r.status, 1);
    // The question goes to standard error and ends without a newline. The next message follows on
    // the same line here because nothing echoes the typed answer into the file.
    EXPECT_EQ(
        r.err,
        "Ready to delete all equal files except the first one? [y/N] tspot: nothing changed\n");
    EXPECT_EQ(ReadFile(s.t / "b/one"), "first");
  }
  {
    Searched s;
    Outcome r = Batch(s, {BatchMode::Delete, false, false, false}, true, "Yes\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "delete: " + s.t / "b/one\n" + "delete: " + s.t / "b/two\n" +
                         "delete: " + s.t / "c/two\n");
    EXPECT_EQ(ReadFile(s.t / "a/one"), "first");
    EXPECT_FALSE(std::ifstream(s.t / "b/one").good());
  }
}

TEST(ConsoleBatch, AFailureIsPrintedWithTheWindowsTextAndStopsWithStatusOne) {
  Searched s;
  tspot::actions::Ops o = tspot::actions::SystemOps();
  std::string c = s.t / "c/";
  // real takes a copy of the present function before the assignment replaces it, so the lambda can
  // still make true links. The result is an error number: EXDEV when the second path lies under
  // c/, which the prefix test finds, and otherwise whatever the real call returns.
  o.hardLink = [real = o.hardLink, c](const std::string& e, const std::string& n) {
    return n.rfind(c, 0) == 0 ? EXDEV : real(e, n);
  };
  Outcome r = Batch(s, {BatchMode::HardLink, true, false, false, o}, false);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error in Echoframe:\nCouldn't create hard link to\n" + c +
                       "two\n\nInvalid cross-device link\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("the batch stopped at a failure"), std::string::npos);
  // b/two was linked before c/two failed, and that link stays: a failure does not roll back the
  // files already done.
  EXPECT_EQ(Inode(s.t / "b/two"), Inode(s.t / "a/two"));
  EXPECT_EQ(ReadFile(c + "two"), "second!");
}

#ifdef TSPOT_BIN
// The built program: the report, then the batch, with its exit status.
TEST(ConsoleBatch, ThroughTheProgram) {
  TempDir t;
  t.write("a/x", "same");
  t.write("b/x", "same");
  // The shared runner gives each run a journal and a cache of its own, never the user's.
  tspot::test::TspotRun last;
  auto run = [&](std::vector<std::string> args) {
    last = tspot::test::RunTspot(args);
    return last.status;
  };
  EXPECT_EQ(run({"--list", "--batch", "symlink", t.path()}), 2);
  EXPECT_NE(last.err.find("refused"), std::string::npos);
  EXPECT_EQ(run({"--list", "--dry-run", t.path()}), 2);  // --dry-run needs --batch
  EXPECT_EQ(run({"--list", "--batch", "symlink", "--dry-run", t.path()}), 0);
  EXPECT_NE(last.out.find("would symbolic link: " + t / "b/x"), std::string::npos);
  EXPECT_EQ(run({"--list", "--batch", "symlink", "--yes", t.path()}), 0);
  char buf[4096];
  // readlink adds no closing null and returns -1 on failure, so the string is built from n; a
  // failure gives an empty string, which fails the comparison.
  ssize_t n = ::readlink((t / "b/x").c_str(), buf, sizeof buf);
  EXPECT_EQ(std::string(buf, n > 0 ? static_cast<size_t>(n) : 0), t / "a/x");
}
#endif

}  // namespace

namespace {

// A file edited in place (same size) between the search and the batch: its group is named as
// left alone, counts as refused, and the group listed after it is acted on once only.
TEST(ConsoleBatch, AGroupEditedAfterTheSearchIsNamedAndNoGroupIsActedOnTwice) {
  TempDir t;
  t.write("a/1", "11");
  t.write("b/1", "11");
  t.write("a/2", "222");
  t.write("b/2", "222");
  t.write("a/3", "3333");
  t.write("b/3", "3333");
  ListedSearch search;
  tspot::engine::SearchResult& eng = search.eng;
  tspot::actions::ResultLists& host = search.lists;
  search.Run({t.path()});
  ASSERT_EQ(host.GroupCount(), 3);
  // "2x2" is as long as "222", so the change cannot be told from the size.
  t.write("b/2", "2x2");
  const Outcome r = BatchOn(eng, host, {BatchMode::Delete, true, false, false}, false);
  const std::string &o = r.out, &e = r.err;
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(o, "delete: " + t / "b/1\n" + "delete: " + t / "b/3\n");
  EXPECT_NE(e.find("was left as it is:\n"), std::string::npos) << e;
  EXPECT_NE(e.find(t / "b/2" + "\nhas changed since the search"), std::string::npos) << e;
  // 3 counts the groups including the one left alone; 2 counts the files deleted, b/1 and b/3.
  EXPECT_NE(e.find("tspot: 3 groups, 2 files changed\n"), std::string::npos) << e;
  EXPECT_NE(e.find("tspot: 1 group left alone"), std::string::npos) << e;
  EXPECT_EQ(ReadFile(t / "a/2"), "222");
  EXPECT_EQ(ReadFile(t / "b/2"), "2x2");
  EXPECT_EQ(ReadFile(t / "a/3"), "3333");
}

}  // namespace
