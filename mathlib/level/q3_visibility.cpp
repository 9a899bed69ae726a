// Visible-face walks over the level: by list, by callback and front to back.
#include "level/q3_visibility.h"

#include "core/export.h"
#include "core/vec.h"
#include "level/q3_geometry.h"

namespace zarn::q3 {
namespace {

// Signed distance of p from the plane: positive in front of the normal, zero on it.
float PlaneDistance(const Q3BSP_PLANE& plane, VECTOR p) {
  return plane.normal[0] * p.x + plane.normal[1] * p.y + plane.normal[2] * p.z - plane.distance;
}

// A box passes when BoxInFrustum returns nonzero; the six floats are the min corner then the max
// corner.
bool InFrustum(const FRUSTUM& f, const Box& b) {
  return BoxInFrustum(f, b.min[0], b.min[1], b.min[2], b.max[0], b.max[1], b.max[2]) != 0;
}

// Leaf faces from the last to the first, skipping entries that name no face.
void ReportLeafFaces(Level& level, const Q3BSP_LEAF& leaf, FaceSink sink) {
  // A leaf whose face range runs past leafFaces reports nothing. MarkFace gates each report, so
  // after ClearFaceMarks at the start of a query a face shared by several leaves reaches the sink
  // once.
  if (!RangeFits(leaf.firstLeafFace, leaf.leafFaceCount, level.leafFaces.size())) return;
  for (int32_t i = leaf.leafFaceCount - 1; i >= 0; --i) {
    const int32_t face = level.leafFaces[static_cast<size_t>(leaf.firstLeafFace + i)];
    if (IsValidFace(level, face) && MarkFace(level, face)) sink(face);
  }
}

// Recursive walk behind FrontToBackFaces; the camera's cluster is found once and kept for every
// leaf.
struct FrontToBackWalk {
  Level& level;
  VECTOR camera;
  const FRUSTUM& frustum;
  int32_t cluster;
  FaceSink sink;

  void VisitLeaf(int32_t leafIndex, bool test) {
    if (leafIndex < 0 || static_cast<size_t>(leafIndex) >= level.leaves.size()) return;
    const Q3BSP_LEAF& leaf = level.leaves[static_cast<size_t>(leafIndex)];
    if (!IsLeafVisible(level, leaf, cluster)) return;
    // The leaf box is tested only while no node above it has passed the frustum test.
    if (test && !InFrustum(frustum, level.leafBoxes[static_cast<size_t>(leafIndex)])) return;
    ReportLeafFaces(level, leaf, sink);
  }

  void Visit(int32_t n, bool test) {
    if (n < 0) {
      // Negative child numbers name leaves: -1 is leaf 0, -5 is leaf 4.
      VisitLeaf(-(n + 1), test);
      return;
    }
    if (static_cast<size_t>(n) >= level.nodes.size()) return;
    if (test) {
      if (!InFrustum(frustum, level.nodeBoxes[static_cast<size_t>(n)])) return;
      test = false;
    }
    const Q3BSP_NODE& node = level.nodes[static_cast<size_t>(n)];
    if (node.plane < 0 || static_cast<size_t>(node.plane) >= level.planes.size()) return;
    const float d = PlaneDistance(level.planes[static_cast<size_t>(node.plane)], camera);
    // The child on the camera's side goes first. A camera exactly on the plane (d == 0) takes
    // child 1 first, while FindLeaf sends such a point to child 0.
    const int first = d > 0.0f ? 0 : 1;
    Visit(node.children[first], test);
    Visit(node.children[1 - first], test);
  }
};

}  // namespace

int32_t FindLeaf(const Level& level, VECTOR p) {
  int32_t n = 0;
  // The tree was checked at load to be acyclic and shallow, so this walk ends.
  while (n >= 0) {
    if (static_cast<size_t>(n) >= level.nodes.size()) return -1;
    const Q3BSP_NODE& node = level.nodes[static_cast<size_t>(n)];
    if (node.plane < 0 || static_cast<size_t>(node.plane) >= level.planes.size()) return -1;
    // Points on the plane go to the front child, children[0].
    n = PlaneDistance(level.planes[static_cast<size_t>(node.plane)], p) >= 0.0f ? node.children[0]
                                                                                : node.children[1];
  }
  const int32_t leaf = -(n + 1);
  return static_cast<size_t>(leaf) < level.leaves.size() ? leaf : -1;
}

int32_t CameraCluster(const Level& level, VECTOR p) {
  const int32_t leaf = FindLeaf(level, p);
  if (leaf < 0) return -1;
  const int32_t cluster = level.leaves[static_cast<size_t>(leaf)].cluster;
  // Without visibility data the leaf's cluster is returned as it is.
  if (level.hasVisibility && cluster >= level.clusterCount) return -1;
  return cluster;
}

bool IsLeafVisible(const Level& level, const Q3BSP_LEAF& leaf, int32_t cameraCluster) {
  // No visibility data or an unknown camera cluster makes every leaf visible.
  if (!level.hasVisibility || cameraCluster < 0) return true;
  // Row cameraCluster has bytesPerCluster bytes, one bit per leaf cluster: camera cluster 3, 4
  // bytes per row and leaf cluster 10 give byte 13, bit 2.
  const int64_t index = static_cast<int64_t>(cameraCluster) * level.bytesPerCluster + leaf.cluster / 8;
  if (index < 0 || static_cast<uint64_t>(index) >= level.visibility.size()) return false;
  return (level.visibility[static_cast<size_t>(index)] >> (leaf.cluster & 7)) & 1;
}

void VisibleFaces(Level& level, VECTOR camera, const FRUSTUM& frustum, FaceSink sink) {
  // Marks are cleared before the walk, so faces reported by the previous query are reported again.
  ClearFaceMarks(level);
  const int32_t cluster = CameraCluster(level, camera);
  // Counts down from the last leaf; an empty leaf array runs no iteration.
  for (size_t i = level.leaves.size(); i-- > 0;) {
    const Q3BSP_LEAF& leaf = level.leaves[i];
    if (IsLeafVisible(level, leaf, cluster) && InFrustum(frustum, level.leafBoxes[i])) {
      ReportLeafFaces(level, leaf, sink);
    }
  }
}

void FrontToBackFaces(Level& level, VECTOR camera, const FRUSTUM& frustum, FaceSink sink) {
  ClearFaceMarks(level);
  FrontToBackWalk walk{level, camera, frustum, CameraCluster(level, camera), sink};
  walk.Visit(0, true);
}

}  // namespace zarn::q3

namespace {

// Collects faces for GetQ3BSP_Faces2. With a null buffer only count grows, so a caller can first
// ask for the number and then pass a buffer of that size.
struct FaceList {
  int32_t* faces;
  int32_t count;
};

void AppendFace(void* context, int32_t face) {
  auto* list = static_cast<FaceList*>(context);
  if (list->faces) list->faces[list->count] = face;
  ++list->count;
}

void CallFaceProc(void* context, int32_t face) { (*static_cast<ZarnQ3FaceProc*>(context))(face); }

void IgnoreFace(void*, int32_t) {}

zarn::q3::FaceSink SinkFor(ZarnQ3FaceProc* proc) {
  // A null proc pointer or null function yields a sink that drops every face; the walk and its
  // face marks still run.
  if (proc && *proc) return {&CallFaceProc, proc};
  return {&IgnoreFace, nullptr};
}

}  // namespace

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_Faces2(const VECTOR* camera, const FRUSTUM* frustum,
                                              int32_t* faces, int32_t* count) {
  FaceList list{faces, 0};
  zarn::q3::VisibleFaces(zarn::q3::TheLevelContext().level, *camera, *frustum, {&AppendFace, &list});
  // count receives the number of reported faces, also when faces is null.
  if (count) *count = list.count;
  return 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_Process2(const VECTOR* camera, const FRUSTUM* frustum,
                                                ZarnQ3FaceProc* proc, const void*) {
  zarn::q3::VisibleFaces(zarn::q3::TheLevelContext().level, *camera, *frustum, SinkFor(proc));
  return 0;
}

ZARN_EXPORT void ZARN_CALL GetQ3FrontToBack(const VECTOR* camera, const FRUSTUM* frustum,
                                            ZarnQ3FaceProc* proc, int32_t* count) {
  zarn::q3::FrontToBackFaces(zarn::q3::TheLevelContext().level, *camera, *frustum, SinkFor(proc));
  if (count) *count = 0;
}

ZARN_EXPORT int32_t ZARN_CALL GetQ3BSP_Process(const void*, int32_t count, ZarnQ3FaceProc* proc) {
  if (!proc || !*proc) return 0;
  // Calls proc with count-1 down to 0. The first argument is not read, and a count of zero or less
  // calls nothing.
  for (int32_t i = count - 1; i >= 0; --i) (*proc)(i);
  return 0;
}

ZARN_EXPORT int32_t ZARN_CALL Call_Process(ZarnQ3CallProc* proc) {
  if (!proc || !*proc) return 0;
  // The proc's own result is passed back; a missing proc gives 0.
  return (*proc)();
}
