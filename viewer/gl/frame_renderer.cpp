/*
 * Draws the viewer's frames with OpenGL 3.3 core through Qt. Initialise needs a current context
 * and compiles the four programs, sets up four vertex arrays and makes the white and sky fallback
 * textures; Upload copies a scene's level vertices, surface images, model images and lightmaps to
 * the GPU; Draw then clears and draws the level, the models, the markers, the shadow volumes and
 * the traced ray, in that order. DrawFaceIds redraws the level with each face in a colour that
 * encodes its index, for picking. Upload must come after a successful Initialise, and Draw after
 * Upload, since both use the buffers and tables these fill.
 */
#include "frame_renderer.h"

#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "shader_sources.h"
#include "zarn_client/view.h"

namespace viewer {
namespace {

constexpr float kBrightness = 2.0f;  // the levels' lightmaps are stored at half intensity
constexpr MATRIX kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Compiles and links one vertex and fragment pair. On failure the log goes into error, if given,
// and the result is null, so after several calls error holds the log of the last program that
// failed.
std::unique_ptr<QOpenGLShaderProgram> Program(const char* vertex, const char* fragment, std::string* error) {
  auto p = std::make_unique<QOpenGLShaderProgram>();
  if (!p->addShaderFromSourceCode(QOpenGLShader::Vertex, vertex) ||
      !p->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) || !p->link()) {
    if (error) *error = p->log().toStdString();
    return nullptr;
  }
  return p;
}

// Passes the sixteen floats starting at _11 as one matrix, with no transpose requested from
// OpenGL.
void SetMatrix(QOpenGLFunctions_3_3_Core& gl, QOpenGLShaderProgram& p, const char* name, const MATRIX& m) {
  // Row-vector layout read as column-major is the transpose GLSL needs.
  gl.glUniformMatrix4fv(p.uniformLocation(name), 1, GL_FALSE, &m._11);
}

}  // namespace

// The view matrix times the projection matrix, the order that suits the row-vector layout
// SetMatrix relies on.
MATRIX ViewProjection(const FrameData& frame) { return zarn::client::Multiply(frame.view, frame.projection); }

FrameRenderer::FrameRenderer() = default;

// Nothing was created when Initialise got no functions. Names that were never generated are still
// zero, which OpenGL's delete calls ignore, so a partly failed Initialise is freed the same way.
// The context must be current when this runs.
FrameRenderer::~FrameRenderer() {
  if (!gl_) return;
  ReleaseTextures();
  const GLuint arrays[] = {levelVao_, modelVao_, flatVao_, spriteVao_};
  gl_->glDeleteVertexArrays(4, arrays);
  const GLuint buffers[] = {levelVbo_, levelIbo_, modelVbo_, flatVbo_, spriteVbo_};
  gl_->glDeleteBuffers(5, buffers);
  gl_->glDeleteTextures(1, &white_);
  gl_->glDeleteTextures(1, &sky_);
}

bool FrameRenderer::Initialise(std::string* error) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  // Without a current context there is nothing to get the functions from, and the same failure
  // path is taken.
  gl_ = context ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context) : nullptr;
  if (!gl_ || !gl_->initializeOpenGLFunctions()) {
    gl_ = nullptr;
    if (error) *error = "OpenGL 3.3 core is not available";
    return false;
  }
  const GLubyte* name = gl_->glGetString(GL_RENDERER);
  // glGetString can return null, so a fixed text stands in for the renderer's name.
  rendererName_ = name ? reinterpret_cast<const char*>(name) : "unknown renderer";
  world_ = Program(shaders::kWorldVertex, shaders::kWorldFragment, error);
  model_ = Program(shaders::kModelVertex, shaders::kModelFragment, error);
  flat_ = Program(shaders::kFlatVertex, shaders::kFlatFragment, error);
  sprite_ = Program(shaders::kSpriteVertex, shaders::kSpriteFragment, error);
  // Each failed program has already written its log into error. gl_ stays set, so the destructor
  // still frees what exists.
  if (!world_ || !model_ || !flat_ || !sprite_) return false;

  // The element-array binding is part of a vertex array's state. Because levelIbo_ is bound while
  // levelVao_ is bound, every later glBufferData on GL_ELEMENT_ARRAY_BUFFER with levelVao_ bound
  // fills levelIbo_.
  gl_->glGenVertexArrays(1, &levelVao_);
  gl_->glGenBuffers(1, &levelVbo_);
  gl_->glGenBuffers(1, &levelIbo_);
  gl_->glBindVertexArray(levelVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, levelVbo_);
  gl_->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, levelIbo_);
  const GLsizei stride = sizeof(LevelVertex);
  // Attribute locations 0 to 4 must match the locations the world shader sources read.
  gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LevelVertex, position)));
  gl_->glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LevelVertex, texture)));
  gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(LevelVertex, lightmap)));
  gl_->glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                             reinterpret_cast<void*>(offsetof(LevelVertex, lightmapLayer)));
  // Four colour bytes are normalised to 0..1 in the shader.
  gl_->glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                             reinterpret_cast<void*>(offsetof(LevelVertex, colour)));
  for (GLuint a = 0; a < 5; ++a) gl_->glEnableVertexAttribArray(a);

  gl_->glGenVertexArrays(1, &modelVao_);
  gl_->glGenBuffers(1, &modelVbo_);
  gl_->glBindVertexArray(modelVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, modelVbo_);
  const GLsizei modelStride = sizeof(ZARN_VERTEX);
  gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, modelStride, reinterpret_cast<void*>(offsetof(ZARN_VERTEX, x)));
  gl_->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, modelStride, reinterpret_cast<void*>(offsetof(ZARN_VERTEX, nx)));
  gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, modelStride, reinterpret_cast<void*>(offsetof(ZARN_VERTEX, tu)));
  for (GLuint a = 0; a < 3; ++a) gl_->glEnableVertexAttribArray(a);

  gl_->glGenVertexArrays(1, &flatVao_);
  gl_->glGenBuffers(1, &flatVbo_);
  gl_->glBindVertexArray(flatVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  // Positions only, tightly packed VECTORs, for the flat colour program's lines and triangles.
  gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(VECTOR), nullptr);
  gl_->glEnableVertexAttribArray(0);

  gl_->glGenVertexArrays(1, &spriteVao_);
  gl_->glGenBuffers(1, &spriteVbo_);
  gl_->glBindVertexArray(spriteVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  const GLsizei spriteStride = sizeof(LITVERTEX);
  gl_->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<void*>(offsetof(LITVERTEX, x)));
  // The colour is ARGB, bytes B, G, R, A in memory: OpenGL's BGRA vertex format.
  gl_->glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, spriteStride,
                             reinterpret_cast<void*>(offsetof(LITVERTEX, color)));
  gl_->glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, spriteStride, reinterpret_cast<void*>(offsetof(LITVERTEX, tu)));
  for (GLuint a = 0; a < 3; ++a) gl_->glEnableVertexAttribArray(a);
  // Unbinding keeps later buffer binds from changing the recorded element binding of the last
  // vertex array.
  gl_->glBindVertexArray(0);

  // A 1×1 white texture used wherever a surface, layer or model has no image. With the lightmap
  // multiplied in, it shows the light alone.
  QImage white(1, 1, QImage::Format_ARGB32);
  white.fill(Qt::white);
  white_ = MakeTexture(white, true);
  // Sky surfaces whose clouds are missing from the archives show a plain evening sky.
  QImage sky(1, 1, QImage::Format_ARGB32);
  sky.fill(QColor(96, 120, 160));
  sky_ = MakeTexture(sky, true);
  return true;
}

// Converts to RGBA8888, four bytes a pixel, so every row is a multiple of four bytes and an unpack
// alignment of 4 holds for any width. A full mipmap chain is built for trilinear filtering. repeat
// selects tiling or edge clamping, and the new texture is left bound on the active unit.
GLuint FrameRenderer::MakeTexture(const QImage& image, bool repeat) {
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  GLuint t = 0;
  gl_->glGenTextures(1, &t);
  gl_->glBindTexture(GL_TEXTURE_2D, t);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  gl_->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.constBits());
  gl_->glGenerateMipmap(GL_TEXTURE_2D);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  return t;
}

// Only levelTextures_ owns the level's names. surfaceTextures_ and layerTextures_ hold copies of
// them, so they are only cleared. lightmaps_ is reset to zero so a second call deletes nothing
// twice.
void FrameRenderer::ReleaseTextures() {
  for (GLuint t : levelTextures_) gl_->glDeleteTextures(1, &t);
  levelTextures_.clear();
  layerTextures_.clear();
  for (GLuint t : modelTextures_) gl_->glDeleteTextures(1, &t);
  gl_->glDeleteTextures(1, &lightmaps_);
  surfaceTextures_.clear();
  modelTextures_.clear();
  lightmaps_ = 0;
}

// Replaces everything a previous Upload made. The face ranges, indices and surfaces are kept on
// the CPU side because DrawLevel builds each frame's index list from them.
void FrameRenderer::Upload(const Scene& scene) {
  ReleaseTextures();
  const LevelMesh& mesh = scene.level().mesh();
  faces_ = mesh.faces;
  indices_ = mesh.indices;
  surfaces_ = scene.surfaces();
  gl_->glBindVertexArray(0);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, levelVbo_);
  gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(LevelVertex)),
                    mesh.vertices.data(), GL_STATIC_DRAW);
  // Surfaces share images (a picture and its glow layers, one picture under several names).
  std::unordered_map<qint64, GLuint> uploaded;
  // Images are shared by QImage cache key, so one picture used by several surfaces or layers is
  // uploaded once. A null image gives 0, which the draws replace with the white or sky texture.
  auto texture = [&](const QImage& image) -> GLuint {
    if (image.isNull()) return 0;
    auto [it, added] = uploaded.emplace(image.cacheKey(), 0);
    if (added) {
      it->second = MakeTexture(image, true);
      levelTextures_.push_back(it->second);
    }
    return it->second;
  };
  // surfaceTextures_ and layerTextures_ are filled in surfaces_ order, so a surface index picks
  // its base texture and its layer textures by position.
  for (const SurfaceImage& s : surfaces_) {
    surfaceTextures_.push_back(texture(s.image));
    layerTextures_.emplace_back();
    for (const LayerImage& l : s.layers) layerTextures_.back().push_back(texture(l.image));
  }
  // Model textures clamp at their edges instead of repeating.
  for (const QImage& image : scene.modelImages()) modelTextures_.push_back(MakeTexture(image, false));

  // All lightmaps in one array texture, so faces with different lightmaps share a draw call.
  const BspExtras& extras = scene.level().extras();
  // At least one layer, so the array texture is valid even for a level with no lightmaps.
  const int layers = std::max(extras.lightmapCount, 1);
  gl_->glGenTextures(1, &lightmaps_);
  gl_->glBindTexture(GL_TEXTURE_2D_ARRAY, lightmaps_);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Filled with 255 so any layer the level does not supply is white, that is full light. With
  // lightmapCount 0 this is one white layer of kLightmapBytes bytes.
  std::vector<uint8_t> data(static_cast<size_t>(layers) * BspExtras::kLightmapBytes, 255);
  std::copy(extras.lightmaps.begin(), extras.lightmaps.end(), data.begin());
  gl_->glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGB8, BspExtras::kLightmapSide, BspExtras::kLightmapSide, layers, 0,
                    GL_RGB, GL_UNSIGNED_BYTE, data.data());
  gl_->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl_->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl_->glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // One bucket for each surface plus bucket 0 for faces with no surface. DrawLevel indexes
  // buckets_ by surface + 1.
  buckets_.assign(surfaces_.size() + 1, {});
}

// Clears to a dark blue-grey and draws the level, then the models, the markers, and the volumes
// and ray. Depth writes and the LEQUAL test are set up first because the level layers rely on
// them.
void FrameRenderer::Draw(const FrameData& frame, const ViewToggles& toggles, int width, int height) {
  // Qt's painter may have drawn the last overlay with its own state.
  gl_->glDisable(GL_SCISSOR_TEST);
  gl_->glDisable(GL_STENCIL_TEST);
  gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl_->glViewport(0, 0, width, height);
  gl_->glClearColor(0.05f, 0.05f, 0.08f, 1.0f);
  gl_->glClearDepth(1.0);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_->glEnable(GL_DEPTH_TEST);
  gl_->glDepthFunc(GL_LEQUAL);
  gl_->glDepthMask(GL_TRUE);
  gl_->glDisable(GL_CULL_FACE);  // the level's surfaces are one-sided but seldom seen from behind
  gl_->glDisable(GL_BLEND);
  const MATRIX viewProjection = ViewProjection(frame);
  DrawLevel(frame, toggles.wireframe);
  DrawModels(frame, viewProjection);
  DrawMarkers(frame);
  DrawRayAndVolumes(frame, viewProjection);
  // Stages blended by the framebuffer's alpha write alpha too; the picture itself is opaque.
  gl_->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
  gl_->glClearColor(0, 0, 0, 1);
  gl_->glClear(GL_COLOR_BUFFER_BIT);
  gl_->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Leaves a neutral state for Qt's painter: no vertex array, no depth test, no blending, depth
  // writes on.
  gl_->glBindVertexArray(0);
  gl_->glDisable(GL_DEPTH_TEST);
  gl_->glDisable(GL_BLEND);
  gl_->glDepthMask(GL_TRUE);
}

// Visible face indices are gathered per surface, so each surface needs one texture bind and one
// draw call whatever order the faces arrive in.
void FrameRenderer::DrawLevel(const FrameData& frame, bool wireframe) {
  // Visible faces into one index list, grouped by surface; bucket 0 holds faces without one.
  for (auto& b : buckets_) b.clear();
  drawnFaces_.clear();
  drawnTriangles_ = 0;
  for (int32_t f : frame.visibleFaces) {
    // Face numbers outside faces_, empty faces and faces of noDraw surfaces are skipped, and they
    // are not counted in drawnFaces_ or drawnTriangles_.
    if (f < 0 || static_cast<size_t>(f) >= faces_.size()) continue;
    const FaceRange& r = faces_[static_cast<size_t>(f)];
    if (r.indexCount == 0) continue;
    if (r.texture >= 0 && surfaces_[static_cast<size_t>(r.texture)].noDraw) continue;
    // A texture of -1 lands in bucket 0; surface 3 lands in bucket 4.
    auto& bucket = buckets_[static_cast<size_t>(r.texture + 1)];
    bucket.insert(bucket.end(), indices_.begin() + r.firstIndex, indices_.begin() + r.firstIndex + r.indexCount);
    drawnFaces_.push_back(f);
    drawnTriangles_ += r.indexCount / 3;
  }
  frameIndices_.clear();
  batches_.clear();
  for (size_t b = 0; b < buckets_.size(); ++b) {
    if (buckets_[b].empty()) continue;
    // Each batch records its surface, where its run begins and its length. For example, buckets of
    // 6 and 9 indices give batches (first 0, count 6) and (first 6, count 9).
    batches_.push_back({static_cast<int>(b) - 1, frameIndices_.size(), buckets_[b].size()});
    frameIndices_.insert(frameIndices_.end(), buckets_[b].begin(), buckets_[b].end());
  }
  gl_->glBindVertexArray(levelVao_);
  // levelVao_ is bound, so this refills levelIbo_ with this frame's list at 4 bytes an index.
  gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(frameIndices_.size() * 4), frameIndices_.data(),
                    GL_STREAM_DRAW);
  world_->bind();
  SetMatrix(*gl_, *world_, "viewProjection", ViewProjection(frame));
  world_->setUniformValue("surface", 0);
  world_->setUniformValue("lightmaps", 1);
  world_->setUniformValue("brightness", kBrightness);
  // The lightmap array sits on unit 1 and the surface image on unit 0. Unit 0 is left active so
  // the binds below replace only the surface image.
  gl_->glActiveTexture(GL_TEXTURE1);
  gl_->glBindTexture(GL_TEXTURE_2D_ARRAY, lightmaps_);
  gl_->glActiveTexture(GL_TEXTURE0);
  if (wireframe) gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  // Opaque and alpha-tested surfaces first, then the blended ones over them without depth writes.
  for (int pass = 0; pass < 2; ++pass) {
    for (const Batch& batch : batches_) {
      const SurfaceImage* s = batch.surface >= 0 ? &surfaces_[static_cast<size_t>(batch.surface)] : nullptr;
      const Blend blend = s ? s->blend : Blend::kOpaque;
      const bool blended = blend == Blend::kAdd || blend == Blend::kAlpha;
      // Pass 0 draws only the unblended batches and pass 1 only the blended ones, so blended
      // surfaces land on finished depth.
      if (blended != (pass == 1)) continue;
      // In wireframe, blended batches are drawn as lines without blending and with depth writes
      // left on.
      if (blended && !wireframe) {
        gl_->glEnable(GL_BLEND);
        gl_->glDepthMask(GL_FALSE);
        gl_->glBlendFunc(s->source, s->destination);
      }
      // The surface's own texture when one was uploaded. Otherwise a sky surface gets the sky
      // colour and any other surface, or a face without a surface, gets white.
      GLuint texture = s && s->sky ? sky_ : white_;
      if (s && surfaceTextures_[static_cast<size_t>(batch.surface)]) {
        texture = surfaceTextures_[static_cast<size_t>(batch.surface)];
      }
      gl_->glBindTexture(GL_TEXTURE_2D, texture);
      world_->setUniformValue("alphaTest", blend == Blend::kAlphaTest ? 1 : 0);
      // Sky, unlit surfaces and additive glows ignore the lightmap.
      world_->setUniformValue("fullbright", (s && (s->sky || !s->lit)) || blend == Blend::kAdd ? 1 : 0);
      gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(batch.first * 4));
      // DrawLayers turns on blending and turns off depth writes. An unblended base has these
      // restored before the next batch; a blended one already had them set.
      if (s && !s->layers.empty() && !wireframe) {
        DrawLayers(batch);
        if (!blended) {
          gl_->glDisable(GL_BLEND);
          gl_->glDepthMask(GL_TRUE);
        }
      }
    }
    // Each pass ends with blending off and depth writes on, whatever the last batch left.
    gl_->glDisable(GL_BLEND);
    gl_->glDepthMask(GL_TRUE);
  }
  if (wireframe) gl_->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Redraws the batch's same index range once per layer with that layer's blend factors. The depth
// is equal to the base's, so GL_LEQUAL lets each layer through.
void FrameRenderer::DrawLayers(const Batch& batch) {
  const SurfaceImage& s = surfaces_[static_cast<size_t>(batch.surface)];
  const std::vector<GLuint>& textures = layerTextures_[static_cast<size_t>(batch.surface)];
  // Over the base's own depth: the same triangles, so LEQUAL passes them and nothing is written.
  gl_->glEnable(GL_BLEND);
  gl_->glDepthMask(GL_FALSE);
  world_->setUniformValue("alphaTest", 0);
  for (size_t k = 0; k < s.layers.size(); ++k) {
    const LayerImage& layer = s.layers[k];
    gl_->glBlendFunc(layer.source, layer.destination);
    // A lightmap layer or a layer with no image uses white. With fullbright 0, white times the
    // lightmap draws the light alone.
    gl_->glBindTexture(GL_TEXTURE_2D, textures[k] ? textures[k] : white_);
    world_->setUniformValue("fullbright", layer.lightmap ? 0 : 1);
    gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.count), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(batch.first * 4));
  }
}

// One streamed upload and one draw per posed mesh, each with its own world matrix and texture.
void FrameRenderer::DrawModels(const FrameData& frame, const MATRIX& viewProjection) {
  if (frame.models.meshes.empty()) return;
  // The array-buffer binding is not part of a vertex array's state: bind it for each upload.
  gl_->glBindVertexArray(modelVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, modelVbo_);
  model_->bind();
  SetMatrix(*gl_, *model_, "viewProjection", viewProjection);
  model_->setUniformValue("image", 0);
  // The shader gets a unit-length direction toward the light.
  const VECTOR l = zarn::client::Normalised(Scene::kToLight);
  model_->setUniformValue("toLight", l.x, l.y, l.z);
  gl_->glActiveTexture(GL_TEXTURE0);
  for (const PosedMesh& mesh : frame.models.meshes) {
    SetMatrix(*gl_, *model_, "world", mesh.world);
    // An image index that is negative or past the uploaded model textures falls back to white.
    const bool textured = mesh.image >= 0 && static_cast<size_t>(mesh.image) < modelTextures_.size();
    gl_->glBindTexture(GL_TEXTURE_2D, textured ? modelTextures_[static_cast<size_t>(mesh.image)] : white_);
    gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(ZARN_VERTEX)),
                      mesh.vertices.data(), GL_STREAM_DRAW);
    gl_->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(mesh.vertices.size()));
  }
}

// The marker vertices are transformed by the projection alone, so they are taken as already in
// view space. They are drawn additively, tested against depth but not writing it, so overlapping
// markers brighten instead of hiding each other.
void FrameRenderer::DrawMarkers(const FrameData& frame) {
  if (frame.markers.empty()) return;
  gl_->glBindVertexArray(spriteVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, spriteVbo_);
  sprite_->bind();
  SetMatrix(*gl_, *sprite_, "projection", frame.projection);
  gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frame.markers.size() * sizeof(LITVERTEX)),
                    frame.markers.data(), GL_STREAM_DRAW);
  gl_->glEnable(GL_BLEND);
  gl_->glBlendFunc(GL_ONE, GL_ONE);
  gl_->glDepthMask(GL_FALSE);
  gl_->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(frame.markers.size()));
  gl_->glDepthMask(GL_TRUE);
  gl_->glDisable(GL_BLEND);
}

// Draws points in one flat colour through the flat program, streaming them into flatVbo_ on each
// call.
void FrameRenderer::DrawFlat(GLenum mode, const std::vector<VECTOR>& points, const MATRIX& world,
                             const MATRIX& viewProjection, const float colour[4]) {
  gl_->glBindVertexArray(flatVao_);
  gl_->glBindBuffer(GL_ARRAY_BUFFER, flatVbo_);
  flat_->bind();
  SetMatrix(*gl_, *flat_, "viewProjection", viewProjection);
  SetMatrix(*gl_, *flat_, "world", world);
  flat_->setUniformValue("colour", colour[0], colour[1], colour[2], colour[3]);
  gl_->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(points.size() * sizeof(VECTOR)), points.data(),
                    GL_STREAM_DRAW);
  gl_->glDrawArrays(mode, 0, static_cast<GLsizei>(points.size()));
}

void FrameRenderer::DrawRayAndVolumes(const FrameData& frame, const MATRIX& viewProjection) {
  if (!frame.shadowVolumes.empty()) {
    // Translucent and seen from both sides, so the volume reads as a shape in the level.
    gl_->glEnable(GL_BLEND);
    gl_->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl_->glDepthMask(GL_FALSE);
    const float fill[4] = {0.15f, 0.35f, 1.0f, 0.22f};
    for (const auto& [mesh, volume] : frame.shadowVolumes) {
      // Each volume is drawn with the world matrix of the posed mesh whose index it carries.
      DrawFlat(GL_TRIANGLES, volume, frame.models.meshes[mesh].world, viewProjection, fill);
    }
    gl_->glDepthMask(GL_TRUE);
    gl_->glDisable(GL_BLEND);
  }
  if (frame.ray.traced) {
    const VECTOR& e = frame.ray.end;
    const VECTOR& n = frame.ray.normal;
    // The ray starts at the eye and would be a point on screen; it is shown from just below the
    // eye, with the hit normal drawn out of the wall it meets.
    const std::vector<VECTOR> ray{{frame.ray.start.x, frame.ray.start.y - 6, frame.ray.start.z}, e};
    const std::vector<VECTOR> normal{e, {e.x + n.x * 24, e.y + n.y * 24, e.z + n.z * 24}};
    const float red[4] = {1, 0.2f, 0.1f, 1}, green[4] = {0.2f, 1, 0.3f, 1};
    // With depth testing off, the ray and its normal show even where walls stand in front of them.
    gl_->glDisable(GL_DEPTH_TEST);
    DrawFlat(GL_LINES, ray, kIdentity, viewProjection, red);
    if (frame.ray.hit) DrawFlat(GL_LINES, normal, kIdentity, viewProjection, green);
    gl_->glEnable(GL_DEPTH_TEST);
  }
}

// Draws each face in a colour that is its index plus one, split into red, green and blue bytes, so
// black means no face. For example, face 300 gives id 301, or 0x00012D, which is drawn as (0,
// 1/255, 45/255). This reaches 2^24 - 1 ids. GL_LESS keeps the nearest face, and the full index
// list is uploaded because faces are drawn from their own ranges.
void FrameRenderer::DrawFaceIds(const FrameData& frame, bool everyFace, int width, int height) {
  gl_->glViewport(0, 0, width, height);
  gl_->glClearColor(0, 0, 0, 1);
  gl_->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl_->glEnable(GL_DEPTH_TEST);
  gl_->glDepthFunc(GL_LESS);
  gl_->glDisable(GL_BLEND);
  gl_->glBindVertexArray(levelVao_);
  gl_->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * 4), indices_.data(),
                    GL_STREAM_DRAW);
  flat_->bind();
  SetMatrix(*gl_, *flat_, "viewProjection", ViewProjection(frame));
  SetMatrix(*gl_, *flat_, "world", kIdentity);
  std::vector<int32_t> every;
  if (everyFace) {
    for (size_t f = 0; f < faces_.size(); ++f) every.push_back(static_cast<int32_t>(f));
  }
  // everyFace draws every face range; otherwise only the frame's visible faces are drawn. Both
  // skip invalid, empty and noDraw faces the same way.
  for (int32_t f : everyFace ? every : frame.visibleFaces) {
    if (f < 0 || static_cast<size_t>(f) >= faces_.size()) continue;
    const FaceRange& r = faces_[static_cast<size_t>(f)];
    if (r.indexCount == 0 || (r.texture >= 0 && surfaces_[static_cast<size_t>(r.texture)].noDraw)) continue;
    const uint32_t id = static_cast<uint32_t>(f) + 1;
    flat_->setUniformValue("colour", static_cast<float>((id >> 16) & 255) / 255.0f,
                           static_cast<float>((id >> 8) & 255) / 255.0f, static_cast<float>(id & 255) / 255.0f, 1.0f);
    gl_->glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                        reinterpret_cast<void*>(size_t{r.firstIndex} * 4));
  }
  gl_->glBindVertexArray(0);
}

}  // namespace viewer
