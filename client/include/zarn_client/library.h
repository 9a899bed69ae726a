// Loading the library and binding its exports by name at run time, as the engine's front end
// does. A client lists the exports it uses once; each pointer's type comes from the public header
// through decltype, so a signature can never drift from the library's own declaration:
//
//   #define MY_EXPORTS(X) X(InitMathLIB) X(GetQ3BSP_INFO)
//   struct MyApi { MY_EXPORTS(ZARN_CLIENT_POINTER) };
//   zarn::client::Library library(zarn::client::DefaultLibraryPath());
//   MyApi api;
//   #define BIND(name) ZARN_CLIENT_BIND(library, api, name)
//   MY_EXPORTS(BIND)
//
// A name the library does not export leaves its pointer null and is counted in missing().
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "ZarnMathLIB.h"

// A member pointer typed like the export of that name.
#define ZARN_CLIENT_POINTER(name) decltype(&::name) name = nullptr;
// Binds api.name to the export of that name in library (null when it is missing).
#define ZARN_CLIENT_BIND(library, api, name) (api).name = (library).Bind<decltype(&::name)>(#name);
// The export of that name as a pointer of its own type, for clients that bind one at a time.
#define ZARN_CLIENT_EXPORT(library, name) (library).Bind<decltype(&::name)>(#name)

namespace zarn::client {

// $ZARN_MATHLIB when set, else the library this build made (when the client was built with the
// tree's client target and the file is there), else the name the system loader searches for.
inline std::string DefaultLibraryPath() {
  if (const char* chosen = std::getenv("ZARN_MATHLIB"); chosen && *chosen) return chosen;
#ifdef ZARN_CLIENT_LIBRARY_PATH
  std::error_code ec;
  if (std::filesystem::exists(ZARN_CLIENT_LIBRARY_PATH, ec)) return ZARN_CLIENT_LIBRARY_PATH;
#endif
  return "libZarnMathLIB.so";
}

class Library {
 public:
  explicit Library(const std::string& path) : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) {
      const char* why = dlerror();
      error_ = why ? why : "cannot load " + path;
    }
  }
  ~Library() {
    if (handle_) dlclose(handle_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& path() const { return path_; }
  // The loader's reason when loaded() is false.
  const std::string& error() const { return error_; }

  // Called once for each export that is asked for and missing (the walkthrough reports them).
  std::function<void(const char* name)> onMissing;

  // The export's address as Fn, or nullptr (then remembered in missing()).
  template <class Fn>
  Fn Bind(const char* name) {
    void* p = handle_ ? dlsym(handle_, name) : nullptr;
    if (!p && missing_.insert(name).second && onMissing) onMissing(name);
    return reinterpret_cast<Fn>(p);
  }

  const std::set<std::string>& missing() const { return missing_; }

 private:
  std::string path_;
  void* handle_;
  std::string error_;
  std::set<std::string> missing_;
};

}  // namespace zarn::client
