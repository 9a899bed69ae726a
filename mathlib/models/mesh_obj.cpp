// Wavefront OBJ reader. Lines are told apart by their first character; an object ends when a
// vertex line follows faces, and at the end of the file. Face corners index the whole file
// from 1 (negative values count back from the newest entry); each object stores them relative
// to its own first position and texture coordinate.
//
// The text is handed to the line readers in chunks of whole lines, each ending in a line feed
// (a last line without one is given one), so a reader never needs to look for the end of its
// line before reading it: the line feed stops every number and every run of blanks.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>

#include "io/decimal_number.h"
#include "io/file_image.h"
#include "models/mesh_model.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarn {

namespace {

// The blanks at the start of a line, before its first character.
inline bool IsLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// White space inside a line: the C white space except the line feed that ends the line.
inline bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

inline const char* SkipLineBlanks(const char* p) {
  while (IsLineBlank(*p)) ++p;
  return p;
}

// The start of the line after the one p is in; the chunk holds that line's feed.
inline const char* NextLine(const char* p, const char* end) {
  // Most lines are read to their end, so the feed is usually the next character or close by.
  for (int k = 0; k < 4; ++k, ++p) {
    if (*p == '\n') return p + 1;
  }
  return static_cast<const char*>(std::memchr(p, '\n', size_t(end - p))) + 1;
}

// Calls fn(begin, end) for the data's lines in chunks that each end with a line feed.
template <class Fn>
void ForEachChunk(std::span<const uint8_t> data, Fn fn) {
  const char* begin = reinterpret_cast<const char*>(data.data());
  size_t complete = data.size();
  while (complete > 0 && begin[complete - 1] != '\n') --complete;
  if (complete > 0) fn(begin, begin + complete);
  if (complete < data.size()) {
    std::string last(begin + complete, data.size() - complete);
    last += '\n';
    fn(last.data(), last.data() + last.size());
  }
}

// The same for an open file, read in blocks of `block` bytes (a line longer than the block grows
// it), one buffer for every pass. A file that fits in one block is read once: the later passes
// take it from memory.
class FileChunks {
 public:
  FileChunks(std::FILE* f, size_t block) : f_(f), block_(block) {}

  // One pass; false when the file cannot be read.
  template <class Fn>
  bool Pass(Fn fn) {
    if (whole_) {
      if (held_ > 0) fn(buffer_.get(), buffer_.get() + held_);
      return true;
    }
    std::rewind(f_);
    if (!Grow(block_ + 1)) return false;  // one byte more for the feed a last line may need
    size_t have = 0;
    bool first = true;
    for (;;) {
      const size_t got = std::fread(buffer_.get() + have, 1, capacity_ - 1 - have, f_);
      if (std::ferror(f_)) return false;
      have += got;
      if (got == 0) {
        if (have > 0) {
          if (buffer_[have - 1] != '\n') buffer_[have++] = '\n';
          fn(buffer_.get(), buffer_.get() + have);
        }
        // Everything was in the buffer at once: keep it for the next passes.
        whole_ = first;
        held_ = have;
        return true;
      }
      size_t complete = have;
      while (complete > 0 && buffer_[complete - 1] != '\n') --complete;
      if (complete == 0) {
        if (have == capacity_ - 1 && !Grow((capacity_ - 1) * 2 + 1)) return false;
        continue;
      }
      if (have < capacity_ - 1) continue;  // a short read: the file may end right here
      first = false;
      fn(buffer_.get(), buffer_.get() + complete);
      std::memmove(buffer_.get(), buffer_.get() + complete, have - complete);
      have -= complete;
    }
  }

 private:
  // At least `size` bytes of buffer, keeping what it holds (not zero-filled: the file is read
  // into it).
  bool Grow(size_t size) {
    if (size <= capacity_) return true;
    std::unique_ptr<char[]> grown(new (std::nothrow) char[size]);
    if (!grown) return false;
    if (buffer_) std::memcpy(grown.get(), buffer_.get(), capacity_);
    buffer_ = std::move(grown);
    capacity_ = size;
    return true;
  }

  std::FILE* f_;
  size_t block_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  bool whole_ = false;
  size_t held_ = 0;
};

// Entries per object, found by a first pass with the same object rule, so each object's
// arrays are allocated once at their final size.
struct ObjCounts {
  size_t positions = 0, texCoords = 0, faces = 0;
};

// Counts the line that starts at p.
inline void CountLine(const char* p, std::vector<ObjCounts>& counts, ObjCounts*& current) {
  while (IsLeadingBlank(*p)) ++p;
  const char first = *p;
  if (first == 'f') {
    ++current->faces;
  } else if (first == 'v') {
    if (current->faces) current = &counts.emplace_back();
    const char kind = p[1];
    if (kind == ' ' || kind == '\t') ++current->positions;
    if (kind == 't') ++current->texCoords;
  }
}

void CountChunk(const char* p, const char* end, std::vector<ObjCounts>& counts) {
  ObjCounts* current = &counts.back();
  CountLine(p, counts, current);  // the chunk starts with a line; every feed but its last starts one
  const char* const lastFeed = end - 1;
#if defined(__SSE2__)
  // Sixteen characters at a time, one bit per line feed.
  const __m128i feed = _mm_set1_epi8('\n');
  for (; end - p >= 16; p += 16) {
    auto feeds = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), feed)));
    while (feeds) {
      const char* at = p + std::countr_zero(feeds);
      feeds &= feeds - 1;
      if (at != lastFeed) CountLine(at + 1, counts, current);
    }
  }
#endif
  while (const void* at = std::memchr(p, '\n', size_t(end - p))) {
    p = static_cast<const char*>(at) + 1;
    if (p != end) CountLine(p, counts, current);
  }
}

struct ObjBuilder {
  MeshModel& model;
  std::vector<ObjCounts> counts;
  size_t next = 0;  // the object whose counts reserve the arrays next
  std::vector<VECTOR> positions;
  std::vector<VEC2> texCoords;
  std::vector<std::array<int32_t, 6>> faces;
  int64_t positionsBefore = 0;  // positions of the file that belong to earlier objects
  int64_t texCoordsBefore = 0;
  // A face corner outside its object's positions. Every position of an object comes before its
  // first face (a position line after faces starts the next object), so a face is checked
  // against the object's final vertex count as it is read.
  bool damaged = false;

  void Finish() {
    if (positions.empty() && faces.empty() && texCoords.empty()) return;
    MeshObject o;
    o.materialIndex = -1;
    o.hasTexture = !texCoords.empty();
    positionsBefore += int64_t(positions.size());
    texCoordsBefore += int64_t(texCoords.size());
    o.positions = std::move(positions);
    o.texCoords = std::move(texCoords);
    o.faces = std::move(faces);
    model.objects.push_back(std::move(o));
    positions.clear();
    texCoords.clear();
    faces.clear();
    Reserve();
  }

  void Reserve() {
    if (next >= counts.size()) return;
    positions.reserve(counts[next].positions);
    texCoords.reserve(counts[next].texCoords);
    faces.reserve(counts[next].faces);
    ++next;
  }

  // A file index made relative to the current object; -1 when it points outside it (checked
  // with the whole model after loading).
  static int32_t Local(int32_t index, int64_t before, size_t currentCount) {
    int64_t local;
    if (index > 0) {
      local = int64_t(index) - 1 - before;
    } else if (index < 0) {
      local = int64_t(currentCount) + index;
    } else {
      return -1;
    }
    return local >= 0 && local < (int64_t{1} << 31) ? int32_t(local) : -1;
  }

  // %d or %f after blanks; false (p after the blanks, as the C conversion leaves it, and out as
  // it was) when no number starts there.
  template <class T>
  [[gnu::always_inline]] static bool ReadNumber(const char*& p, const char* end, T& out) {
    p += *p == ' ';  // the usual single space, before the general skip
    p = SkipLineBlanks(p);
    const char* stop;
    if constexpr (std::is_same_v<T, float>) {
      stop = ScanDecimalFloatInLine(p, end, out);
    } else {
      stop = ScanDecimalIntInLine(p, end, out);
    }
    if (!stop) return false;
    p = stop;
    return true;
  }
  [[gnu::always_inline]] static bool ReadInt(const char*& p, const char* end, int32_t& out) {
    return ReadNumber(p, end, out);
  }
  [[gnu::always_inline]] static bool ReadFloat(const char*& p, const char* end, float& out) {
    return ReadNumber(p, end, out);
  }

  // "v/t/n", "v/t", "v//n" or "v"; false when no vertex index can be read.
  [[gnu::always_inline]] static bool ReadCorner(const char*& p, const char* end, int32_t& v, int32_t& t) {
    if (!ReadInt(p, end, v)) return false;
    t = 0;
    if (*p == '/') {
      ++p;
      int32_t n;
      if (*p != '/') {
        ReadInt(p, end, t);
        if (*p == '/') {
          ++p;
          ReadInt(p, end, n);
        }
      } else {
        ++p;
        ReadInt(p, end, n);
      }
    }
    return true;
  }

  // Reads the face after the 'f'; returns where reading stopped.
  const char* Face(const char* p, const char* end) {
    int32_t v[3], t[3];
    for (int k = 0; k < 3; ++k) {
      if (!ReadCorner(p, end, v[k], t[k])) return p;  // fewer than three corners: no face
    }
    // Written in place: a face built aside and copied would be read back as wider words than it
    // was written in, which the processor cannot forward from its store buffer.
    std::array<int32_t, 6>& f = faces.emplace_back();
    const bool textured = !texCoords.empty();
    const auto count = int64_t(positions.size());
    const uint64_t limit = std::min<uint64_t>(uint64_t(count), uint64_t{1} << 31);
    for (int k = 0; k < 3; ++k) {
      // Local() for a corner that must lie inside the object; 0, which names no position, lands
      // on the count and so outside. A damaged model is dropped whole, whatever f holds.
      const int64_t local = v[k] > 0 ? int64_t(v[k]) - 1 - positionsBefore : count + v[k];
      damaged |= uint64_t(local) >= limit;
      f[size_t(k)] = int32_t(local);
      f[size_t(k) + 3] = textured && t[k] != 0 ? Local(t[k], texCoordsBefore, texCoords.size()) : 0;
    }
    return p;
  }


  void Chunk(const char* p, const char* end) {
    while (p < end) {
      while (IsLeadingBlank(*p)) ++p;
      const char first = *p;
      if (first == '\n') {
        ++p;
        continue;
      }
      const char* stop = p;
      if (first == 'f') {
        stop = Face(p + 1, end);
      } else if (first == 'v') {
        if (!faces.empty()) Finish();
        // The values go straight into the arrays, which hold 0 for what does not convert
        // ("%f %f %f" stops at the first failure).
        const char kind = p[1];
        if (kind == ' ' || kind == '\t') {
          VECTOR& v = positions.emplace_back(VECTOR{0.0f, 0.0f, 0.0f});
          stop = p + 1;
          (void)(ReadFloat(stop, end, v.x) && ReadFloat(stop, end, v.y) && ReadFloat(stop, end, v.z));
        } else if (kind == 't') {
          VEC2& t = texCoords.emplace_back(VEC2{0.0f, 0.0f});
          stop = p + 2;
          (void)(ReadFloat(stop, end, t.x) && ReadFloat(stop, end, t.y));
        }
      }
      p = NextLine(stop, end);
    }
  }
};

}  // namespace

// Two passes over the lines: one counts each object's entries, one reads them. `pass` runs
// one pass and returns false when the lines cannot be read.
template <class Pass>
MeshStatus ParseObjLines(Pass pass, MeshModel& model) {
  model = MeshModel{};
  MeshModel loaded;
  std::vector<ObjCounts> counts(1);
  if (!pass([&](const char* begin, const char* end) { CountChunk(begin, end, counts); }))
    return MeshStatus::kDamaged;
  ObjBuilder b{loaded, std::move(counts), 0, {}, {}, {}, 0, 0, false};
  b.Reserve();
  if (!pass([&](const char* begin, const char* end) { b.Chunk(begin, end); })) return MeshStatus::kDamaged;
  b.Finish();
  if (b.damaged) return MeshStatus::kDamaged;
  for (MeshObject& o : loaded.objects) ComputeMeshNormals(o);
  model = std::move(loaded);
  return MeshStatus::kOk;
}

MeshStatus ParseObj(std::span<const uint8_t> data, MeshModel& model) {
  return ParseObjLines(
      [&](auto fn) {
        ForEachChunk(data, fn);
        return true;
      },
      model);
}

std::optional<MeshStatus> ParseObjFile(const char* path, MeshModel& model, size_t block) {
  model = MeshModel{};
  if (!path || !*path) return std::nullopt;
  std::FILE* f = std::fopen(NativePath(path).c_str(), "rb");
  if (!f) return std::nullopt;
  // A folder opens but cannot be read: that is a file that cannot be opened, too.
  char probe;
  const bool readable = std::fread(&probe, 1, 1, f) == 1 || !std::ferror(f);
  // A small file is read in one block of its own size.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size >= 0 && size_t(size) < block) block = std::max<size_t>(size_t(size) + 1, 16);
  }
  std::optional<MeshStatus> status;
  if (readable) {
    try {
      FileChunks chunks(f, block);
      status = ParseObjLines([&](auto fn) { return chunks.Pass(fn); }, model);
    } catch (...) {
      std::fclose(f);
      throw;
    }
  }
  std::fclose(f);
  return status;
}

}  // namespace zarn
