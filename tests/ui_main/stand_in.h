// Stand-ins for the programs diskformatter starts (xdg-open, pkexec): a
// script put first in PATH that records its arguments, and a scoped
// environment setting.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace zt {

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_.c_str(), old_.c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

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
