// One environment variable set (or removed) for the life of the object and
// put back as it was afterwards, so that a test's settings never leak into
// the next one. Header-only: suites that link nothing of tests/support can
// use it too.
#pragma once

#include <cstdlib>
#include <string>

namespace zt::test {

class ScopedEnv {
 public:
  // value nullptr removes the variable.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
      m_old = old;
      m_hadOld = true;
    }
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_hadOld)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::string m_old;
  bool m_hadOld = false;
};

}  // namespace zt::test
