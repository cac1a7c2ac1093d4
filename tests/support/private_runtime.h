// The program's runtime folder (XDG_RUNTIME_DIR: the single-instance lock,
// the letter slots) and settings folder (XDG_CONFIG_HOME) pointed into a
// test's own directory for the life of the object, so that the lock never
// meets another copy of the program and no setting of the machine is read
// or written.
#pragma once

#include <string>

#include "tests/support/scoped_env.h"

namespace zt::test {

class PrivateRuntime {
 public:
  explicit PrivateRuntime(const std::string& dir)
      : m_runtime("XDG_RUNTIME_DIR", dir.c_str()), m_config("XDG_CONFIG_HOME", dir.c_str()) {}

 private:
  ScopedEnv m_runtime;
  ScopedEnv m_config;
};

}  // namespace zt::test
