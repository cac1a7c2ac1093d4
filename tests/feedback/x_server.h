// A private X server (Xvfb) for one test, so that window searches and
// keyboard focus can never meet windows of tests running at the same time.
// The server ends with the object.
#ifndef ZT_TESTS_FEEDBACK_X_SERVER_H_
#define ZT_TESTS_FEEDBACK_X_SERVER_H_

#include <chrono>
#include <string>

#include "child_process.h"

namespace zt::test {

class PrivateXServer {
 public:
  PrivateXServer() = default;
  // Lets the server remove its socket and lock file.
  ~PrivateXServer() { m_server.Terminate(std::chrono::seconds(3)); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Starts Xvfb on a display number it picks itself; false when it did not
  // come up within a minute (a loaded machine can take seconds).
  bool Start(const Environment& env);
  // ":N" once started.
  const std::string& Display() const { return m_display; }

 private:
  ChildProcess m_server;
  std::string m_display;
};

}  // namespace zt::test

#endif  // ZT_TESTS_FEEDBACK_X_SERVER_H_
