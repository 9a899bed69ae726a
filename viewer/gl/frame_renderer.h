// Draws a FrameData with OpenGL 3.3 core into the framebuffer that is bound: the visible faces
// of the level grouped by surface image (opaque first, then blended), the posed models, the item
// markers, and what the toggles ask for (wireframe, cursor ray, shadow volumes). Needs a current
// context for every call, including the destructor.
#pragma once

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLShaderProgram>
#include <memory>
#include <string>
#include <vector>

#include "scene.h"

namespace viewer {

class FrameRenderer {
 public:
  FrameRenderer();
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Compiles the programs; false (with the log) when the context cannot run them.
  bool Initialise(std::string* error);
  // Uploads the scene's level, images and lightmaps; call again after the scene opens a level.
  void Upload(const Scene& scene);
  void Draw(const FrameData& frame, const ViewToggles& toggles, int width, int height);
  // The level's faces in flat colours, face f as the colour f + 1 (0x00RRGGBB), on black; the
  // visible faces of the frame, or every face of the level. For checking what is on screen.
  void DrawFaceIds(const FrameData& frame, bool everyFace, int width, int height);

  // The faces the last Draw sent to OpenGL (visible and with triangles to draw), in its order.
  // GL_RENDERER of the context Initialise ran in.
  const std::string& rendererName() const { return rendererName_; }
  const std::vector<int32_t>& drawnFaces() const { return drawnFaces_; }
  size_t drawnTriangles() const { return drawnTriangles_; }

 private:
  struct Batch {
    int surface;
    size_t first, count;
  };
  void DrawLevel(const FrameData& frame, bool wireframe);
  // The stages drawn over a batch's base, each with its blend factors.
  void DrawLayers(const Batch& batch);
  void DrawModels(const FrameData& frame, const MATRIX& viewProjection);
  void DrawMarkers(const FrameData& frame);
  void DrawRayAndVolumes(const FrameData& frame, const MATRIX& viewProjection);
  void DrawFlat(GLenum mode, const std::vector<VECTOR>& points, const MATRIX& world, const MATRIX& viewProjection,
                const float colour[4]);
  GLuint MakeTexture(const QImage& image, bool repeat);
  void ReleaseTextures();

  QOpenGLFunctions_3_3_Core* gl_ = nullptr;
  std::unique_ptr<QOpenGLShaderProgram> world_, model_, flat_, sprite_;
  GLuint levelVao_ = 0, levelVbo_ = 0, levelIbo_ = 0;
  GLuint modelVao_ = 0, modelVbo_ = 0;
  GLuint flatVao_ = 0, flatVbo_ = 0;
  GLuint spriteVao_ = 0, spriteVbo_ = 0;
  GLuint white_ = 0, sky_ = 0, lightmaps_ = 0;
  std::vector<GLuint> surfaceTextures_;  // per level texture, 0 where there is no image
  std::vector<std::vector<GLuint>> layerTextures_;  // per level texture and layer, 0: white
  std::vector<GLuint> levelTextures_;    // each texture of the two above once, to release
  std::vector<GLuint> modelTextures_;
  std::vector<SurfaceImage> surfaces_;
  std::vector<FaceRange> faces_;
  std::vector<uint32_t> indices_;  // the level's triangles, face ranges into it
  std::vector<std::vector<uint32_t>> buckets_;
  std::vector<uint32_t> frameIndices_;
  std::vector<Batch> batches_;
  std::vector<int32_t> drawnFaces_;
  size_t drawnTriangles_ = 0;
  std::string rendererName_;
};

// view x projection, the matrix the programs take.
MATRIX ViewProjection(const FrameData& frame);

}  // namespace viewer
