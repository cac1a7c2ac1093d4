/*
 * Looks up linked-in resource entries by type and id, and keeps a list of the modules now alive.
 * Constructors add a module to that list and the destructor takes it out, so FromHandle can test a
 * pointer before using it. The free functions hand the same entry pointer from find through load
 * to lock; of these, only LoadResource changes state, by raising a counter.
 */
#include "ui/resource_table.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace zt {

namespace {
std::atomic<std::size_t> g_loads{0};

// A function-local static is built on first use, so modules constructed during static
// initialization can register in any order.
std::vector<const ResourceModule*>& LiveModules() {
  static std::vector<const ResourceModule*> modules;
  return modules;
}
}  // namespace

ResourceModule::ResourceModule() { LiveModules().push_back(this); }

ResourceModule::ResourceModule(std::span<const ResourceEntry> entries) : m_entries(entries) {
  LiveModules().push_back(this);
}

ResourceModule::~ResourceModule() {
  auto& modules = LiveModules();
  modules.erase(std::remove(modules.begin(), modules.end(), this), modules.end());
}

const ResourceModule* ResourceModule::FromHandle(const void* handle) {
  const auto& modules = LiveModules();
  // The handle is compared by address only, so an unknown pointer is never dereferenced.
  if (handle != nullptr && std::find(modules.begin(), modules.end(), handle) != modules.end()) {
    return static_cast<const ResourceModule*>(handle);
  }
  return ProgramResources();
}

const ResourceEntry* ResourceModule::Find(int id, const char* type) const {
  if (type == nullptr) return nullptr;
  // With duplicate entries the first one wins.
  for (const ResourceEntry& e : m_entries) {
    if (e.id == id && std::strcmp(e.type, type) == 0) return &e;
  }
  return nullptr;
}

HRSRC FindResourceA(const ResourceModule* module, int id, const char* type) {
  return module != nullptr ? module->Find(id, type) : nullptr;
}

HGLOBAL LoadResource(const ResourceModule* module, HRSRC resource) {
  if (module == nullptr || resource == nullptr) return nullptr;
  ++g_loads;
  return resource;
}

std::size_t SizeofResource(const ResourceModule* module, HRSRC resource) {
  return module != nullptr && resource != nullptr ? resource->size : 0;
}

const void* LockResource(HGLOBAL loaded) { return loaded != nullptr ? loaded->data : nullptr; }

void FreeResource(HGLOBAL) {}

std::size_t ResourceLoadCount() { return g_loads.load(); }

}  // namespace zt
