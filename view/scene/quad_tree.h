#pragma once
// A region quadtree over the ground plane for splitting a large scene into cells: complete from its build
// (split down to a minimum cell size at once, every leaf the same size), items registered in every leaf
// their rectangle touches. A rectangle's x is world x and its y world z. No locks: one thread uses a tree.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/log/error.h"
#include "engine/math/rect.h"
#include "view/scene/qt_math.h"

namespace Quillmore::Scene {

template <typename T>
class QTLeafNode;

// The handle of one registered item; keep it to remove the item.
template <typename T>
struct QTNodeItem {
  QTNodeItem(T item, const engine::Rect& bound) : item(std::move(item)), bound(bound) {}

  T item;
  engine::Rect bound;
  // The leaf that holds the item as an inside item: none when its centre is outside the tree, and none
  // once that leaf is gone with a rebuild.
  QTLeafNode<T>* Node() const { return node_.lock().get(); }

 private:
  template <typename>
  friend class QTLeafNode;
  std::weak_ptr<QTLeafNode<T>> node_;
};

template <typename T>
using QTItemList = std::vector<std::shared_ptr<QTNodeItem<T>>>;

template <typename T>
class QTBaseNode {
 public:
  enum class ENodeType : std::int32_t { Point = 0, Leaf = 1 };
  using Item = std::shared_ptr<QTNodeItem<T>>;

  virtual ~QTBaseNode() = default;

  const engine::Rect& Bound() const { return _bound; }
  ENodeType NodeType() const { return nodeType; }
  // The box over the rectangle at height 0 (rectangle y is world z), made when first read.
  const engine::Bounds& Bounds3() const {
    if (_bounds3D.extents == engine::Vector3::Zero) {
      const engine::Vector2 centre = _bound.center();
      _bounds3D = engine::Bounds::FromCenterSize(engine::Vector3(centre.x, 0.0f, centre.y),
                                                 engine::Vector3(_bound.width, 0.0f, _bound.height));
    }
    return _bounds3D;
  }

  virtual void Insert(const Item& item, const engine::Rect& bound) = 0;
  virtual void Remove(const Item& item) = 0;
  // Query results are lists the nodes keep: a later query on the same tree may overwrite what an earlier
  // one returned, so consume or copy a result before the next query.
  virtual const QTItemList<T>& InsideItems(const engine::Rect& bound) = 0;
  virtual const QTItemList<T>& OverlapItems(const engine::Rect& bound) = 0;

 protected:
  QTBaseNode(const engine::Rect& bound, ENodeType type) : _bound(bound), nodeType(type) {}

  static const QTItemList<T>& Empty() {
    static const QTItemList<T> empty;
    return empty;
  }

  engine::Rect _bound;
  mutable engine::Bounds _bounds3D;
  ENodeType nodeType;
};

// A cell of the tree.
template <typename T>
class QTLeafNode final : public QTBaseNode<T>, public std::enable_shared_from_this<QTLeafNode<T>> {
  using Base = QTBaseNode<T>;

 public:
  using typename Base::Item;

  explicit QTLeafNode(const engine::Rect& bound) : Base(bound, Base::ENodeType::Leaf) {}

  // Items whose rectangle's centre lies in this cell.
  const QTItemList<T>& InsideDatas() const { return _insideDatas; }
  // Items that touch this cell with their centre elsewhere.
  const QTItemList<T>& CrossDatas() const { return _crossDatas; }
  // A new list: the inside items, then the cross items.
  QTItemList<T> AllDatums() const {
    QTItemList<T> all = _insideDatas;
    all.insert(all.end(), _crossDatas.begin(), _crossDatas.end());
    return all;
  }

  void Insert(const Item& item, const engine::Rect& bound) override {
    if (!QTMath::IsOverlaps(this->_bound, bound)) return;
    // Minimum edges inclusive, maximum exclusive: a centre on a border belongs to the cell past it.
    if (this->_bound.Contains(bound.center())) {
      _insideDatas.push_back(item);
      item->node_ = this->shared_from_this();
    } else {
      _crossDatas.push_back(item);
    }
  }
  void Remove(const Item& item) override {
    if (!QTMath::IsOverlaps(this->_bound, item->bound)) return;
    std::erase(_insideDatas, item);
    std::erase(_crossDatas, item);
  }
  // This cell's own inside list when the cell holds the whole query rectangle.
  const QTItemList<T>& InsideItems(const engine::Rect& bound) override {
    return QTMath::IsInside(this->_bound, bound) ? _insideDatas : Base::Empty();
  }
  const QTItemList<T>& OverlapItems(const engine::Rect& bound) override {
    if (!QTMath::IsOverlaps(this->_bound, bound)) return Base::Empty();
    overlap_ = AllDatums();
    return overlap_;
  }

 private:
  QTItemList<T> _insideDatas;
  QTItemList<T> _crossDatas;
  // The last overlap answer, kept so that it can be returned like a point node's list.
  QTItemList<T> overlap_;
};

// An inner node: four children, top-left, top-right, bottom-left, bottom-right ("top" is the smaller y).
template <typename T>
class QTPointNode final : public QTBaseNode<T> {
  using Base = QTBaseNode<T>;

 public:
  using typename Base::Item;

  explicit QTPointNode(const engine::Rect& bound) : Base(bound, Base::ENodeType::Point) {}

  const std::array<std::shared_ptr<QTBaseNode<T>>, 4>& ChildNodes() const { return childNodeArr; }

  void Insert(const Item& item, const engine::Rect& bound) override {
    if (!QTMath::IsOverlaps(this->_bound, bound)) return;
    for (auto& child : childNodeArr)
      if (child) child->Insert(item, bound);
  }
  void Remove(const Item& item) override {
    if (!QTMath::IsOverlaps(this->_bound, item->bound)) return;
    for (auto& child : childNodeArr)
      if (child) child->Remove(item);
  }
  const QTItemList<T>& InsideItems(const engine::Rect& bound) override {
    if (!QTMath::IsInside(this->_bound, bound)) return Base::Empty();
    datas.clear();
    for (auto& child : childNodeArr) {
      if (!child) continue;
      const QTItemList<T>& found = child->InsideItems(bound);
      datas.insert(datas.end(), found.begin(), found.end());
    }
    return datas;
  }
  const QTItemList<T>& OverlapItems(const engine::Rect& bound) override {
    if (!QTMath::IsOverlaps(this->_bound, bound)) return Base::Empty();
    datas.clear();
    for (auto& child : childNodeArr) {
      if (!child) continue;
      const QTItemList<T>& found = child->OverlapItems(bound);
      datas.insert(datas.end(), found.begin(), found.end());
    }
    return datas;
  }

 private:
  template <typename>
  friend class QuadTree;

  std::array<std::shared_ptr<QTBaseNode<T>>, 4> childNodeArr;
  // Every query's answer on this node.
  QTItemList<T> datas;
};

template <typename T>
class QuadTree {
 public:
  using Item = std::shared_ptr<QTNodeItem<T>>;
  // Makes the node over a rectangle.
  using QtCreateNode = std::function<std::shared_ptr<QTBaseNode<T>>(const engine::Rect&)>;

  // Builds the tree at once (Rebuild); the same errors.
  QuadTree(const engine::Rect& bound, int cellSize) { Rebuild(bound, cellSize); }

  // Replaces the whole tree with one over `bound` split down to leaves whose sides are below twice
  // `minCellSize`; items registered before are no longer in it. ArgumentError naming "cellSize" when
  // `minCellSize` is below 1, naming "bound" when the rectangle is not finite: the split would never end.
  void Rebuild(const engine::Rect& bound, int minCellSize) {
    if (minCellSize < 1) throw engine::ArgumentError("cellSize: cellSize cannot be less then 1.");
    for (float v : {bound.x, bound.y, bound.width, bound.height})
      if (!std::isfinite(v)) throw engine::ArgumentError("bound: the tree's rectangle must be finite.");
    root = std::make_shared<QTPointNode<T>>(bound);
    const float min = static_cast<float>(minCellSize);
    engine::Vector2 size = bound.size();
    while (size.x >= min && size.y >= min) size *= 0.5f;
    CellSize = size;
    // The root always splits once, so every tree has at least four leaves.
    Split(*root, min);
  }

  // Registers `item` in every leaf its rectangle overlaps; the handle removes it again.
  Item Insert(T item, const engine::Rect& bound) {
    auto handle = std::make_shared<QTNodeItem<T>>(std::move(item), bound);
    root->Insert(handle, bound);
    return handle;
  }
  void Remove(const Item& item) {
    if (item) root->Remove(item);
  }

  // The inside items of the one leaf that holds the whole rectangle; empty when it spans several leaves.
  // The list is the tree's own until the next query.
  const QTItemList<T>& InsideItems(const engine::Rect& bound) { return root->InsideItems(bound); }
  // The items of every leaf the rectangle overlaps, leaf by leaf (an item in several such leaves is listed
  // once per leaf). The list is the tree's own until the next query.
  const QTItemList<T>& OverlapItems(const engine::Rect& bound) { return root->OverlapItems(bound); }

  // The leaf that holds the point (minimum edges inclusive, maximum exclusive), or none.
  QTLeafNode<T>* InsideLeafNode(const engine::Vector2& point) const { return FindLeaf(*root, point); }
  // Every leaf the rectangle overlaps, depth first in child order.
  std::vector<QTLeafNode<T>*> OverlapLeafNodes(const engine::Rect& bound) const {
    std::vector<QTLeafNode<T>*> leaves;
    CollectLeaves(*root, bound, leaves);
    return leaves;
  }

  const std::shared_ptr<QTPointNode<T>>& Root() const { return root; }

  // The leaf size of the last build.
  engine::Vector2 CellSize;

 private:
  void Split(QTPointNode<T>& node, float minCellSize) {
    const engine::Rect& r = node.Bound();
    const float hw = r.width / 2.0f, hh = r.height / 2.0f;
    const engine::Rect quarters[4] = {
        {r.x, r.y, hw, hh}, {r.x + hw, r.y, hw, hh}, {r.x, r.y + hh, hw, hh}, {r.x + hw, r.y + hh, hw, hh}};
    const bool points = hh >= minCellSize && hw >= minCellSize;
    for (int i = 0; i < 4; ++i) {
      node.childNodeArr[i] = points ? createPoint_(quarters[i]) : createLeaf_(quarters[i]);
      if (points) Split(static_cast<QTPointNode<T>&>(*node.childNodeArr[i]), minCellSize);
    }
  }
  static QTLeafNode<T>* FindLeaf(QTBaseNode<T>& node, const engine::Vector2& point) {
    if (!node.Bound().Contains(point)) return nullptr;
    if (node.NodeType() == QTBaseNode<T>::ENodeType::Leaf) return static_cast<QTLeafNode<T>*>(&node);
    for (const auto& child : static_cast<QTPointNode<T>&>(node).ChildNodes())
      if (auto* leaf = FindLeaf(*child, point)) return leaf;
    return nullptr;
  }
  static void CollectLeaves(QTBaseNode<T>& node, const engine::Rect& bound,
                            std::vector<QTLeafNode<T>*>& out) {
    if (!QTMath::IsOverlaps(node.Bound(), bound)) return;
    if (node.NodeType() == QTBaseNode<T>::ENodeType::Leaf) {
      out.push_back(static_cast<QTLeafNode<T>*>(&node));
      return;
    }
    for (const auto& child : static_cast<QTPointNode<T>&>(node).ChildNodes())
      CollectLeaves(*child, bound, out);
  }

  std::shared_ptr<QTPointNode<T>> root;
  QtCreateNode createPoint_ = [](const engine::Rect& r) { return std::make_shared<QTPointNode<T>>(r); };
  QtCreateNode createLeaf_ = [](const engine::Rect& r) { return std::make_shared<QTLeafNode<T>>(r); };
};

}  // namespace Quillmore::Scene
