#pragma once
// The cached name search of the template skill parts and of the buff manager: per parent, the transforms
// at or below it that were active when its list was made (the parent first, then its descendants in
// hierarchy order), searched for an exact object name. A list that holds a destroyed transform is made
// again. Main thread only.
//
// Bounded: the cache holds the lists of at most kMaxParents parents. Making a list beyond that first drops
// the lists of parents that are gone; when every cached parent still lives, the whole cache is dropped and
// lists are made again as they are asked for. A fight looks up the mounts of a dozen units, so a full cache
// is mostly leftovers of earlier fights, and dropping it only costs one walk per unit.

#include <cstddef>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/transform.h"

class ChildNameCache {
 public:
  static constexpr std::size_t kMaxParents = 256;

  // The first cached transform at or below `parent` whose object bears exactly `name`; none for none.
  engine::Transform* Find(engine::Transform* parent, std::string_view name);
  void Clear() { lists_.clear(); }
  std::size_t size() const { return lists_.size(); }
  bool empty() const { return lists_.empty(); }

 private:
  struct Entry {
    engine::Handle<engine::Transform> parent;
    std::vector<engine::Handle<engine::Transform>> list;
  };
  // Makes room for one more list (see above).
  void MakeRoom();

  std::unordered_map<int, Entry> lists_;
};
