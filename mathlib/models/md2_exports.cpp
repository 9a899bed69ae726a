// MD2 exports: thin adapters over the parser and the staging model.
#include <cstring>
#include <new>

#include "core/export.h"
#include "io/byte_reader.h"
#include "io/file_image.h"
#include "models/md2_blend.h"
#include "models/md2_model.h"
#include "platform/platform.h"

namespace zarn {

// Function-local static model, built on first use and shared by GetMD2_MODEL, GetMD2_MESH and
// FreeMD2; GetMD2_ANIMATIONS does not touch it.
Md2Model& Md2Staging() {
  static Md2Model model;
  return model;
}

namespace {

// Reads and checks the file, showing the format's messages; nullopt when the load must fail.
std::optional<FileImage> OpenMd2(const char* path) {
  auto image = ReadFileImage(path);
  // A missing or unreadable file shows the message and makes the caller return 0.
  if (!image) ShowPathMessage("Error", "Unable to find the file: ", path, "!");
  return image;
}

void ReportMd2Status(Md2Status status, const char* path) {
  // Only the version error has a message; a damaged file fails without one.
  if (status == Md2Status::kWrongVersion)
    ShowPathMessage("Error", "Invalid file format (Version not 8): ", path, "!");
}

}  // namespace
}  // namespace zarn

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_MODEL(const char* path) {
  try {
    auto image = zarn::OpenMd2(path);
    if (!image) return 0;
    // ParseMd2 replaces the staging model only on success, so after a failed load the previous
    // model stays in place.
    const zarn::Md2Status status = zarn::ParseMd2(*image, zarn::Md2Staging());
    zarn::ReportMd2Status(status, path);
    return status == zarn::Md2Status::kOk ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_MESH(int32_t frame, ZARN_VERTEX* vertices, int32_t* count) {
  // WriteMd2Mesh gives -1 for a bad frame, a null buffer or a model emptied by FreeMD2. On success
  // vertices receives three entries per triangle.
  const int32_t written = zarn::WriteMd2Mesh(zarn::Md2Staging(), frame, vertices);
  if (written < 0) return 0;
  if (count) *count = written;
  return 1;
}

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_ANIMATIONS(const char* path, ZARN_MD2_ANIMATION* records,
                                                 int32_t* count) {
  try {
    auto image = zarn::OpenMd2(path);
    if (!image) return 0;
    std::vector<std::string> names;
    const zarn::Md2Status status = zarn::ReadMd2FrameNames(*image, names);
    zarn::ReportMd2Status(status, path);
    if (status != zarn::Md2Status::kOk) return 0;
    const auto list = zarn::BuildMd2Animations(names);
    // With null records only the count is written, so the call can size the buffer first; records
    // must hold that many entries.
    if (records) {
      for (size_t i = 0; i < list.size(); ++i) {
        ZARN_MD2_ANIMATION& r = records[i];
        zarn::CopyName(r.name, list[i].name);
        r.startFrame = list[i].start;
        r.endFrame = list[i].end;
      }
    }
    if (count) *count = static_cast<int32_t>(list.size());
    return 1;
  } catch (...) {
    return 0;
  }
}

ZARN_EXPORT uint8_t ZARN_CALL FreeMD2(void) {
  // The frame-mesh count stays; only the arrays go, as the engine expects after copying out.
  for (zarn::Md2FrameMesh& mesh : zarn::Md2Staging().frames) {
    // Swapping with an empty vector releases the capacity, which clear() would keep.
    std::vector<VECTOR>().swap(mesh.positions);
    std::vector<VECTOR>().swap(mesh.normals);
    std::vector<VEC2>().swap(mesh.texCoords);
    std::vector<std::array<int32_t, 6>>().swap(mesh.triangles);
  }
  return 1;
}

ZARN_EXPORT float ZARN_CALL GetMD2_FRAMPAST(float* elapsed, float* lastTick, int32_t* currentFrame,
                                            int32_t nextFrame, float framesPerSecond) {
  // Md2FramePast treats this tick value as milliseconds, since its period is 1000 /
  // framesPerSecond.
  const float now = static_cast<float>(zarn::platform::TickCount());
  return zarn::Md2FramePast(now, elapsed, lastTick, currentFrame, nextFrame, framesPerSecond);
}

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_InterpolatedFrame(float t, const ZARN_VERTEX* from,
                                                        const ZARN_VERTEX* to, ZARN_VERTEX* out,
                                                        int32_t count, BBOX* box) {
  // Each blend export returns 1. When a vertex pointer is null or count is 0, box still receives
  // the sentinel extremes of ±9999999.
  zarn::BlendFrames(t, from, to, out, count, box);
  return 1;
}

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_InterpolatedFrameEX(float t, const ZARN_VERTEX* from,
                                                          const ZARN_VERTEX* to, ZARN_VERTEX2* out,
                                                          int32_t count, BBOX* box) {
  zarn::BlendFrames(t, from, to, out, count, box);
  return 1;
}

ZARN_EXPORT uint8_t ZARN_CALL GetMD2_InterpolatedFrame2(float t, const ZARN_VERTEX2* from,
                                                         const ZARN_VERTEX2* to, ZARN_VERTEX2* out,
                                                         int32_t count, BBOX* box) {
  zarn::BlendFrames(t, from, to, out, count, box);
  return 1;
}
