// Stand-ins for the programs diskformatter starts (xdg-open, pkexec): a
// script put first in PATH that records its arguments. The scoped
// environment setting comes from tests/support.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/scoped_env.h"

namespace zt {

using test::ScopedEnv;

// A stand-in program `name` in dir that writes its arguments, one a line,
// to dir/name.args and exits with `code`.
inline void WriteStandIn(const std::string& dir, const std::string& name, int code) {
  const std::string path = dir + "/" + name;
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << path
                      << ".args.tmp'\n/bin/mv '" << path << ".args.tmp' '" << path
                      << ".args'\nexit " << code << "\n";
  chmod(path.c_str(), 0755);
}

inline std::string ReadArgs(const std::string& path) {
  // The stand-in runs on its own; wait for its file (not a timing check).
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(path);
    if (in) {
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "<none>";
}

}  // namespace zt
