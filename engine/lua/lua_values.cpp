/*
 * Gives scripts the vector, quaternion and color types as plain Lua tables of number fields that
 * share a metatable per type. RegisterValueTypes describes each type in a lambda, and
 * DefineValueType turns that into a global class table, an instance metatable and a hidden table
 * of constants. Method lookups go from a value to its metatable, on to the class table, and last
 * to ConstantIndex. Most functions take C++ values and return a result, while Normalize and Set
 * write back into the table they were called on.
 */
#include "engine/lua/lua_values.h"

#include "engine/lua/lua_class.h"
#include "engine/lua/lua_state.h"

namespace engine::lua_detail {
namespace {

// The table being filled, with the name its functions carry in messages.
struct Table {
  // A view of a table on this Lua stack; it owns nothing and is valid only while the table stays
  // in its slot. The index is absolute, so it still holds while Def has other values pushed above.
  lua_State* L;
  int index;
  const char* owner;

  template <typename F>
  const Table& Def(const char* name, F f) const {
    // One name may be given several times with different signatures, as New and __mul are below.
    AddFunction(L, index, owner, name, MakeCallable(std::move(f)));
    return *this;
  }
};

template <typename T>
void StoreFields(lua_State* L, int index, const T& v) {
  using Layout = ValueLayout<T>;
  // kFields and kFieldNames run in parallel, so their order must match. The index must be
  // absolute: the number is pushed first, and a relative -1 would then mean that number and not
  // the table.
  for (std::size_t k = 0; k < Layout::kFields.size(); ++k) {
    lua_pushnumber(L, v.*Layout::kFields[k]);
    lua_setfield(L, index, Layout::kFieldNames[k]);
  }
}

// v:Normalize(): the table itself becomes the unit vector.
template <typename T>
int NormalizeInPlace(lua_State* L) {
  // Works on a C++ copy and stores the fields back, so every variable that holds this table sees
  // the change. It returns nothing, so a script that needs the result as a value uses Normalized.
  typename LuaType<T>::Arg self;
  // luaL_argerror does not return, so a bad argument never reaches Get.
  if (!self.Load(L, 1)) return luaL_argerror(L, 1, ValueLayout<T>::kName);
  T v = self.Get();
  v.Normalize();
  StoreFields(L, 1, v);
  return 0;
}

// v:Set(x, y, ...): the table's fields, in order; missing ones 0.
template <typename T>
int SetInPlace(lua_State* L) {
  using Layout = ValueLayout<T>;
  // Any table is accepted, even one without the fields yet, because the old values are not read.
  luaL_checktype(L, 1, LUA_TTABLE);
  T v{};
  // Argument 1 is the table, so field k comes from argument k + 2. On a three-field vector
  // `v:Set(5)` reads 5 from argument 2, finds 3 and 4 missing, and stores 5, 0, 0.
  for (std::size_t k = 0; k < Layout::kFields.size(); ++k)
    v.*Layout::kFields[k] = static_cast<float>(luaL_optnumber(L, static_cast<int>(k) + 2, 0));
  StoreFields(L, 1, v);
  return 0;
}

// The class table's __index for constants: constants[key]() gives a fresh value.
int ConstantIndex(lua_State* L) {
  // Reached only for keys that the class table lacks. The constant is built anew on each read, so
  // a script that calls Set on Vector3.Zero changes its own table and not the constant.
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  // An unknown key gives no result, which the script sees as nil; this is also what a misspelled
  // field on a value ends up as.
  if (!lua_isfunction(L, -1)) return 0;
  lua_call(L, 0, 1);
  return 1;
}

// Makes the global class table T and the instance metatable (whose __index is the class table); fills
// them through `fill(classTable, metatable, constants)`.
template <typename T, typename F>
void DefineValueType(lua_State* L, F fill) {
  using Layout = ValueLayout<T>;
  // The three tables stay at fixed stack slots until the end, since the Table views refer to them
  // by index.
  lua_newtable(L);
  const int cls = lua_gettop(L);
  lua_newtable(L);
  const int meta = lua_gettop(L);
  lua_newtable(L);
  const int constants = lua_gettop(L);

  // Makes `v:Dot(w)` find Dot in the class table and pass v as its first argument, the same call
  // as `Vector3.Dot(v, w)`.
  lua_pushvalue(L, cls);
  lua_setfield(L, meta, "__index");
  lua_pushvalue(L, meta);
  // The registry keeps the metatable alive after the stack is cleared below.
  lua_setfield(L, LUA_REGISTRYINDEX, Layout::kRegistryKey);

  fill(Table{L, cls, Layout::kName}, Table{L, meta, Layout::kName}, Table{L, constants, Layout::kName});
  // Clone needs no copying code: the value is read from one table and returned as a result of its
  // own. Assigning a value in Lua only shares the table.
  Table{L, cls, Layout::kName}.Def("Clone", [](const T& v) { return v; }).Def("ToString", [](const T& v) {
    return v.ToString();
  });
  // Lua tries __eq only when both operands are tables, so comparing a value with nil or a number
  // is simply false and never gets here.
  Table{L, meta, Layout::kName}
      .Def("__eq", [](const T& a, const T& b) { return a == b; })
      .Def("__tostring", [](const T& v) { return v.ToString(); });

  // The class table gets a metatable of its own, used only for constants. The closure holds the
  // constants table as an upvalue, which keeps it alive and out of the scripts' reach by name.
  lua_createtable(L, 0, 1);
  lua_pushvalue(L, constants);
  lua_pushcclosure(L, ConstantIndex, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, cls);
  lua_pushvalue(L, cls);
  lua_setglobal(L, Layout::kName);
  // Drops all three tables and leaves the stack as it was found, ready for the next type.
  lua_settop(L, cls - 1);
}

// What every vector type has.
template <typename V>
void VectorCommon(const Table& cls, const Table& meta) {
  // These act as methods and as plain functions alike, because the vector is their first
  // parameter.
  cls.Def("Magnitude", [](const V& v) { return v.Magnitude(); })
      .Def("SqrMagnitude", [](const V& v) { return v.SqrMagnitude(); })
      .Def("Normalized", [](const V& v) { return v.Normalized(); })
      .Def("Dot", &V::Dot)
      .Def("Distance", &V::Distance)
      .Def("Lerp", &V::Lerp)
      .Def("LerpUnclamped", &V::LerpUnclamped)
      .Def("MoveTowards", &V::MoveTowards)
      .Def("Scale", &V::Scale)
      .Def("Min", &V::Min)
      .Def("Max", &V::Max);
  // Added as raw C functions, not through Def, because they need the caller's own table at stack
  // index 1 and not just its value.
  lua_pushcfunction(cls.L, NormalizeInPlace<V>);
  lua_setfield(cls.L, cls.index, "Normalize");
  lua_pushcfunction(cls.L, SetInPlace<V>);
  lua_setfield(cls.L, cls.index, "Set");
  // Lua passes the operand twice to __unm.
  meta.Def("__add", [](const V& a, const V& b) { return a + b; })
      .Def("__sub", [](const V& a, const V& b) { return a - b; })
      .Def("__mul", [](const V& a, float d) { return a * d; })
      .Def("__mul", [](float d, const V& a) { return d * a; })
      .Def("__div", [](const V& a, float d) { return a / d; })
      .Def("__unm", [](const V& a, const V&) { return -a; });
}

}  // namespace

void RegisterValueTypes(LuaState& lua) {
  lua_State* L = MainOf(lua);

  DefineValueType<Vector2>(L, [](const Table& cls, const Table& meta, const Table& constants) {
    // Vector2 takes no numbers or both.
    cls.Def("New", [] { return Vector2(); })
        .Def("New", [](float x, float y) { return Vector2(x, y); })
        .Def("Angle", &Vector2::Angle)
        .Def("SignedAngle", &Vector2::SignedAngle)
        .Def("Reflect", &Vector2::Reflect)
        .Def("ClampMagnitude", &Vector2::ClampMagnitude);
    VectorCommon<Vector2>(cls, meta);
    // Registered as functions and not as stored values, because ConstantIndex calls them on each
    // read.
    constants.Def("Zero", [] { return Vector2::Zero; })
        .Def("One", [] { return Vector2::One; })
        .Def("Up", [] { return Vector2::Up; })
        .Def("Down", [] { return Vector2::Down; })
        .Def("Left", [] { return Vector2::Left; })
        .Def("Right", [] { return Vector2::Right; });
  });

  DefineValueType<Vector3>(L, [](const Table& cls, const Table& meta, const Table& constants) {
    // The two-number New leaves z to the C++ constructor.
    cls.Def("New", [] { return Vector3(); })
        .Def("New", [](float x, float y) { return Vector3(x, y); })
        .Def("New", [](float x, float y, float z) { return Vector3(x, y, z); })
        .Def("Cross", &Vector3::Cross)
        .Def("Angle", &Vector3::Angle)
        .Def("SignedAngle", &Vector3::SignedAngle)
        .Def("Project", &Vector3::Project)
        .Def("ProjectOnPlane", &Vector3::ProjectOnPlane)
        .Def("Reflect", &Vector3::Reflect)
        .Def("ClampMagnitude", &Vector3::ClampMagnitude)
        .Def("Slerp", &Vector3::Slerp);
    VectorCommon<Vector3>(cls, meta);
    constants.Def("Zero", [] { return Vector3::Zero; })
        .Def("One", [] { return Vector3::One; })
        .Def("Up", [] { return Vector3::Up; })
        .Def("Down", [] { return Vector3::Down; })
        .Def("Left", [] { return Vector3::Left; })
        .Def("Right", [] { return Vector3::Right; })
        .Def("Forward", [] { return Vector3::Forward; })
        .Def("Back", [] { return Vector3::Back; });
  });

  DefineValueType<Vector4>(L, [](const Table& cls, const Table& meta, const Table& constants) {
    // There is no two-number New here, unlike Vector3, and w is left to the C++ constructor when
    // three are given.
    cls.Def("New", [] { return Vector4(); })
        .Def("New", [](float x, float y, float z) { return Vector4(x, y, z); })
        .Def("New", [](float x, float y, float z, float w) { return Vector4(x, y, z, w); })
        .Def("Project", &Vector4::Project);
    VectorCommon<Vector4>(cls, meta);
    constants.Def("Zero", [] { return Vector4::Zero; }).Def("One", [] { return Vector4::One; });
  });

  DefineValueType<Quaternion>(L, [](const Table& cls, const Table& meta, const Table& constants) {
    // Has no New without arguments; Quaternion.Identity is the neutral start. The one-argument
    // LookRotation needs a lambda because a function pointer loses the C++ default argument.
    // VectorCommon is not used, so quaternions have no in-place Normalize or Set, and Normalized
    // returns the result instead.
    cls.Def("New", [](float x, float y, float z, float w) { return Quaternion(x, y, z, w); })
        .Def("Euler", [](float x, float y, float z) { return Quaternion::Euler(x, y, z); })
        .Def("Euler", [](const Vector3& e) { return Quaternion::Euler(e); })
        .Def("AngleAxis", &Quaternion::AngleAxis)
        .Def("LookRotation", [](const Vector3& forward) { return Quaternion::LookRotation(forward); })
        .Def("LookRotation", &Quaternion::LookRotation)
        .Def("FromToRotation", &Quaternion::FromToRotation)
        .Def("Dot", &Quaternion::Dot)
        .Def("Angle", &Quaternion::Angle)
        .Def("Slerp", &Quaternion::Slerp)
        .Def("SlerpUnclamped", &Quaternion::SlerpUnclamped)
        .Def("Lerp", &Quaternion::Lerp)
        .Def("RotateTowards", &Quaternion::RotateTowards)
        .Def("Inverse", [](const Quaternion& q) { return q.Inverse(); })
        .Def("Normalized", [](const Quaternion& q) { return q.Normalized(); })
        .Def("EulerAngles", [](const Quaternion& q) { return q.EulerAngles(); })
        .Def("ToAngleAxis",
             [](const Quaternion& q, float& angle, Vector3& axis) { q.ToAngleAxis(angle, axis); });
    // The rotation must stand on the left. Lua asks the left operand's metatable first, so `v * q`
    // would go to Vector3's __mul, which is defined only with a number.
    meta.Def("__mul", [](const Quaternion& a, const Quaternion& b) { return a * b; })
        .Def("__mul", [](const Quaternion& q, const Vector3& v) { return q * v; });
    constants.Def("Identity", [] { return Quaternion::Identity; });
  });

  DefineValueType<Color>(L, [](const Table& cls, const Table& meta, const Table& constants) {
    // With three numbers the alpha comes from the C++ constructor.
    cls.Def("New", [](float r, float g, float b) { return Color(r, g, b); })
        .Def("New", [](float r, float g, float b, float a) { return Color(r, g, b, a); })
        .Def("Lerp", &Color::Lerp)
        .Def("LerpUnclamped", &Color::LerpUnclamped)
        .Def("Grayscale", [](const Color& c) { return c.Grayscale(); });
    // `2 * c` also lands here, since a number has no metatable and Lua then asks the right
    // operand, passing (2, c) in that order. That is why the number-first form is registered
    // separately.
    meta.Def("__add", [](const Color& a, const Color& b) { return a + b; })
        .Def("__sub", [](const Color& a, const Color& b) { return a - b; })
        .Def("__mul", [](const Color& a, const Color& b) { return a * b; })
        .Def("__mul", [](const Color& a, float d) { return a * d; })
        .Def("__mul", [](float d, const Color& a) { return d * a; })
        .Def("__div", [](const Color& a, float d) { return a / d; });
    // Names are case-sensitive: Color.White is a color, while Color.white is nil.
    constants.Def("White", [] { return Color::White; })
        .Def("Black", [] { return Color::Black; })
        .Def("Red", [] { return Color::Red; })
        .Def("Green", [] { return Color::Green; })
        .Def("Blue", [] { return Color::Blue; })
        .Def("Yellow", [] { return Color::Yellow; })
        .Def("Cyan", [] { return Color::Cyan; })
        .Def("Magenta", [] { return Color::Magenta; })
        .Def("Gray", [] { return Color::Gray; })
        .Def("Grey", [] { return Color::Grey; })
        .Def("Clear", [] { return Color::Clear; });
  });
}

}  // namespace engine::lua_detail
