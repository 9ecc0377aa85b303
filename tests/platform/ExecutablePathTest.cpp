/*
 * Checks that the running program's path and folder exist and agree with each other.
 */
#include "platform/ExecutablePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace tspot::platform;

TEST(ExecutablePath, NamesTheRunningProgramAndItsFolder) {
  const std::string exe = ExecutablePath();
  ASSERT_FALSE(exe.empty());
  // Tied to the test binary's file name; building it under another name fails here and in the join
  // below.
  EXPECT_EQ(exe.substr(exe.rfind('/') + 1), "tspot_platform_tests");
  struct stat st;
  ASSERT_EQ(::stat(exe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));

  const std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_NE(dir.back(), '/');
  EXPECT_EQ(exe, dir + "/tspot_platform_tests");
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
