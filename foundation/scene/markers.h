#pragma once
// Field-less classes the program declares and never uses: an attribute that nothing applies, and two
// helper classes that nothing creates. Kept so that code written against their names still compiles.

// An attribute without fields, declared beside Extensions.
class ExposePropertyAttribute {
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
