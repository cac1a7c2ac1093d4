/*
 * Counts nested listing scopes and keeps a generation number that remembered answers are compared
 * with. Opening or closing the outermost scope, or noting a drive write, moves the number on;
 * closing also releases the held descriptors and empties the registered stores.
 */
#include "disk/listing_scope.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace zt {
namespace {

int g_depth = 0;
uint64_t g_generation = 1;

std::map<std::string, int>& HeldDevices() {
  static std::map<std::string, int> held;
  return held;
}

// Built on first use, so a static store in another file can register whatever the initialisation
// order.
std::vector<ScopeEndForgetter*>& Forgetters() {
  static std::vector<ScopeEndForgetter*> forgetters;
  return forgetters;
}

}  // namespace

ScopeEndForgetter::ScopeEndForgetter() { Forgetters().push_back(this); }

ScopeEndForgetter::~ScopeEndForgetter() {
  auto& all = Forgetters();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

ListingScope::ListingScope() {
  if (g_depth++ == 0) ++g_generation;
}

ListingScope::~ListingScope() {
  if (--g_depth != 0) return;
  // Starting from generation 1, the first outermost scope makes it 2 on entry and 3 here.
  ++g_generation;
  for (const auto& [path, fd] : HeldDevices()) close(fd);
  HeldDevices().clear();
  for (ScopeEndForgetter* forgetter : Forgetters()) forgetter->ForgetAtScopeEnd();
}

bool ListingScope::Active() { return g_depth > 0; }

uint64_t ListingScope::Generation() { return g_generation; }

void NoteDriveWrite() { ++g_generation; }

void HoldBlockDeviceOpen(const std::string& path) {
  if (g_depth == 0 || HeldDevices().count(path) != 0) return;
  // A descriptor of its own, never a dup: a drive lock taken on the
  // caller's descriptor must not outlive the caller's close.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) HeldDevices().emplace(path, fd);
}

}  // namespace zt
