#pragma once
// The named-data hub: declared names with a current value, persistent and one-shot listeners per name, and
// a backlog per name of the values published while the name had no persistent listener, which a listener
// that registers later can replay.
//
// - ADataListener (DataListenerService): values of any kind (std::any; empty is none), the removal of a
//   single listener deferred to the next publish, backlogs bounded at 20 values.
// - ADataListenerT<T>: values of one type, immediate removal, dispatch last-registered first, unbounded
//   backlogs.
// - DataListenerServer: hubs by name; DataListenerTools: names taken from enumerators.
//
// Listeners are shared and compared by identity: RemoveListener takes the very listener that was added.
// A listener without an action is refused with an error line. A throwing listener ends the publish and the
// exception reaches the publisher. Main thread only; nothing is locked. Not visible to scripts.
//
//   auto hub = std::make_shared<DataListenerService>();
//   hub->AddData("Draging");
//   auto onDrag = MakeDataCallback([](const std::any&) { ... }, "CameraView", "OnDrag");
//   hub->AddListener("Draging", onDrag, true);
//   hub->TriggerEvent("Draging");

#include <algorithm>
#include <any>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/log/error.h"
#include "engine/log/log.h"
#include "foundation/text/enum_helper.h"

namespace ZAL::DataListener {

// One listener: what it does with a value, and the two labels the publish log line names it by (the text
// of the object it belongs to and its method name).
template <typename Arg>
struct DataCallbackOf {
  std::function<void(Arg)> action;
  std::string owner;
  std::string method;
};

using DataCallback = DataCallbackOf<const std::any&>;
using Callback = std::shared_ptr<const DataCallback>;

// A listener of the untyped hub.
Callback MakeDataCallback(std::function<void(const std::any&)> action, std::string owner = {},
                          std::string method = {});

// A deferred removal of one persistent listener.
struct RemoveTask {
  std::string Name;
  Callback Action;
};

namespace detail {

// Listener lists are shared with the publish that walks them, so that a listener clearing its name's
// list during the walk does not cut the walk short.
template <typename C>
using CallbackList = std::shared_ptr<std::vector<C>>;

template <typename C>
using CallbackMap = std::map<std::string, CallbackList<C>, std::less<>>;

template <typename M>
auto* Find(M& map, std::string_view name) {
  auto it = map.find(name);
  return it == map.end() ? nullptr : &it->second;
}

// Appends to the name's list, creating it when missing.
template <typename C>
void Append(CallbackMap<C>& map, std::string_view name, C callback) {
  auto [it, added] = map.try_emplace(std::string(name));
  if (!it->second) it->second = std::make_shared<std::vector<C>>();
  it->second->push_back(std::move(callback));
}

template <typename C>
bool IsMissing(const C& callback) {
  return !callback || !callback->action;
}

void LogRefusedListener(std::string_view hub, std::string_view operation, std::string_view name);

}  // namespace detail

// The untyped hub. Virtual operations in slot order: AddData, SetData, TriggerEvent, GetData, AddListener,
// AddListenerOnce, ClearListener, RemoveListener(name, callback), RemoveListener(name).
class ADataListener {
 public:
  virtual ~ADataListener() = default;

  // Declares the name with no value; a declared name keeps its value.
  virtual void AddData(std::string_view name);
  // Drains the removal queue, then stores the value under a declared name and, when triggering, calls the
  // name's one-shot listeners (then drops them) and its persistent listeners, or keeps the value in the
  // name's backlog when it has no persistent list. An undeclared name logs an error and changes nothing else.
  virtual void SetData(std::string_view name, std::any value, bool isTriggerCallback = true);
  // SetData with the same arguments.
  virtual void TriggerEvent(std::string_view name, std::any value = {}, bool isUseCallback = true);
  // The stored value (empty when the name holds none). An undeclared name is declared with no value.
  virtual std::any GetData(std::string_view name);
  // Adds a persistent listener (the same one may be added several times and is then called as often). An
  // undeclared name logs an error and the listener stays registered. With isTriggerCacheData the listener
  // is called at once with every backlogged value, oldest first, and the backlog is emptied.
  virtual void AddListener(std::string_view name, Callback callback, bool isTriggerCacheData = false);
  // The same with the one-shot list; a replay does not use up the registration.
  virtual void AddListenerOnce(std::string_view name, Callback callback, bool isTriggerCacheData = false);
  // Drops the name's persistent list; one-shot listeners stay.
  virtual void ClearListener(std::string_view name);
  // Queues the removal of the first registration of `callback`, done at the start of the next SetData on
  // this hub, whatever name that publishes.
  virtual void RemoveListener(std::string_view name, Callback callback);
  // Drops the name's persistent list at once.
  virtual void RemoveListener(std::string_view name);

  // The stored value as T; none when the name holds no value (declaring it when it was not). A value of
  // another type throws engine::ArgumentError.
  template <typename T>
  std::optional<T> GetData(std::string_view name) {
    std::any value = GetData(name);
    if (!value.has_value()) return std::nullopt;
    if (value.type() != typeid(T))
      throw engine::ArgumentError(std::string(ClassName()) + ".GetData: \"" + std::string(name) +
                                  "\" holds a " + value.type().name() + ", not the type asked for");
    return std::any_cast<T>(std::move(value));
  }

  // The declared names, in text order.
  std::vector<std::string> GetDataNames() const;
  bool ContainsKey(std::string_view name) const;

  // The bound of each backlog.
  int maxCacheValueCount = 20;

 protected:
  // The class's short name, which starts the publish log line.
  virtual std::string_view ClassName() const = 0;

  std::map<std::string, std::any, std::less<>> dataMap;
  detail::CallbackMap<Callback> callbackMap;
  detail::CallbackMap<Callback> onceCallbackMap;
  std::map<std::string, std::deque<std::any>, std::less<>> valueCacheMap;
  std::queue<RemoveTask> removeTaskQueue;

 private:
  void Register(detail::CallbackMap<Callback>& map, std::string_view operation, std::string_view undeclared,
                std::string_view name, Callback callback, bool isTriggerCacheData);
};

class DataListenerService final : public ADataListener {
 protected:
  std::string_view ClassName() const override { return "DataListenerService"; }
};

// The common base of typed hubs, so that hubs of different value types share one registry.
class ABaseDataListenerT {
 public:
  virtual ~ABaseDataListenerT() = default;
};

// The typed hub. It differs from the untyped one: RemoveListener(name, callback) removes at once; a
// publish calls the one-shot listeners last-registered first, each taken off the list before it runs (the
// emptied list stays), then the persistent ones last-registered first, and writes no log line; backlogs
// have no bound.
template <typename T>
class ADataListenerT : public ABaseDataListenerT {
 public:
  using Callback = std::shared_ptr<const DataCallbackOf<const T&>>;

  static Callback MakeCallback(std::function<void(const T&)> action, std::string owner = {},
                               std::string method = {}) {
    return std::make_shared<const DataCallbackOf<const T&>>(
        DataCallbackOf<const T&>{std::move(action), std::move(owner), std::move(method)});
  }

  // A hook for subclasses; does nothing.
  virtual void InitData() {}
  virtual void AddData(std::string_view name) { dataMap.try_emplace(std::string(name)); }

  virtual void SetData(std::string_view name, T value, bool isTriggerCallback = true) {
    auto slot = dataMap.find(name);
    if (slot == dataMap.end()) {
      engine::Log::Error("设置无效,无该数据:{}", name);
      return;
    }
    slot->second = value;
    if (!isTriggerCallback) return;
    if (auto* once = detail::Find(onceCallbackMap, name)) {
      const detail::CallbackList<Callback> list = *once;
      for (std::size_t i = list->size(); i-- > 0;) {
        if (i >= list->size()) continue;
        const Callback callback = (*list)[i];
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        callback->action(value);
      }
    }
    if (auto* persistent = detail::Find(callbackMap, name)) {
      const detail::CallbackList<Callback> list = *persistent;
      for (std::size_t i = list->size(); i-- > 0;)
        if (i < list->size()) {
          const Callback callback = (*list)[i];
          callback->action(value);
        }
      return;
    }
    valueCacheMap[std::string(name)].push_back(std::move(value));
  }

  virtual void TriggerEvent(std::string_view name, T value = T{}, bool isUseCallback = true) {
    SetData(name, std::move(value), isUseCallback);
  }

  // The stored value; none when the name holds none (declaring it when it was not).
  virtual std::optional<T> GetData(std::string_view name) {
    auto [slot, added] = dataMap.try_emplace(std::string(name));
    return slot->second;
  }

  virtual void AddListener(std::string_view name, Callback callback, bool isTriggerCacheData = false) {
    Register(callbackMap, "AddListener", "暂时无数据,提前监听:", name, std::move(callback),
             isTriggerCacheData);
  }
  virtual void AddListenerOnce(std::string_view name, Callback callback, bool isTriggerCacheData = false) {
    Register(onceCallbackMap, "AddListenerOnce", "无数据,提前监听:", name, std::move(callback),
             isTriggerCacheData);
  }
  virtual void ClearListener(std::string_view name) {
    if (auto it = callbackMap.find(name); it != callbackMap.end()) callbackMap.erase(it);
  }
  // Removes the first registration of `callback` at once.
  virtual void RemoveListener(std::string_view name, Callback callback) {
    if (auto* list = detail::Find(callbackMap, name)) {
      auto& callbacks = **list;
      if (auto it = std::find(callbacks.begin(), callbacks.end(), callback); it != callbacks.end())
        callbacks.erase(it);
    }
  }
  virtual void RemoveListener(std::string_view name) { ClearListener(name); }

  std::vector<std::string> GetDataNames() const {
    std::vector<std::string> names;
    for (const auto& entry : dataMap) names.push_back(entry.first);
    return names;
  }
  bool ContainsKey(std::string_view name) const { return dataMap.find(name) != dataMap.end(); }
  // Empties the four maps: every name becomes undeclared.
  void ClearAllMap() {
    dataMap.clear();
    callbackMap.clear();
    onceCallbackMap.clear();
    valueCacheMap.clear();
  }

 protected:
  std::map<std::string, std::optional<T>, std::less<>> dataMap;
  detail::CallbackMap<Callback> callbackMap;
  detail::CallbackMap<Callback> onceCallbackMap;
  std::map<std::string, std::vector<T>, std::less<>> valueCacheMap;

 private:
  void Register(detail::CallbackMap<Callback>& map, std::string_view operation, std::string_view undeclared,
                std::string_view name, Callback callback, bool isTriggerCacheData) {
    if (detail::IsMissing(callback)) {
      detail::LogRefusedListener("ADataListenerT", operation, name);
      return;
    }
    if (!ContainsKey(name)) engine::Log::Error("{}{}", undeclared, name);
    detail::Append(map, name, callback);
    if (!isTriggerCacheData) return;
    auto backlog = valueCacheMap.find(name);
    if (backlog == valueCacheMap.end()) return;
    // Taken out before the replay, so that a value published by a replayed listener is kept.
    std::vector<T> values = std::exchange(backlog->second, {});
    for (const T& value : values) callback->action(value);
  }
};

// Hubs by name, for the whole run.
class DataListenerServer {
 public:
  DataListenerServer() = delete;

  // The untyped hub registered under the name, registering a new one when there is none.
  static std::shared_ptr<DataListenerService> Create(std::string_view name);
  static std::shared_ptr<DataListenerService> GetService(std::string_view name) { return Create(name); }
  // Unregisters the name's hub; nothing when absent.
  static void DelService(std::string_view name);
  // Unregisters every untyped hub.
  static void DelALLService();

  // The typed hub registered under the name when its value type is T; none when the name holds a typed
  // hub of another value type; else a new one, registered. Typed hubs are never unregistered.
  template <typename T>
  static std::shared_ptr<ADataListenerT<T>> Create(std::string_view name) {
    auto& map = serviceTMap();
    if (auto it = map.find(name); it != map.end())
      return std::dynamic_pointer_cast<ADataListenerT<T>>(it->second);
    auto hub = std::make_shared<ADataListenerT<T>>();
    map.emplace(std::string(name), hub);
    return hub;
  }
  template <typename T>
  static std::shared_ptr<ADataListenerT<T>> GetService(std::string_view name) {
    return Create<T>(name);
  }

 private:
  static std::map<std::string, std::shared_ptr<DataListenerService>, std::less<>>& serviceMap();
  static std::map<std::string, std::shared_ptr<ABaseDataListenerT>, std::less<>>& serviceTMap();
};

// The untyped hub's operations with an enumerator's identifier as the name. The enumeration lists its
// members in a Quillmore::EnumTags table (enum_helper.h) whose positions are the members' values, as
// enumerations numbered from 0 up are; a value outside the table throws engine::ArgumentError.
class DataListenerTools {
 public:
  DataListenerTools() = delete;

  template <typename E>
  static const std::string& NameOf(E e) {
    const Quillmore::EnumType& type = Quillmore::EnumTags<E>::Type();
    const auto index = static_cast<long long>(e);
    if (index < 0 || index >= static_cast<long long>(type.members.size()))
      throw engine::ArgumentError(type.fullName + ": " + std::to_string(index) + " is no member");
    return type.members[static_cast<std::size_t>(index)].name;
  }

  template <typename E>
  static void AddData(ADataListener& dl, E e) {
    dl.AddData(NameOf(e));
  }
  template <typename E>
  static void SetData(ADataListener& dl, E e, std::any value, bool isTriggerCallback = true) {
    dl.SetData(NameOf(e), std::move(value), isTriggerCallback);
  }
  template <typename T, typename E>
  static std::optional<T> GetData(ADataListener& dl, E e) {
    return dl.GetData<T>(NameOf(e));
  }
  template <typename E>
  static void TriggerEvent(ADataListener& dl, E e, std::any value = {}, bool isUseCallback = true) {
    dl.TriggerEvent(NameOf(e), std::move(value), isUseCallback);
  }
  template <typename E>
  static void AddListener(ADataListener& dl, E e, Callback callback, bool isTriggerCacheData = false) {
    dl.AddListener(NameOf(e), std::move(callback), isTriggerCacheData);
  }
  template <typename E>
  static void AddListenerOnce(ADataListener& dl, E e, Callback callback, bool isTriggerCacheData = false) {
    dl.AddListenerOnce(NameOf(e), std::move(callback), isTriggerCacheData);
  }
  template <typename E>
  static void ClearListener(ADataListener& dl, E e) {
    dl.ClearListener(NameOf(e));
  }
  template <typename E>
  static void RemoveListener(ADataListener& dl, E e, Callback callback) {
    dl.RemoveListener(NameOf(e), std::move(callback));
  }
  template <typename E>
  static void RemoveListener(ADataListener& dl, E e) {
    dl.RemoveListener(NameOf(e));
  }
};

}  // namespace ZAL::DataListener
