/*
 * Checks the word lists and the way names are drawn from them. A name is an adjective, an optional
 * symbol and a given name joined without spaces, picked by the engine's shared generator. List
 * sizes and order matter as much as the words, since a draw is an index below the list's size and
 * changing either changes the name a seed gives.
 */
#include "foundation/text/random_name.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "engine/math/random.h"

namespace Quillmore {
namespace {

TEST(RandomNameTest, TheListsAreAsBuilt) {
  EXPECT_EQ(RandomName::Adjectives().size(), 103u);
  EXPECT_EQ(RandomName::MaleNames().size(), 130u);
  EXPECT_EQ(RandomName::FemaleNames().size(), 123u);
  EXPECT_EQ(RandomName::Symbols().size(), 197u);
  EXPECT_EQ(RandomName::Adjectives()[0], "Ngại ngùng");
  EXPECT_EQ(RandomName::Adjectives()[3], "Dễ thương");
  EXPECT_EQ(RandomName::MaleNames()[1], "Aaron");
  EXPECT_EQ(RandomName::MaleNames()[3], "Able");
  EXPECT_EQ(RandomName::FemaleNames()[1], "Iris");
  EXPECT_EQ(RandomName::FemaleNames()[3], "Ami");
  EXPECT_EQ(RandomName::Symbols()[3], "㊣");
  for (auto list :
       {RandomName::Adjectives(), RandomName::MaleNames(), RandomName::FemaleNames(), RandomName::Symbols()})
    for (std::string_view entry : list) EXPECT_FALSE(entry.empty());
}

// The words come from the engine's generator in the order adjective, symbol, given name: the same seed in
// a second generator predicts them.
TEST(RandomNameTest, SeededDrawsFollowTheEngineGenerator) {
  for (int seed : {1, 42, 20240601}) {
    engine::Random::Shared().InitState(seed);
    // Starts from the same state as the shared generator and must make the same number of draws:
    // one extra on either side would put the later comparisons of this seed out of step.
    engine::Random twin(seed);
    // Words in drawing order (the operands of + are not sequenced, so each is drawn on its own line).
    auto draw = [&](std::initializer_list<std::span<const std::string_view>> lists) {
      std::string name;
      for (auto list : lists)
        name += list[static_cast<std::size_t>(twin.Range(0, static_cast<int>(list.size())))];
      return name;
    };
    // The two sides may be evaluated in either order, which does no harm because they draw from
    // separate generators.
    EXPECT_EQ(RandomName::GetName(true, false), draw({RandomName::Adjectives(), RandomName::MaleNames()}))
        << seed;
    EXPECT_EQ(RandomName::GetName(false, true),
              draw({RandomName::Adjectives(), RandomName::Symbols(), RandomName::FemaleNames()}))
        << seed;
    EXPECT_EQ(RandomName::GetName(false), draw({RandomName::Adjectives(), RandomName::FemaleNames()}))
        << seed;
    // Without arguments the sex is drawn first, before the words, with 0 for male; the twin has to
    // do so too.
    const bool male = twin.Range(0, 2) == 0;
    EXPECT_EQ(RandomName::GetName(),
              draw({RandomName::Adjectives(), male ? RandomName::MaleNames() : RandomName::FemaleNames()}))
        << seed;
  }
}

TEST(RandomNameTest, EveryEntryCanBeDrawn) {
  // A fixed seed makes the outcome repeatable. With 197 symbols, 20,000 names give about 100 draws
  // for each.
  engine::Random::Shared().InitState(7);
  // The views inserted come from the lists and not from name, which is gone after each round.
  std::set<std::string_view> adjectives, males, symbols;
  for (int i = 0; i < 20000; ++i) {
    const std::string name = RandomName::GetName(true, true);
    for (std::string_view a : RandomName::Adjectives())
      if (name.starts_with(a)) adjectives.insert(a);
    for (std::string_view m : RandomName::MaleNames())
      if (name.ends_with(m)) males.insert(m);
    for (std::string_view s : RandomName::Symbols())
      if (name.find(s) != std::string::npos) symbols.insert(s);
  }
  EXPECT_EQ(adjectives.size(), 103u);
  EXPECT_EQ(males.size(), 129u) << "130 entries, Aaron twice";
  EXPECT_EQ(symbols.size(), 197u);
  // The last entry is the one an upper bound too low by one would never reach.
  EXPECT_TRUE(adjectives.contains(RandomName::Adjectives().back()));
  EXPECT_TRUE(males.contains(RandomName::MaleNames().back()));
}

}  // namespace
}  // namespace Quillmore
