// The installed engine, reached through its component. On Linux that is a shared library named
// in the settings (engine/zarnx_engine_component.h). On Windows it is the engine's COM class
// (engine/zarnx_engine_com.h): created from the library named in the settings through that
// library's class factory, or, when the settings name none, from the class registered on the
// machine. An absent component, a failing create or a failing version read leave the object
// empty; the updater then shows no installed version.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace zarnx {

class EngineComponent {
 public:
  EngineComponent();
  ~EngineComponent();
  EngineComponent(const EngineComponent&) = delete;
  EngineComponent& operator=(const EngineComponent&) = delete;

  // Creates one engine instance from the component at `path`; false when that fails.
  bool Create(const std::filesystem::path& path);
  bool IsCreated() const;

  // The installed version; nullopt when there is no instance or the read fails.
  std::optional<float> Version() const;

  struct State;  // each platform's own

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zarnx
