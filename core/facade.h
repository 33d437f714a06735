#pragma once
// The application facade: a notification-to-command table (any thread may send) and the table of the
// long-lived managers, which are components on one persistent host object (main thread only).

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "foundation/services/slot.h"

namespace Brimwick {

class IMessage {
 public:
  virtual ~IMessage() = default;
  virtual std::string ToString() const = 0;
  virtual const std::string& Name() const = 0;
  virtual const std::any& Body() const = 0;
  virtual void SetBody(std::any body) = 0;
  virtual const std::string* Type() const = 0;
  virtual void SetType(std::string type) = 0;
};

// One notification: a name, an optional body, an optional type.
class Message : public IMessage {
 public:
  explicit Message(std::string name) : m_name(std::move(name)) {}
  Message(std::string name, std::any body) : m_name(std::move(name)), m_body(std::move(body)) {}
  Message(std::string name, std::any body, std::string type)
      : m_name(std::move(name)), m_body(std::move(body)), m_type(std::move(type)), hasType_(true) {}

  // "Notification Name: <name>\nBody:<body or null>\nType:<type or null>"; a body shows as its text when it
  // holds one, else as its C++ type.
  std::string ToString() const override;
  const std::string& Name() const override { return m_name; }
  const std::any& Body() const override { return m_body; }
  void SetBody(std::any body) override { m_body = std::move(body); }
  const std::string* Type() const override { return hasType_ ? &m_type : nullptr; }
  void SetType(std::string type) override {
    m_type = std::move(type);
    hasType_ = true;
  }

 private:
  std::string m_name;
  std::any m_body;
  std::string m_type;
  bool hasType_ = false;
};

class ICommand {
 public:
  virtual ~ICommand() = default;
  virtual void Execute(const IMessage& message) = 0;
};

class IView {
 public:
  virtual ~IView() = default;
  virtual void OnMessage(const IMessage& message) = 0;
};

// Base of all commands; the controller makes a fresh instance per notification.
class ControllerCommand : public ICommand {
 public:
  void Execute(const IMessage&) override {}
};

// A command class: its name and its parameterless construction.
struct CommandType {
  std::string name;
  std::function<std::unique_ptr<ICommand>()> create;

  template <typename T>
  static CommandType Of(std::string name) {
    return {std::move(name), [] { return std::unique_ptr<ICommand>(std::make_unique<T>()); }};
  }
};

class IController {
 public:
  virtual ~IController() = default;
  virtual void RegisterCommand(const std::string& commandName, CommandType commandType) = 0;
  virtual void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
  virtual void ExecuteCommand(const IMessage& note) = 0;
  virtual void RemoveCommand(const std::string& commandName) = 0;
  virtual void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) = 0;
  virtual bool HasCommand(const std::string& commandName) = 0;
};

// The one command table of the process. Its maps are guarded by its lock, held only while they are read or
// changed, never while a command or a view runs.
class Controller : public IController {
 public:
  static Controller& Instance();

  void RegisterCommand(const std::string& commandName, CommandType commandType) override;
  void RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
  // A name reaches its command or else the views listening for it, never both; with neither it is dropped.
  void ExecuteCommand(const IMessage& note) override;
  void RemoveCommand(const std::string& commandName) override;
  void RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) override;
  bool HasCommand(const std::string& commandName) override;

 protected:
  Controller();
  virtual void InitializeController();

 private:
  struct ViewEntry {
    IView* view;
    // Views that are engine objects are skipped once destroyed, so a forgotten RemoveMessage never calls
    // into freed memory.
    std::shared_ptr<engine::Liveness> life;
    std::vector<std::string> names;
  };
  std::map<std::string, CommandType> m_commandMap;
  std::vector<ViewEntry> m_viewCmdMap;  // in registration order
  std::mutex m_syncRoot;
};

class Facade {
 public:
  virtual ~Facade() = default;

  virtual void RegisterCommand(const std::string& commandName, CommandType commandType);
  virtual void RemoveCommand(const std::string& commandName);
  virtual bool HasCommand(const std::string& commandName);
  template <typename T>
  void RegisterMultiCommand(std::initializer_list<std::string> names) {
    for (const auto& n : names) RegisterCommand(n, CommandType::Of<T>(n));
  }
  void RemoveMultiCommand(std::initializer_list<std::string> names);
  // Runs the command or the views of `message` on the caller's thread before returning.
  void SendMessageCommand(const std::string& message, std::any body = {});

  // The persistent host of the managers: the object "GameManager", or a new "_GameManager".
  static engine::SceneObject* AppGameManager();
  // Adds the pair unless the key is present.
  void AddManager(const std::string& typeName, engine::Object* obj);
  // The manager of class T (keyed by T's simple class name), added to the host when missing.
  template <typename T>
  T* AddManager();
  // The manager of class T, or none.
  template <typename T>
  T* GetManager();
  // Destroys the manager of class T (a component) and forgets it.
  template <typename T>
  void RemoveManager();
  // The manager stored under a key, or none.
  engine::Object* GetManager(std::string_view key);

 protected:
  Facade() = default;
  // Called by the most derived facade's construction (C++ cannot dispatch virtually from a base constructor).
  virtual void InitFramework();

  IController* m_controller = nullptr;

 private:
  static std::map<std::string, engine::Handle<engine::Object>, std::less<>>& Managers();
  static inline engine::Handle<engine::SceneObject> m_GameManager;
};

class AppFacade : public Facade {
 public:
  static AppFacade& Instance();
  // The command that "StartUp" runs. It adds the managers of every library, so the start-up composition
  // above this library installs it. Default: none, and "StartUp" reaches no command.
  static foundation::Slot<CommandType> startUpCommand;
  // Registers the installed command, sends "StartUp" and removes the command again, so start-up runs once
  // per run (an engine reset starts a new run, whose start-up installs its command anew). A start-up sent
  // while no command is installed runs nothing and does not count.
  void StartUp();

 protected:
  AppFacade() = default;

 private:
  bool started_ = false;
};

// A second facade for a story mode; nothing creates or starts it.
class PlotFacade : public AppFacade {
 public:
  static PlotFacade& Instance();
  // The command of "Plot_START_UP", installed from above as AppFacade's start-up command is. Default:
  // none.
  static foundation::Slot<CommandType> plotStartUpCommand;
  // As StartUp, with "Plot_START_UP": once per story facade.
  void StartUpPlot();
  static void Destroy();

 protected:
  PlotFacade() = default;

 private:
  static void ResetWithTheEngine();

  static inline std::unique_ptr<PlotFacade> _instance;
  bool plotStarted_ = false;
};

template <typename T>
T* Facade::AddManager() {
  const std::string& key = T::StaticType().Name();
  if (engine::Object* existing = GetManager(key)) {
    T* typed = dynamic_cast<T*>(existing);
    if (!typed) throw std::bad_cast();
    return typed;
  }
  T* manager = AppGameManager()->AddComponent<T>();
  Managers()[key] = manager;
  return manager;
}

template <typename T>
T* Facade::GetManager() {
  return dynamic_cast<T*>(GetManager(T::StaticType().Name()));
}

template <typename T>
void Facade::RemoveManager() {
  auto& managers = Managers();
  auto it = managers.find(T::StaticType().Name());
  if (it == managers.end()) return;
  if (auto* component = dynamic_cast<engine::Component*>(it->second.Get())) engine::Destroy(component);
  managers.erase(it);
}

}  // namespace Brimwick
