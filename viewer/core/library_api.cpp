#include "library_api.h"

#include <cstdlib>
#include <filesystem>

namespace viewer {
namespace {

std::string LibraryPath() {
  if (const char* chosen = std::getenv("ZARN_MATHLIB"); chosen && *chosen) return chosen;
  std::error_code ec;
  if (std::filesystem::exists(ZARN_VIEWER_LIBRARY_PATH, ec)) return ZARN_VIEWER_LIBRARY_PATH;
  return "libZarnMathLIB.so";
}

}  // namespace

BoundLibrary::BoundLibrary() : path_(LibraryPath()), library_(path_.c_str()) {
  if (!library_.loaded()) {
    error_ = "cannot load " + path_;
    return;
  }
#define ZARN_VIEWER_BIND(name) api_.name = library_.Bind<decltype(&::name)>(#name);
  ZARN_VIEWER_EXPORTS(ZARN_VIEWER_BIND)
#undef ZARN_VIEWER_BIND
  if (library_.missingCount() > 0) {
    error_ = path_ + " lacks " + std::to_string(library_.missingCount()) + " of the exports the viewer uses";
    return;
  }
  ok_ = true;
}

}  // namespace viewer
