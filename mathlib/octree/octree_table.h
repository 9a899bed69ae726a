// The library-wide octree state: the table of tree handles and the leaf table and leaf vertex
// buffer of the most recent build. InitMathLIB and FreeMathLIB empty the handle table.
#pragma once

#include <vector>

#include "octree/octree.h"

namespace zarn::octree {

// The last build's tables, as Draw_OctreeFill hands them out.
struct LastBuild {
  std::vector<OCTREE_LEAF_RANGE> leafTable;  // by node id
  std::shared_ptr<const VertexStore> store;
  int leafCount = 0;
  bool held = false;
};

// True while the table still has a handle to give.
bool HandleAvailable() noexcept;

// Takes the next handle for the tree and makes it the last build (its tables replace the
// previous ones). -1 when no handle is left or memory runs out; nothing changes then.
int AddTree(std::shared_ptr<const Tree> tree) noexcept;

// The tree of a live handle, or null. Walks hold the reference, so an engine callback that
// frees the tree mid-walk cannot pull it from under them.
std::shared_ptr<const Tree> FindTree(int handle) noexcept;

// Releases the tree of a live handle; false when the handle is not live.
bool ReleaseTree(int handle) noexcept;

// Hands the last build's tables over once; afterwards nothing is held until the next build.
LastBuild TakeLastBuild() noexcept;

}  // namespace zarn::octree
