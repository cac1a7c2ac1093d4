#include "disk/listing_scope.h"

namespace zt {
namespace {

int g_depth = 0;
uint64_t g_generation = 1;

}  // namespace

ListingScope::ListingScope() {
  if (g_depth++ == 0) ++g_generation;
}

ListingScope::~ListingScope() {
  if (--g_depth == 0) ++g_generation;
}

bool ListingScope::Active() { return g_depth > 0; }

uint64_t ListingScope::Generation() { return g_generation; }

void NoteDriveWrite() { ++g_generation; }

}  // namespace zt
