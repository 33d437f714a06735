#include "view/scene/quad_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/error.h"

namespace Quillmore::Scene {
namespace {

using engine::Rect;
using engine::Vector2;
using Tree = QuadTree<std::string>;
using Node = QTBaseNode<std::string>;

std::vector<std::string> Names(const QTItemList<std::string>& items) {
  std::vector<std::string> names;
  for (const auto& item : items) names.push_back(item->item);
  return names;
}

// The leaf sizes of a tree, and how many leaves and point nodes it has.
struct Shape {
  int points = 0;
  int leaves = 0;
  std::vector<Vector2> leafSizes;
};

void Walk(const Node& node, Shape& shape) {
  if (node.NodeType() == Node::ENodeType::Leaf) {
    ++shape.leaves;
    if (std::find(shape.leafSizes.begin(), shape.leafSizes.end(), node.Bound().size()) ==
        shape.leafSizes.end())
      shape.leafSizes.push_back(node.Bound().size());
    return;
  }
  ++shape.points;
  for (const auto& child : static_cast<const QTPointNode<std::string>&>(node).ChildNodes())
    Walk(*child, shape);
}

TEST(QuadTreeTest, ATreeIsSplitAtOnceDownToItsMinimumCellSize) {
  struct Case {
    Rect bound;
    int minCellSize;
    int points, leaves;
    Vector2 leafSize, cellSize;
  };
  const Case cases[] = {
      // Point nodes of 1000, 500, 250 and 125: 1 + 4 + 16 + 64.
      {Rect(0, 0, 1000, 1000), 100, 85, 256, Vector2(62.5f, 62.5f), Vector2(62.5f, 62.5f)},
      {Rect(0, 0, 1000, 300), 100, 5, 16, Vector2(250, 75), Vector2(250, 75)},
      // The root splits even when it is already below the minimum; the cell size is then the bound's own.
      {Rect(0, 0, 80, 80), 100, 1, 4, Vector2(40, 40), Vector2(80, 80)},
      {Rect(-50, 20, 200, 200), 100, 5, 16, Vector2(50, 50), Vector2(50, 50)},
  };
  for (const Case& c : cases) {
    Tree tree(c.bound, c.minCellSize);
    Shape shape;
    Walk(*tree.Root(), shape);
    const std::string what = std::to_string(c.bound.width) + "x" + std::to_string(c.bound.height);
    EXPECT_EQ(shape.points, c.points) << what;
    EXPECT_EQ(shape.leaves, c.leaves) << what;
    ASSERT_EQ(shape.leafSizes.size(), 1u) << what << ": every leaf has the same size";
    EXPECT_EQ(shape.leafSizes[0], c.leafSize) << what;
    EXPECT_EQ(tree.CellSize, c.cellSize) << what;
    EXPECT_EQ(tree.Root()->Bound(), c.bound) << what;
  }
}

TEST(QuadTreeTest, ChildrenAreTopLeftTopRightBottomLeftBottomRight) {
  Tree tree(Rect(10, 20, 80, 60), 100);
  const auto& children = tree.Root()->ChildNodes();
  EXPECT_EQ(children[0]->Bound(), Rect(10, 20, 40, 30));
  EXPECT_EQ(children[1]->Bound(), Rect(50, 20, 40, 30));
  EXPECT_EQ(children[2]->Bound(), Rect(10, 50, 40, 30));
  EXPECT_EQ(children[3]->Bound(), Rect(50, 50, 40, 30));
  // The box of a node is its rectangle laid on the ground: y becomes z, at height 0.
  const engine::Bounds box = children[3]->Bounds3();
  EXPECT_EQ(box.center, engine::Vector3(70, 0, 65));
  EXPECT_EQ(box.Size(), engine::Vector3(40, 0, 30));
}

TEST(QuadTreeTest, ACellSizeBelowOneOrAnEndlessBoundIsRefused) {
  try {
    Tree tree(Rect(0, 0, 100, 100), 0);
    FAIL() << "no error";
  } catch (const engine::ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("cellSize"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("cellSize cannot be less then 1."), std::string::npos);
  }
  Tree tree(Rect(0, 0, 100, 100), 10);
  const auto item = tree.Insert("kept", Rect(5, 5, 1, 1));
  // A rebuild with a size of 0 would halve for ever.
  EXPECT_THROW(tree.Rebuild(Rect(0, 0, 100, 100), 0), engine::ArgumentError);
  EXPECT_THROW(tree.Rebuild(Rect(0, 0, INFINITY, 100), 10), engine::ArgumentError);
  EXPECT_THROW(tree.Rebuild(Rect(0, NAN, 100, 100), 10), engine::ArgumentError);
  // A refused rebuild leaves the tree as it was.
  EXPECT_EQ(Names(tree.InsideItems(Rect(1, 1, 2, 2))), std::vector<std::string>{"kept"});
}

// 200 x 200 with a minimum of 100: sixteen leaves of 50 x 50.
class QuadTreeItemsTest : public ::testing::Test {
 protected:
  Tree tree{Rect(0, 0, 200, 200), 100};

  QTLeafNode<std::string>* Leaf(float x, float y) { return tree.InsideLeafNode(Vector2(x, y)); }
  static std::vector<std::string> InsideOf(const QTLeafNode<std::string>* leaf) {
    return Names(leaf->InsideDatas());
  }
  static std::vector<std::string> CrossOf(const QTLeafNode<std::string>* leaf) {
    return Names(leaf->CrossDatas());
  }
};

TEST_F(QuadTreeItemsTest, AnItemIsInsideWhereItsCentreLiesAndCrossingInEveryOtherLeafItTouches) {
  // Centre (55, 10), reaching from x 40 to 70: inside in the cell 50..100, crossing in 0..50.
  const auto wide = tree.Insert("wide", Rect(40, 5, 30, 10));
  EXPECT_EQ(InsideOf(Leaf(60, 10)), std::vector<std::string>{"wide"});
  EXPECT_EQ(CrossOf(Leaf(10, 10)), std::vector<std::string>{"wide"});
  EXPECT_EQ(wide->Node(), Leaf(60, 10));
  EXPECT_EQ(tree.OverlapLeafNodes(wide->bound).size(), 2u);

  // A centre on the border between two cells belongs to the cell on the larger side.
  const auto border = tree.Insert("border", Rect(90, 90, 20, 20));
  EXPECT_EQ(border->Node(), Leaf(100, 100));
  for (auto [x, y] : {std::pair{60.0f, 60.0f}, {110.0f, 60.0f}, {60.0f, 110.0f}})
    EXPECT_EQ(CrossOf(Leaf(x, y)), std::vector<std::string>{"border"}) << x << "," << y;

  // Touching a cell's edge does not register an item there; a point on a border lies in no cell at all.
  const auto touching = tree.Insert("touching", Rect(150, 0, 50, 50));
  EXPECT_EQ(tree.OverlapLeafNodes(touching->bound).size(), 1u);
  EXPECT_TRUE(CrossOf(Leaf(140, 10)).empty());
  const auto point = tree.Insert("point", Rect(50, 20, 0, 0));
  EXPECT_EQ(point->Node(), nullptr);
  const auto everything = Names(tree.OverlapItems(Rect(0, 0, 200, 200)));
  EXPECT_EQ(std::count(everything.begin(), everything.end(), "point"), 0);

  // An item whose centre is outside the tree is only crossing, and one wholly outside is nowhere.
  const auto half = tree.Insert("half out", Rect(-20, 60, 30, 10));
  EXPECT_EQ(half->Node(), nullptr);
  EXPECT_EQ(CrossOf(Leaf(0, 60)), std::vector<std::string>{"half out"});
  const auto away = tree.Insert("away", Rect(500, 500, 10, 10));
  EXPECT_EQ(away->Node(), nullptr);
  EXPECT_TRUE(tree.OverlapLeafNodes(away->bound).empty());
}

TEST_F(QuadTreeItemsTest, InsideQueriesAnswerOnlyWithinOneLeaf) {
  tree.Insert("a", Rect(10, 10, 5, 5));
  tree.Insert("b", Rect(30, 30, 5, 5));
  // Crossing, not inside, in the first cell.
  tree.Insert("c", Rect(45, 10, 20, 5));
  EXPECT_EQ(Names(tree.InsideItems(Rect(0, 0, 50, 50))), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Names(tree.InsideItems(Rect(20, 20, 1, 1))), (std::vector<std::string>{"a", "b"}));
  // A query rectangle over a cell border finds nothing, even where items lie inside it.
  EXPECT_TRUE(tree.InsideItems(Rect(5, 5, 60, 10)).empty());
  EXPECT_TRUE(tree.InsideItems(Rect(-10, 0, 20, 20)).empty());
}

TEST_F(QuadTreeItemsTest, OverlapQueriesListItemsOncePerLeafInsideFirst) {
  tree.Insert("wide", Rect(40, 5, 30, 10));
  tree.Insert("left", Rect(10, 10, 5, 5));
  tree.Insert("right", Rect(60, 30, 5, 5));
  // Leaves in child order: the cell 0..50 (inside "left", crossing "wide"), then 50..100.
  EXPECT_EQ(Names(tree.OverlapItems(Rect(0, 0, 100, 50))),
            (std::vector<std::string>{"left", "wide", "wide", "right"}));
  EXPECT_EQ(Names(tree.OverlapItems(Rect(55, 0, 1, 1))), (std::vector<std::string>{"wide", "right"}));
  EXPECT_TRUE(tree.OverlapItems(Rect(150, 150, 10, 10)).empty());
  EXPECT_TRUE(tree.OverlapItems(Rect(300, 0, 10, 10)).empty());
  const auto all = Leaf(10, 10)->AllDatums();
  EXPECT_EQ(Names(all), (std::vector<std::string>{"left", "wide"}));
}

TEST_F(QuadTreeItemsTest, RemovingAnItemTakesItOutOfEveryLeafAndARebuildForgetsAll) {
  const auto wide = tree.Insert("wide", Rect(40, 40, 30, 30));
  const auto kept = tree.Insert("kept", Rect(45, 45, 2, 2));
  tree.Remove(wide);
  EXPECT_EQ(Names(tree.OverlapItems(Rect(0, 0, 200, 200))), std::vector<std::string>{"kept"});
  // Removing again, or removing nothing, changes nothing.
  tree.Remove(wide);
  tree.Remove(nullptr);
  EXPECT_EQ(Names(tree.OverlapItems(Rect(0, 0, 200, 200))), std::vector<std::string>{"kept"});

  tree.Rebuild(Rect(0, 0, 400, 400), 100);
  EXPECT_EQ(tree.CellSize, Vector2(50, 50));
  EXPECT_TRUE(tree.OverlapItems(Rect(0, 0, 400, 400)).empty());
  EXPECT_EQ(kept->Node(), nullptr);
  tree.Remove(kept);
}

TEST_F(QuadTreeItemsTest, LeafLookupsByPointAndArea) {
  EXPECT_EQ(Leaf(0, 0)->Bound(), Rect(0, 0, 50, 50));
  EXPECT_EQ(Leaf(50, 199.9f)->Bound(), Rect(50, 150, 50, 50));
  // The maximum edges are outside.
  EXPECT_EQ(Leaf(200, 10), nullptr);
  EXPECT_EQ(Leaf(-1, 10), nullptr);
  std::vector<Rect> found;
  for (auto* leaf : tree.OverlapLeafNodes(Rect(40, 40, 20, 20))) found.push_back(leaf->Bound());
  EXPECT_EQ(found, (std::vector<Rect>{Rect(0, 0, 50, 50), Rect(50, 0, 50, 50), Rect(0, 50, 50, 50),
                                      Rect(50, 50, 50, 50)}));
}

TEST(QTMathTest, RectangleTests) {
  const Rect src(0, 0, 10, 10);
  struct Case {
    Rect target;
    bool inside, overlaps;
  };
  const Case cases[] = {
      {Rect(0, 0, 10, 10), true, true},    {Rect(2, 2, 3, 3), true, true},
      {Rect(5, 5, 10, 10), false, true},   {Rect(10, 0, 5, 5), false, false},
      {Rect(-5, -5, 20, 20), false, true}, {Rect(20, 20, 1, 1), false, false},
      {Rect(0, 10, 10, 0), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QTMath::IsInside(src, c.target), c.inside) << c.target.x << "," << c.target.y;
    EXPECT_EQ(QTMath::IsOverlaps(src, c.target), c.overlaps) << c.target.x << "," << c.target.y;
  }
  // The square around a point: touching counts.
  EXPECT_TRUE(QTMath::IsOverlaps(src, Vector2(12, 5), 2));
  EXPECT_FALSE(QTMath::IsOverlaps(src, Vector2(12.5f, 5), 2));
  EXPECT_FALSE(QTMath::IsOverlaps(src, Vector2(5, -3), 2));
  EXPECT_TRUE(QTMath::IsOverlaps(src, Vector2(-1, -1), 2));

  const engine::Plane ground(engine::Vector3(0, 1, 0), 0);
  EXPECT_TRUE(QTMath::IsOverlapFrustums({&ground, 1}, engine::Bounds{engine::Vector3(0, 0, 0), {1, 0, 1}}));
  EXPECT_FALSE(QTMath::IsOverlapFrustums({&ground, 1}, engine::Bounds{engine::Vector3(0, -2, 0), {1, 1, 1}}));
}

TEST(QTMathTest, PercentHoldsTheValueBetweenItsEnds) {
  EXPECT_EQ(QTMath::Percent(5, 5, 7), 0.0f);
  EXPECT_EQ(QTMath::Percent(0, 10, 15), 1.0f);
  EXPECT_EQ(QTMath::Percent(0, 10, -3), 0.0f);
  EXPECT_FLOAT_EQ(QTMath::Percent(10, 20, 12.5f), 0.25f);
  EXPECT_EQ(QTConfig::CellSwapOutDist, 150.0f);
}

TEST(QuadSceneUtilTest, HierarchyTextNamesTheWayUpToTheRoot) {
  auto* top = engine::SceneObject::Create("top");
  auto* root = engine::SceneObject::Create("root", top->GetTransform());
  auto* b = engine::SceneObject::Create("b", root->GetTransform());
  auto* c = engine::SceneObject::Create("c", b->GetTransform());
  EXPECT_EQ(QuadSceneUtil::HierarchyText(c->GetTransform(), root->GetTransform()), "c.b.");
  EXPECT_EQ(QuadSceneUtil::HierarchyText(root->GetTransform(), root->GetTransform()), "root");
  EXPECT_EQ(QuadSceneUtil::HierarchyText(c->GetTransform(), nullptr), "c.b.root.top.");
  EXPECT_EQ(QuadSceneUtil::HierarchyText(nullptr, root->GetTransform()), "");
}

}  // namespace
}  // namespace Quillmore::Scene
