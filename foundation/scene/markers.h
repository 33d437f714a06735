#pragma once
// Field-less classes the program declares and never uses: an attribute that nothing applies, and two
// helper classes that nothing creates. Kept so that code written against their names still compiles.

#include "engine/core/type_info.h"

// An attribute without fields, declared beside Extensions; a description may carry it
// (TypeBuilder::Attribute), nothing in the program does.
class ExposePropertyAttribute : public engine::TypeAttribute {
 public:
  ExposePropertyAttribute() = default;
};

class Interesting {
 public:
  Interesting() = default;
};

class XMLVariableConverter {
 public:
  XMLVariableConverter() = default;
};
