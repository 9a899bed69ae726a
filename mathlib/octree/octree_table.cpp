#include "octree/octree_table.h"

#include <array>
#include <utility>

#include "core/assert.h"
#include "core/slot_tables.h"

namespace zarn::octree {
namespace {

struct Table {
  std::array<std::shared_ptr<const Tree>, kMaxTrees> trees;
  int nextHandle = 0;  // handles are never reused, so this only grows
  LastBuild last;
};

Table& TheTable() {
  static Table table;
  return table;
}

// The start and stop calls forget every tree. No export can reach a forgotten tree again, so its
// memory goes with it. The handle counter and the last build's tables are kept.
void ForgetTrees() {
  for (auto& tree : TheTable().trees) tree.reset();
}

[[maybe_unused]] const bool kResetRegistered = RegisterSlotTableReset(&ForgetTrees);

}  // namespace

bool HandleAvailable() noexcept { return TheTable().nextHandle < kMaxTrees; }

int AddTree(std::shared_ptr<const Tree> tree) noexcept {
  Table& t = TheTable();
  if (!tree || t.nextHandle >= kMaxTrees) return -1;
  LastBuild last;
  try {
    last.leafTable = tree->leafTable;
  } catch (...) {
    return -1;
  }
  last.store = tree->store;
  last.leafCount = tree->leafCount;
  last.held = true;
  const int handle = t.nextHandle++;
  ZARN_ASSERT(handle >= 0 && handle < kMaxTrees);
  t.trees[static_cast<std::size_t>(handle)] = std::move(tree);
  t.last = std::move(last);
  return handle;
}

std::shared_ptr<const Tree> FindTree(int handle) noexcept {
  if (handle < 0 || handle >= kMaxTrees) return {};
  return TheTable().trees[static_cast<std::size_t>(handle)];
}

bool ReleaseTree(int handle) noexcept {
  if (handle < 0 || handle >= kMaxTrees) return false;
  auto& slot = TheTable().trees[static_cast<std::size_t>(handle)];
  if (!slot) return false;
  slot.reset();
  return true;
}

LastBuild TakeLastBuild() noexcept { return std::exchange(TheTable().last, LastBuild{}); }

}  // namespace zarn::octree
