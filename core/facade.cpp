/*
 * Routes named notifications to commands or views and keeps the table of long-lived managers. A
 * facade forwards registrations and messages to the one Controller, which looks the name up under
 * its lock, releases the lock and then runs the handler on the caller's thread. The controller,
 * the manager table and the handle to the managers' host are shared by all facades. Reset
 * listeners, added on first use, empty these tables and the start-up state when the engine resets.
 */
#include "core/facade.h"

#include <algorithm>
#include <typeinfo>

#include "core/constants.h"
#include "engine/core/engine.h"

namespace Brimwick {

// The pointer form of any_cast gives null on a type mismatch instead of throwing, and it matches
// the exact type. A body of std::string "x" therefore prints as "Body:x", while a string_view or
// an int prints the implementation's type name.
std::string Message::ToString() const {
  std::string body = "null";
  if (m_body.has_value()) {
    if (auto s = std::any_cast<std::string>(&m_body))
      body = *s;
    else if (auto c = std::any_cast<const char*>(&m_body))
      body = *c;
    else
      body = m_body.type().name();
  }
  return "Notification Name: " + m_name + "\nBody:" + body + "\nType:" + (hasType_ ? m_type : "null");
}

// ---- Controller ----

Controller& Controller::Instance() {
  static std::mutex m_staticSyncRoot;
  static std::unique_ptr<Controller> m_instance;
  std::lock_guard lock(m_staticSyncRoot);
  if (!m_instance) {
    // The constructor is protected, so make_unique cannot reach it; reset(new ...) inside this
    // member can.
    m_instance.reset(new Controller());
    // The table belongs to the run that filled it; the controller stays, for the facades that hold it.
    engine::Engine::AddResetListener([] {
      Controller& controller = Instance();
      // Other threads may be sending during a reset, so the table is cleared under the same lock
      // that the lookups take.
      std::lock_guard tableLock(controller.m_syncRoot);
      controller.InitializeController();
    });
  }
  return *m_instance;
}

Controller::Controller() {
  // A virtual call from a constructor reaches this class's own version, so an override in a
  // derived controller does not run here. No lock is needed, because no other thread can see the
  // object yet.
  InitializeController();
}

void Controller::InitializeController() {
  m_commandMap.clear();
  m_viewCmdMap.clear();
}

void Controller::RegisterCommand(const std::string& commandName, CommandType commandType) {
  std::lock_guard lock(m_syncRoot);
  // A later registration under the same name replaces the earlier one.
  m_commandMap[commandName] = std::move(commandType);
}

void Controller::RegisterViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  if (!view) return;
  std::lock_guard lock(m_syncRoot);
  auto it =
      std::find_if(m_viewCmdMap.begin(), m_viewCmdMap.end(), [view](auto& e) { return e.view == view; });
  if (it == m_viewCmdMap.end()) {
    // A view that is not an engine::Object gets a null life, which ExecuteCommand treats as alive.
    // The owner of such a view must remove its names before deleting it.
    auto* object = dynamic_cast<engine::Object*>(view);
    m_viewCmdMap.push_back({view, object ? object->Life() : nullptr, {}});
    it = std::prev(m_viewCmdMap.end());
  }
  for (const auto& name : commandNames)
    if (std::find(it->names.begin(), it->names.end(), name) == it->names.end()) it->names.push_back(name);
}

void Controller::RemoveViewCommand(IView* view, const std::vector<std::string>& commandNames) {
  std::lock_guard lock(m_syncRoot);
  // Only the names go; the entry stays, so a view that registers again keeps its old place in the
  // calling order.
  for (auto& e : m_viewCmdMap)
    if (e.view == view)
      std::erase_if(e.names, [&](const std::string& n) {
        return std::find(commandNames.begin(), commandNames.end(), n) != commandNames.end();
      });
}

bool Controller::HasCommand(const std::string& commandName) {
  std::lock_guard lock(m_syncRoot);
  return m_commandMap.count(commandName) > 0;
}

void Controller::RemoveCommand(const std::string& commandName) {
  std::lock_guard lock(m_syncRoot);
  m_commandMap.erase(commandName);
}

void Controller::ExecuteCommand(const IMessage& note) {
  // The handler is copied out under the lock and run after it is released. The mutex is not
  // recursive, so a command that registers, removes or sends another message from Execute would
  // otherwise block on itself.
  std::function<std::unique_ptr<ICommand>()> create;
  std::vector<IView*> views;
  {
    std::lock_guard lock(m_syncRoot);
    if (auto it = m_commandMap.find(note.Name()); it != m_commandMap.end()) {
      create = it->second.create;
    } else {
      // A destroyed view is dropped from the table instead of being called.
      std::erase_if(m_viewCmdMap, [](const ViewEntry& e) { return e.life && !e.life->alive.load(); });
      for (const auto& e : m_viewCmdMap)
        if (std::find(e.names.begin(), e.names.end(), note.Name()) != e.names.end()) views.push_back(e.view);
    }
  }
  // If the name is registered but its create function is empty, the views were not collected
  // either, and nothing runs.
  if (create) {
    if (std::unique_ptr<ICommand> command = create()) command->Execute(note);
    return;
  }
  for (IView* view : views) view->OnMessage(note);
}

// ---- Facade ----

void Facade::InitFramework() {
  // The forwarding methods use m_controller without a null check, so this has to run before the
  // first registration or message.
  if (!m_controller) m_controller = &Controller::Instance();
}

void Facade::RegisterCommand(const std::string& commandName, CommandType commandType) {
  m_controller->RegisterCommand(commandName, std::move(commandType));
}

void Facade::RemoveCommand(const std::string& commandName) {
  m_controller->RemoveCommand(commandName);
}

bool Facade::HasCommand(const std::string& commandName) {
  return m_controller->HasCommand(commandName);
}

void Facade::RemoveMultiCommand(std::initializer_list<std::string> names) {
  for (const auto& n : names) RemoveCommand(n);
}

void Facade::SendMessageCommand(const std::string& message, std::any body) {
  m_controller->ExecuteCommand(Message(message, std::move(body)));
}

std::map<std::string, engine::Handle<engine::Object>, std::less<>>& Facade::Managers() {
  // The transparent comparator std::less<> lets GetManager search with a string_view without
  // building a std::string.
  static std::map<std::string, engine::Handle<engine::Object>, std::less<>> m_Managers;
  // The managers and their host are gone with the objects; their keys are free again.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] {
                                         m_Managers.clear();
                                         m_GameManager = nullptr;
                                       }),
                                       true);
  (void)resetRegistered;
  return m_Managers;
}

engine::SceneObject* Facade::AppGameManager() {
  if (!m_GameManager) {
    engine::SceneObject* host = engine::SceneObject::Find("GameManager");
    if (!host) host = engine::SceneObject::Create("_GameManager");
    m_GameManager = host;
  }
  return m_GameManager.Get();
}

void Facade::AddManager(const std::string& typeName, engine::Object* obj) {
  Managers().try_emplace(typeName, obj);
}

engine::Object* Facade::GetManager(std::string_view key) {
  auto& managers = Managers();
  auto it = managers.find(key);
  return it == managers.end() ? nullptr : it->second.Get();
}

// ---- AppFacade ----

AppFacade& AppFacade::Instance() {
  static std::unique_ptr<AppFacade> _instance;
  if (!_instance) {
    _instance.reset(new AppFacade());
    _instance->InitFramework();
    // A new run starts up again, with the command its start-up composition installs; the facade stays,
    // for whoever holds it.
    engine::Engine::AddResetListener([] { _instance->started_ = false; });
  }
  return *_instance;
}

foundation::Slot<CommandType> AppFacade::startUpCommand{"AppFacade.startUpCommand"};

void AppFacade::StartUp() {
  // On the first call with a command installed, it is registered, found by HasCommand, run and
  // removed. On a second call started_ blocks the registration, HasCommand is false and the
  // message finds no command. A command registered by hand under START_UP also counts as a start.
  if (!started_ && startUpCommand.Installed()) RegisterCommand(NotiConst::START_UP, startUpCommand.Get());
  // Only a start-up that had its command counts: one sent before the command came reached nothing.
  if (HasCommand(NotiConst::START_UP)) started_ = true;
  SendMessageCommand(NotiConst::START_UP);
  RemoveMultiCommand({NotiConst::START_UP});
}

// ---- PlotFacade ----

void PlotFacade::ResetWithTheEngine() {
  // The story facade belongs to the run that made it.
  static const bool registered = (engine::Engine::AddResetListener([] { _instance.reset(); }), true);
  (void)registered;
}

PlotFacade& PlotFacade::Instance() {
  ResetWithTheEngine();
  if (!_instance) {
    _instance.reset(new PlotFacade());
    _instance->InitFramework();
  }
  return *_instance;
}

foundation::Slot<CommandType> PlotFacade::plotStartUpCommand{"PlotFacade.plotStartUpCommand"};

void PlotFacade::StartUpPlot() {
  // The flag is set only together with the registration, so a call made before the command is
  // installed leaves a later call free to run it.
  if (!plotStarted_ && plotStartUpCommand.Installed()) {
    RegisterCommand("Plot_START_UP", plotStartUpCommand.Get());
    plotStarted_ = true;
  }
  SendMessageCommand("Plot_START_UP");
  RemoveMultiCommand({"Plot_START_UP"});
}

void PlotFacade::Destroy() {
  // The next Instance() builds a new facade with plotStarted_ false, so the plot can start again
  // within the same run.
  _instance.reset();
}

}  // namespace Brimwick
