// The helpers and fixtures of the whole runs with standard output redirected,
// shared by the portable runs and the POSIX-only ones.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <vector>

#include "support/files.h"
#include "support/process.h"
#include "support/pty_screen.h"

namespace paxlor {
namespace {

using test::ReadFile;
using test::RunRedirected;
using test::WriteFile;

class RunTest : public test::BbsFixture {
 protected:
  test::ProcessResult Run(const std::vector<std::string>& environment = {}) {
    return RunRedirected({Home()}, Node(), environment);
  }
};

}  // namespace
}  // namespace paxlor
