// Which faces of the level can the camera see: the camera's leaf and cluster from the BSP tree,
// cluster visibility, then the frustum test of leaf (or node) boxes. Every face is reported once
// per query, however many leaves hold it.
#pragma once

#include <cstdint>

#include "level/q3_level.h"

namespace zarn::q3 {

// The leaf holding p, or -1 when the walk meets a node, plane or leaf index outside its array.
int32_t FindLeaf(const Level& level, VECTOR p);

// The cluster of p's leaf, or -1 when p has no leaf or the leaf's cluster lies outside the
// visibility data (the camera then sees every cluster).
int32_t CameraCluster(const Level& level, VECTOR p);

// Cluster visibility of a leaf from the camera's cluster. A leaf whose bit would lie outside the
// visibility data is not visible.
bool IsLeafVisible(const Level& level, const Q3BSP_LEAF& leaf, int32_t cameraCluster);

// Receives each visible face once.
struct FaceSink {
  void (*report)(void* context, int32_t face);
  void* context;
  void operator()(int32_t face) const { report(context, face); }
};

// Leaves from the last to the first: visible cluster and leaf box in the frustum.
void VisibleFaces(Level& level, VECTOR camera, const FRUSTUM& frustum, FaceSink sink);

// The same faces in tree order, nearer subtrees first. Only the first box met on each path from
// node 0 is tested against the frustum: once a box passes, its whole subtree counts as inside.
void FrontToBackFaces(Level& level, VECTOR camera, const FRUSTUM& frustum, FaceSink sink);

}  // namespace zarn::q3
