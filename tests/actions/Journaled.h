#pragma once
// A journaled batch on real files, for the journal and undo tests: files of three groups (one
// with a name that is not UTF-8) and one unique file, on a disk volume where the home trash
// takes them; searched as the window searches, then handed to actions that journal into a
// private journal file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "actions/Journal.h"
#include "actions/ListActionHost.h"
#include "actions/Undo.h"
#include "tests/actions/Fixture.h"
#include "tests/support/ListedSearch.h"
#include "tests/support/TempDir.h"

namespace tspot::test {

struct Journaled {
  using Journal = actions::Journal;
  using UndoPlan = actions::UndoPlan;
  using UndoResult = actions::UndoResult;
  using UndoOutcome = actions::UndoOutcome;
  DiskDir d;
  TempDir state;
  std::string journalPath = state / "Orlivane/journal.jsonl";
  std::shared_ptr<Journal> journal = std::make_shared<Journal>(journalPath, "test");
  ListedSearch search;
  tspot::engine::SearchResult& eng = search.eng;
  tspot::actions::ResultLists& list = search.lists;
  actions::ListActionHost host{eng, list};
  std::map<std::string, std::string> before;  // every file's bytes before the batch

  // `prepare` changes the files before the search sees them.
  explicit Journaled(const std::function<void(const DiskDir&)>& prepare = {}) {
    for (const auto& [rel, bytes] :
         std::map<std::string, std::string>{{"a/one", "first group"},
                                            {"b/one", "first group"},
                                            {"c/one \xff copy", "first group"},
                                            {"a/two", "second group!"},
                                            {"b/two", "second group!"},
                                            {"a/alone", "unique"}}) {
      before[d.write(rel, bytes)] = bytes;
    }
    // Old times, so that a file's own time is told from the kept file's.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ::utimensat(AT_FDCWD, (d / "b/two").c_str(), old, 0);
    if (prepare) prepare(d);
    search.Run({d.path()});
    host.SetJournal(journal);
  }

  UndoPlan Plan() const {
    auto plan = actions::LastRun(Journal::Read(journalPath));
    if (!plan) throw std::runtime_error("no run in the journal");
    return *plan;
  }
  UndoResult Undo(std::vector<UndoOutcome>* outcomes = nullptr) {
    return actions::RunUndo(Plan(), journal.get(), actions::SystemOps(), [&](const UndoOutcome& o) {
      if (outcomes) outcomes->push_back(o);
    });
  }
  void ExpectAllBack() const {
    for (const auto& [path, bytes] : before) {
      EXPECT_EQ(LinkText(path), "") << path;
      EXPECT_EQ(ReadFile(path), bytes) << path;
    }
  }
};

}  // namespace tspot::test
