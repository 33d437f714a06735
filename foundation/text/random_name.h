#pragma once
// Proposals for a new role's name: a random adjective, optionally a decoration symbol, and a random given
// name of the chosen gender, joined without separators. Each word is drawn uniformly from its whole list
// (entries may repeat and are then drawn more often) with the engine's shared random generator, in the
// order adjective, symbol, given name. Main thread only. Not visible to scripts.

#include <span>
#include <string>
#include <string_view>

namespace Quillmore {

class RandomName {
 public:
  RandomName() = delete;

  // Adjective + (symbol when SpecialSymbol) + a name from the male list when male, else the female list.
  static std::string GetName(bool male, bool SpecialSymbol);
  // Adjective + given name, without symbol.
  static std::string GetName(bool male);
  // GetName(male) with the gender drawn first, each with even odds.
  static std::string GetName();

  // The built-in lists, in their fixed order: 103 adjectives, 130 male and 123 female given names, 197
  // symbols.
  static std::span<const std::string_view> Adjectives();
  static std::span<const std::string_view> MaleNames();
  static std::span<const std::string_view> FemaleNames();
  static std::span<const std::string_view> Symbols();
};

}  // namespace Quillmore
