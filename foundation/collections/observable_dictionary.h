#pragma once
// Two dictionary wrappers. ObservableDictionary raises ItemAdd when a new key is stored and ItemRemove when
// a key is taken out (by Remove or Clear), each after the change. ReadOnlyDictionary is a view of another
// dictionary that refuses every change with engine::NotSupportedError("This dictionary is read-only").
// Entries are in key order. Main thread only. Not visible to scripts.

#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/event.h"
#include "engine/log/error.h"

namespace Quillmore {

// An event's payload.
template <typename T>
class EventArgs {
 public:
  EventArgs() = default;
  explicit EventArgs(T data) : Data(std::move(data)) {}
  T Data{};
};

namespace detail {

// The keys or values of a map, as a view that keeps that map alive: a view taken before a Clear keeps
// showing the entries of the map it was taken from.
template <typename Map, bool Keys>
class MapView {
 public:
  explicit MapView(std::shared_ptr<const Map> map) : map_(std::move(map)) {}

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::conditional_t<Keys, typename Map::key_type, typename Map::mapped_type>;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = const value_type&;

    iterator() = default;
    explicit iterator(typename Map::const_iterator it) : it_(it) {}
    reference operator*() const {
      if constexpr (Keys)
        return it_->first;
      else
        return it_->second;
    }
    pointer operator->() const { return &**this; }
    iterator& operator++() {
      ++it_;
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++it_;
      return old;
    }
    friend bool operator==(const iterator& a, const iterator& b) { return a.it_ == b.it_; }

   private:
    typename Map::const_iterator it_;
  };

  iterator begin() const { return iterator(map_->begin()); }
  iterator end() const { return iterator(map_->end()); }
  std::size_t Count() const { return map_->size(); }

 private:
  std::shared_ptr<const Map> map_;
};

}  // namespace detail

template <typename K, typename V>
class ObservableDictionary {
 public:
  using Map = std::map<K, V>;
  using Pair = std::pair<K, V>;
  // Handlers take the dictionary (the sender) and the key with its value.
  using ItemEvent = engine::Event<const ObservableDictionary&, const EventArgs<Pair>&>;

  ObservableDictionary() : m_data(std::make_shared<Map>()) {}

  // Raised after a new key was stored.
  ItemEvent ItemAdd;
  // Raised after a key was taken out, with the value it held.
  ItemEvent ItemRemove;

  // The stored value, or the empty value (V{}) when the key is absent.
  V Get(const K& key) const {
    auto it = m_data->find(key);
    return it == m_data->end() ? V{} : it->second;
  }
  V operator[](const K& key) const { return Get(key); }
  // Stores the value; raises ItemAdd only when the key was not present (a replacement raises nothing).
  void Set(const K& key, V value) {
    auto [it, added] = m_data->insert_or_assign(key, std::move(value));
    if (added) Raise(ItemAdd, it->first, it->second);
  }
  // False, raising nothing, when the key is absent; else takes the entry out and raises ItemRemove.
  bool Remove(const K& key) {
    auto it = m_data->find(key);
    if (it == m_data->end()) return false;
    Pair removed(it->first, std::move(it->second));
    m_data->erase(it);
    Raise(ItemRemove, removed.first, removed.second);
    return true;
  }
  // Puts an empty map in place, then raises ItemRemove for every former entry in key order.
  void Clear() {
    const std::shared_ptr<Map> old = std::exchange(m_data, std::make_shared<Map>());
    for (const auto& [key, value] : *old) Raise(ItemRemove, key, value);
  }

  bool TryGetValue(const K& key, V& value) const {
    auto it = m_data->find(key);
    if (it == m_data->end()) {
      value = V{};
      return false;
    }
    value = it->second;
    return true;
  }
  bool ContainsKey(const K& key) const { return m_data->find(key) != m_data->end(); }
  int Count() const { return static_cast<int>(m_data->size()); }

  detail::MapView<Map, true> Keys() const { return detail::MapView<Map, true>(m_data); }
  detail::MapView<Map, false> Values() const { return detail::MapView<Map, false>(m_data); }

  // The entries, key order.
  typename Map::const_iterator begin() const { return m_data->begin(); }
  typename Map::const_iterator end() const { return m_data->end(); }

 private:
  void Raise(const ItemEvent& event, const K& key, const V& value) const {
    if (event.Empty()) return;
    event.Invoke(*this, EventArgs<Pair>(Pair(key, value)));
  }

  std::shared_ptr<Map> m_data;
};

// A view of `dictionary` (a std::map-like container, std::map<K, V> by default) that refuses every change.
// It owns nothing: changes made to the wrapped dictionary by its owner show through.
template <typename K, typename V, typename Dictionary = std::map<K, V>>
class ReadOnlyDictionary {
 public:
  explicit ReadOnlyDictionary(const Dictionary& dictionary) : dictionary(dictionary) {}

  // The wrapped dictionary's value; an absent key fails as it fails there (std::out_of_range).
  const V& operator[](const K& key) const { return dictionary.at(key); }
  const V& Get(const K& key) const { return dictionary.at(key); }
  [[noreturn]] void Set(const K&, const V&) { Refuse(); }

  std::vector<K> Keys() const {
    std::vector<K> keys;
    for (const auto& entry : dictionary) keys.push_back(entry.first);
    return keys;
  }
  std::vector<V> Values() const {
    std::vector<V> values;
    for (const auto& entry : dictionary) values.push_back(entry.second);
    return values;
  }
  bool ContainsKey(const K& key) const { return dictionary.find(key) != dictionary.end(); }
  [[noreturn]] void Add(const K&, const V&) { Refuse(); }
  [[noreturn]] bool Remove(const K&) { Refuse(); }
  bool TryGetValue(const K& key, V& value) const {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) {
      value = V{};
      return false;
    }
    value = it->second;
    return true;
  }
  int Count() const { return static_cast<int>(dictionary.size()); }
  bool IsReadOnly() const { return true; }
  [[noreturn]] void Add(const std::pair<K, V>&) { Refuse(); }
  [[noreturn]] void Clear() { Refuse(); }
  // Whether the key is present with that value.
  bool Contains(const std::pair<K, V>& item) const {
    auto it = dictionary.find(item.first);
    return it != dictionary.end() && it->second == item.second;
  }
  // The entries into `array` from `index` on; engine::ArgumentError when they do not fit.
  void CopyTo(std::span<std::pair<K, V>> array, std::size_t index) const {
    if (index > array.size() || array.size() - index < dictionary.size())
      throw engine::ArgumentError("CopyTo: the array has no room for " + std::to_string(dictionary.size()) +
                                  " entries from index " + std::to_string(index));
    for (const auto& entry : dictionary) array[index++] = std::pair<K, V>(entry.first, entry.second);
  }
  [[noreturn]] bool Remove(const std::pair<K, V>&) { Refuse(); }

  auto begin() const { return dictionary.begin(); }
  auto end() const { return dictionary.end(); }

 private:
  [[noreturn]] static void Refuse() { throw engine::NotSupportedError("This dictionary is read-only"); }

  const Dictionary& dictionary;
};

}  // namespace Quillmore
