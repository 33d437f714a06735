/*
 * Keeps the current value of declared names and hands newly published values to their listeners. A
 * publish runs in a fixed order: queued removals, the store, one-shot listeners, then the
 * persistent list or, when there is none, the backlog. Both kinds of registration go through
 * Register, which can replay that backlog at once. Listeners run inside these calls and may call
 * back into the hub, so shared pointers are copied before a call and names are looked up again
 * after it. Hubs are shared by name through a registry that is emptied by an engine reset
 * listener.
 */
#include "foundation/services/data_listener_service.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace ZAL::DataListener {

// Each call makes a distinct listener, even from equal arguments, so a caller that wants to remove
// it later must keep the returned pointer.
Callback MakeDataCallback(std::function<void(const std::any&)> action, std::string owner,
                          std::string method) {
  return std::make_shared<const DataCallback>(
      DataCallback{std::move(action), std::move(owner), std::move(method)});
}

namespace detail {

void LogRefusedListener(std::string_view hub, std::string_view operation, std::string_view name) {
  engine::Log::Error("{}.{}: a listener without a callback is refused: {}", hub, operation, name);
}

}  // namespace detail

void ADataListener::AddData(std::string_view name) {
  dataMap.try_emplace(std::string(name));
}

void ADataListener::SetData(std::string_view name, std::any value, bool isTriggerCallback) {
  // Draining comes before the name check, so publishing an undeclared name still carries out
  // pending removals.
  for (; !removeTaskQueue.empty(); removeTaskQueue.pop()) {
    const RemoveTask& task = removeTaskQueue.front();
    if (auto* list = detail::Find(callbackMap, task.Name)) {
      auto& callbacks = **list;
      if (auto it = std::find(callbacks.begin(), callbacks.end(), task.Action); it != callbacks.end())
        callbacks.erase(it);
    }
  }

  auto slot = dataMap.find(name);
  if (slot == dataMap.end()) {
    engine::Log::Error("设置无效,无该数据:{}", name);
    return;
  }
  // Stored before any listener runs, so GetData inside a listener sees the new value. It is a copy
  // because value is still needed for the calls and the backlog.
  slot->second = value;
  if (!isTriggerCallback) return;

  if (auto* once = detail::Find(onceCallbackMap, name)) {
    // The length is read again before each call: a one-shot listener added by one of these joins the pass.
    const detail::CallbackList<Callback> list = *once;
    for (std::size_t i = 0; i < list->size(); ++i) {
      // The copy keeps the listener alive and reachable if the call appends to the list and the
      // vector reallocates.
      const Callback callback = (*list)[i];
      callback->action(value);
    }
    // Looked up again because a listener may have published the same name and already erased the
    // entry.
    if (auto it = onceCallbackMap.find(name); it != onceCallbackMap.end()) onceCallbackMap.erase(it);
  }

  // Looked up after the one-shot pass, so a persistent listener added there is called in this
  // publish. A list emptied by queued removals still counts as present, and the value is then not
  // backlogged.
  if (auto* persistent = detail::Find(callbackMap, name)) {
    const detail::CallbackList<Callback> list = *persistent;
    std::string line = std::string(ClassName()) + ".CallBackMap: " + std::string(name) + ": ";
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Callback callback = (*list)[i];
      callback->action(value);
      line += "[" + callback->owner + "." + callback->method + "] ";
    }
    engine::Log::Info(line);
    return;
  }

  std::deque<std::any>& backlog = valueCacheMap[std::string(name)];
  // With a bound of 20 and 20 values held, the oldest leaves before the new one enters. A bound of
  // zero or less empties the backlog and keeps nothing.
  const auto bound = static_cast<std::size_t>(std::max(maxCacheValueCount, 0));
  while (!backlog.empty() && backlog.size() >= bound) backlog.pop_front();
  if (bound > 0) backlog.push_back(std::move(value));
}

void ADataListener::TriggerEvent(std::string_view name, std::any value, bool isUseCallback) {
  SetData(name, std::move(value), isUseCallback);
}

std::any ADataListener::GetData(std::string_view name) {
  // Reading an undeclared name inserts it, so later publishes to it are accepted.
  auto [slot, added] = dataMap.try_emplace(std::string(name));
  return slot->second;
}

void ADataListener::AddListener(std::string_view name, Callback callback, bool isTriggerCacheData) {
  Register(callbackMap, "AddListener", "暂时无数据,提前监听:", name, std::move(callback), isTriggerCacheData);
}

void ADataListener::AddListenerOnce(std::string_view name, Callback callback, bool isTriggerCacheData) {
  Register(onceCallbackMap, "AddListenerOnce", "无数据,提前监听:", name, std::move(callback),
           isTriggerCacheData);
}

void ADataListener::Register(detail::CallbackMap<Callback>& map, std::string_view operation,
                             std::string_view undeclared, std::string_view name, Callback callback,
                             bool isTriggerCacheData) {
  // Refused here because SetData and the replay call the action without testing it.
  if (detail::IsMissing(callback)) {
    detail::LogRefusedListener(ClassName(), operation, name);
    return;
  }
  if (!ContainsKey(name)) engine::Log::Error("{}{}", undeclared, name);
  detail::Append(map, name, callback);
  if (!isTriggerCacheData) return;
  auto backlog = valueCacheMap.find(name);
  if (backlog == valueCacheMap.end()) return;
  // Taken out before the replay, so that a value published by a replayed listener is kept.
  std::deque<std::any> values = std::exchange(backlog->second, {});
  // The listener is already registered at this point, so a value it publishes under this name
  // during the replay reaches it directly.
  for (const std::any& value : values) callback->action(value);
}

void ADataListener::ClearListener(std::string_view name) {
  if (auto it = callbackMap.find(name); it != callbackMap.end()) callbackMap.erase(it);
}

void ADataListener::RemoveListener(std::string_view name, Callback callback) {
  // Until the next SetData the listener stays registered. Removing and then adding the same
  // listener leaves one registration, since the drain erases the first match. One-shot
  // registrations are not searched.
  removeTaskQueue.push(RemoveTask{std::string(name), std::move(callback)});
}

void ADataListener::RemoveListener(std::string_view name) {
  ClearListener(name);
}

std::vector<std::string> ADataListener::GetDataNames() const {
  std::vector<std::string> names;
  names.reserve(dataMap.size());
  for (const auto& entry : dataMap) names.push_back(entry.first);
  return names;
}

bool ADataListener::ContainsKey(std::string_view name) const {
  return dataMap.find(name) != dataMap.end();
}

std::shared_ptr<DataListenerService> DataListenerServer::Create(std::string_view name) {
  auto& map = serviceMap();
  if (auto it = map.find(name); it != map.end()) return it->second;
  auto hub = std::make_shared<DataListenerService>();
  map.emplace(std::string(name), hub);
  return hub;
}

void DataListenerServer::DelService(std::string_view name) {
  auto& map = serviceMap();
  // Holders of the hub keep it alive and working, but a later Create under this name makes a
  // separate hub.
  if (auto it = map.find(name); it != map.end()) map.erase(it);
}

void DataListenerServer::DelALLService() {
  serviceMap().clear();
}

std::map<std::string, std::shared_ptr<DataListenerService>, std::less<>>& DataListenerServer::serviceMap() {
  // The map is a function-local static, so the reset lambda can use it without a capture, and the
  // listener is registered once, on first use.
  static std::map<std::string, std::shared_ptr<DataListenerService>, std::less<>> map;
  // The services and their listeners belong to the run that made them.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] { map.clear(); }), true);
  (void)resetRegistered;
  return map;
}

std::map<std::string, std::shared_ptr<ABaseDataListenerT>, std::less<>>& DataListenerServer::serviceTMap() {
  static std::map<std::string, std::shared_ptr<ABaseDataListenerT>, std::less<>> map;
  // Cleared by its own reset listener, independently of the untyped registry; DelService and
  // DelALLService do not touch this map.
  static const bool resetRegistered = (engine::Engine::AddResetListener([] { map.clear(); }), true);
  (void)resetRegistered;
  return map;
}

}  // namespace ZAL::DataListener
