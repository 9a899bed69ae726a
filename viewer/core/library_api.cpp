/*
 * Loads the library from its default path and binds each export named in ZARN_VIEWER_EXPORTS into
 * api_. ok_ becomes true only when loading succeeded and no name is missing; otherwise error_ says
 * why.
 */
#include "library_api.h"

namespace viewer {

BoundLibrary::BoundLibrary() : path_(zarn::client::DefaultLibraryPath()), library_(path_) {
  if (!library_.loaded()) {
    error_ = "cannot load " + path_ + ": " + library_.error();
    return;
  }
#define ZARN_VIEWER_BIND(name) ZARN_CLIENT_BIND(library_, api_, name)
  ZARN_VIEWER_EXPORTS(ZARN_VIEWER_BIND)
#undef ZARN_VIEWER_BIND
  if (!library_.missing().empty()) {
    error_ = path_ + " lacks " + std::to_string(library_.missing().size()) + " of the exports the viewer uses, " +
             *library_.missing().begin() + " first";
    return;
  }
  ok_ = true;
}

}  // namespace viewer
