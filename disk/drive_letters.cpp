/*
 * Hands out letters in three passes that share one table of held letters: the root volume first,
 * then volumes mounted at a slot path, then the other mounted volumes in mount order. The later
 * passes skip volumes that already have a letter, so the order of the passes settles who wins.
 * Results stay in the order of the input.
 */
#include "disk/drive_letters.h"

#include <algorithm>
#include <numeric>

namespace zt {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string WithoutTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

char SlotLetterOf(const std::string& path, const std::string& letterRoot) {
  const std::string root = WithoutTrailingSlashes(letterRoot);
  const std::string p = WithoutTrailingSlashes(path);
  // The path must be the root plus two characters: with root "/mnt", "/mnt/d" gives 'D' and
  // "/mnt/dd" is too long. The slash test below turns away "/mntxd", which has the right length.
  if (p.size() != root.size() + 2 || p.compare(0, root.size(), root) != 0) return 0;
  if (p[root.size()] != '/') return 0;
  const char c = Upper(p.back());
  return (c >= 'A' && c <= 'Z') ? c : 0;
}

std::vector<LetterChoice> AssignDriveLetters(const std::vector<LetterCandidate>& volumes,
                                             const std::string& letterRoot) {
  std::vector<LetterChoice> out(volumes.size());
  bool held[26] = {};
  held['C' - 'A'] = true;
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (volumes[i].holdsRoot && !volumes[i].mountPoints.empty()) {
      out[i].letter = 'C';
      const auto& mps = volumes[i].mountPoints;
      auto root = std::find(mps.begin(), mps.end(), std::string("/"));
      out[i].mountPoint = root != mps.end() ? *root : mps.front();
    }
  }
  // Slots first, so a volume mounted at its slot keeps that letter even when
  // another volume appears earlier in the mount table.
  for (size_t i = 0; i < volumes.size(); ++i) {
    if (out[i].letter != '*') continue;
    for (const std::string& mp : volumes[i].mountPoints) {
      const char slot = SlotLetterOf(mp, letterRoot);
      // A slot that is already held does not end the search: the volume's next mount point is
      // tried, and failing all of them it waits for the last pass.
      if (slot == 0 || slot == 'C' || held[slot - 'A']) continue;
      held[slot - 'A'] = true;
      out[i].letter = slot;
      out[i].mountPoint = mp;
      break;
    }
  }
  std::vector<size_t> order(volumes.size());
  std::iota(order.begin(), order.end(), 0);
  // Sorts indexes, not volumes, so out[i] still belongs to volumes[i]; equal mount positions keep
  // their input order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return volumes[a].firstMountIndex < volumes[b].firstMountIndex;
  });
  for (size_t i : order) {
    if (out[i].letter != '*' || volumes[i].mountPoints.empty()) continue;
    // Set before the search, so a volume that finds D to Z all held keeps '*' but still has its
    // mount point.
    out[i].mountPoint = volumes[i].mountPoints.front();
    for (char c = 'D'; c <= 'Z'; ++c) {
      if (held[c - 'A']) continue;
      held[c - 'A'] = true;
      out[i].letter = c;
      break;
    }
  }
  return out;
}

std::vector<char> FreeLettersExcept(const std::string& held) {
  std::vector<char> out;
  auto isHeld = [&](char c) { return held.find(c) != std::string::npos; };
  for (char c = 'C'; c <= 'Y'; ++c) {
    if (!isHeld(c)) out.push_back(c);
  }
  for (char c : {'A', 'B'}) {
    if (!isHeld(c)) out.push_back(c);
  }
  return out;
}

}  // namespace zt
