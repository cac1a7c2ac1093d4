// Resources linked into a program file: byte blobs found by a type name and a
// numeric id, the way a Windows program finds its "ZIPRES" 101 skin package.
//
// A ResourceModule is an immutable table over data that lives as long as the
// program (linked-in arrays), so a found resource never needs loading or
// freeing; LoadResource/FreeResource exist so that callers keep the usual
// find, load, size, lock, free order and so that tests can count loads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zt {

struct ResourceEntry {
  const char* type;  // string type, compared exactly ("ZIPRES")
  int id;            // numeric name (101)
  const std::uint8_t* data;
  std::size_t size;
};

class ResourceModule {
 public:
  // Every module registers itself while it lives, so that a module handle
  // held as an opaque pointer can be recognised (FromHandle).
  ResourceModule();
  explicit ResourceModule(std::span<const ResourceEntry> entries);
  ~ResourceModule();
  ResourceModule(const ResourceModule&) = delete;
  ResourceModule& operator=(const ResourceModule&) = delete;

  // The entry of that type and id, or null.
  const ResourceEntry* Find(int id, const char* type) const;

  // The module an opaque module handle stands for: a live module is itself;
  // null or any other handle (the program's own instance) is the program
  // file, ProgramResources().
  static const ResourceModule* FromHandle(const void* handle);

 private:
  std::span<const ResourceEntry> m_entries;
};

// The module of the running program: every resource embedded at build time.
const ResourceModule* ProgramResources();

using HRSRC = const ResourceEntry*;
using HGLOBAL = const ResourceEntry*;

// Null when the module is null or holds no such resource.
HRSRC FindResourceA(const ResourceModule* module, int id, const char* type);
// Null for a null resource. Counts every successful load (see ResourceLoadCount).
HGLOBAL LoadResource(const ResourceModule* module, HRSRC resource);
// 0 for a null resource.
std::size_t SizeofResource(const ResourceModule* module, HRSRC resource);
// Start of the bytes of a loaded resource, or null.
const void* LockResource(HGLOBAL loaded);
// Nothing to release: the bytes belong to the program image.
void FreeResource(HGLOBAL loaded);

// Number of LoadResource calls that succeeded in this process.
std::size_t ResourceLoadCount();

}  // namespace zt
