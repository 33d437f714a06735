#pragma once
// Slot<T>: the one shape of an upward seam. A library that needs a service of a library above it declares a
// slot of what it needs (a function, or an interface held shared) beside the code that uses it, with the
// default that code gets while nothing is installed. The start-up composition installs every slot of the
// program in one place (startup/start_up_services.cpp); a test installs what its case needs. Every slot
// goes back to its default when the engine resets, so a run never keeps the services of the run before
// it, and start-up installs them anew.
//
//   // foundation/scene/scene_helper.h: what the helpers need of the start-up composition.
//   static foundation::Slot<std::function<bool()>> finishedBackgroundDownloading;
//   // foundation/scene/scene_helper.cpp: default, not finished.
//   foundation::Slot<std::function<bool()>> SceneHelper::finishedBackgroundDownloading{
//       "SceneHelper.finishedBackgroundDownloading", [] { return false; }};
//
// Slots have static storage: each is made before main and listed for the start-up check (All). Main
// thread only: slots are installed, read and reset on the main thread.

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace foundation {

// What the start-up check and the engine's reset see of every slot.
class SlotBase {
 public:
  SlotBase(const SlotBase&) = delete;
  SlotBase& operator=(const SlotBase&) = delete;

  // The slot's name, "<class>.<member>" of its declaration.
  const std::string& Name() const { return name_; }
  // Something is installed.
  virtual bool Installed() const = 0;
  // Back to the default; the engine's reset does it to every slot.
  virtual void Reset() = 0;

  // Every slot of the program, in the order they were made.
  static std::vector<const SlotBase*> All();

 protected:
  explicit SlotBase(std::string name);
  ~SlotBase();

 private:
  std::string name_;
};

template <typename T>
class Slot final : public SlotBase {
 public:
  // `fallback` is what Get gives while nothing is installed: a function that does what the seam does
  // without its installer, or none where the users say what none means.
  explicit Slot(std::string name, T fallback = T{})
      : SlotBase(std::move(name)), fallback_(std::move(fallback)) {}

  // Installs `value` in place of what was there. An empty value (a none function or pointer) resets.
  void Install(T value) {
    if constexpr (std::is_constructible_v<bool, const T&>) {
      installed_ = static_cast<bool>(value);
    } else {
      installed_ = true;
    }
    value_ = installed_ ? std::move(value) : T{};
  }
  // The installed value, or the default. A copy: what it holds may install the slot anew while it runs.
  T Get() const { return installed_ ? value_ : fallback_; }
  bool Installed() const override { return installed_; }
  void Reset() override {
    value_ = T{};
    installed_ = false;
  }

 private:
  T fallback_;
  T value_{};
  bool installed_ = false;
};

}  // namespace foundation
