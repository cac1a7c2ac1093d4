// The span of one disk-list refresh, during which facts read from a drive
// may be reused instead of read again.
//
// Building the disk list asks the same questions several times (the volume
// list and the enumeration both probe every drive; the partition model
// probes every partition for its file system and again for its label).
// Inside a ListingScope such answers are remembered; any write to a drive
// through this program forgets them, and outside a scope nothing is
// remembered at all, so a probe after a format always reads the disk.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zt {

class ListingScope {
 public:
  ListingScope();
  ~ListingScope();
  ListingScope(const ListingScope&) = delete;
  ListingScope& operator=(const ListingScope&) = delete;

  static bool Active();
  // Changes whenever remembered answers become invalid.
  static uint64_t Generation();
};

// Called before this program writes to any drive.
void NoteDriveWrite();

// Keeps the block device at path open (read-only, a descriptor of its own)
// until the outermost scope ends; nothing outside a scope. The kernel drops
// the cache of a block device when its last opener closes it, so without
// this every open of a listing would read the device afresh (on a loop
// device each miss is a round trip to its worker); with it the listing's
// probes, table reads and space figures share one warm cache.
void HoldBlockDeviceOpen(const std::string& path);

// A store of answers that the end of the outermost listing scope empties:
// nothing it holds could be used again, and its memory goes back before the
// views built from the listing are made.
class ScopeEndForgetter {
 public:
  ScopeEndForgetter();
  virtual ~ScopeEndForgetter();
  ScopeEndForgetter(const ScopeEndForgetter&) = delete;
  ScopeEndForgetter& operator=(const ScopeEndForgetter&) = delete;

  virtual void ForgetAtScopeEnd() = 0;
};

// Answers remembered within the current listing scope, by key. Find gives
// nothing outside a scope or once the generation has moved on (a write, or
// a new scope); Remember does nothing outside a scope. The end of the
// outermost scope empties the store, so no answer outlives the listing that
// read it.
template <typename Key, typename Value>
class ListingScopeCache : public ScopeEndForgetter {
 public:
  const Value* Find(const Key& key) {
    if (!ListingScope::Active()) {
      m_entries.clear();
      return nullptr;
    }
    auto it = m_entries.find(key);
    if (it == m_entries.end() || it->second.generation != ListingScope::Generation())
      return nullptr;
    return &it->second.value;
  }

  void Remember(const Key& key, Value value) {
    if (!ListingScope::Active()) return;
    m_entries[key] = Entry{ListingScope::Generation(), std::move(value)};
  }

  void Clear() { m_entries.clear(); }
  size_t Size() const { return m_entries.size(); }
  void ForgetAtScopeEnd() override { Clear(); }

 private:
  struct Entry {
    uint64_t generation;
    Value value;
  };
  std::map<Key, Entry> m_entries;
};

}  // namespace zt
