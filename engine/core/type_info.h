#pragma once
// One description per object type, declared once beside the class, that every reader shares: the template
// loader (fields by name), instantiation (deep copy of fields with references remapped into the copy), the
// Lua binder (the script surface), calls by method name (delayed calls, messages to named objects), tagged
// registries (attributes, construction from an argument list) and member lookups (events by name).
//
//   class Spinner : public engine::Component {
//     ZR5_TYPE(Spinner, engine::Component, "Demo.Spinner")
//    public:
//     static void Describe(engine::TypeBuilder<Spinner>& t) {
//       t.Field("speed", &Spinner::speed).Method("Spin", &Spinner::Spin).Event("spun", &Spinner::spun);
//       t.Attribute(Demo::Tagged("spinner")).Constructor<float>();
//     }
//     float speed = 0;
//     void Spin();
//     engine::Event<float> spun;
//   };

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/recycling_allocator.h"
#include "engine/core/value.h"
#include "engine/log/error.h"

namespace engine {

class Component;

// The per-frame hooks of a component class (engine/core/component.h), a bit each: the frame loop runs a
// hook only on the components whose class overrides it, found once from the class, not asked each frame.
enum FrameHook : std::uint8_t {
  kUpdateHook = 1,
  kLateUpdateHook = 2,
  kFixedStepHook = 4,
  kGuiHook = 8,
  kAllFrameHooks = 15,
};

namespace type_detail {
// A hook named through a class that does not override it is still the component's own.
template <typename M>
inline constexpr bool kInheritedHook = std::is_same_v<M, void (Component::*)()>;
}  // namespace type_detail

// Original-to-copy map of one instantiation; references into the copied tree are remapped, others kept.
class CloneMap {
 public:
  void Add(const Object* original, Object* copy) { map_[original] = copy; }
  Object* Find(const Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? nullptr : it->second;
  }
  template <typename U>
  Handle<U> Remap(const Handle<U>& h) const {
    U* target = h.Get();
    if (!target) return nullptr;
    if (Object* copy = Find(target)) return Handle<U>(dynamic_cast<U*>(copy));
    return h;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

// How a field's value is copied by instantiation: plainly, except references, which are remapped.
template <typename T>
struct CloneTraits {
  static void Copy(T& dst, const T& src, const CloneMap&) { dst = src; }
};
template <typename U>
struct CloneTraits<Handle<U>> {
  static void Copy(Handle<U>& dst, const Handle<U>& src, const CloneMap& map) { dst = map.Remap(src); }
};
template <typename E>
struct CloneTraits<std::vector<E>> {
  static void Copy(std::vector<E>& dst, const std::vector<E>& src, const CloneMap& map) {
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) CloneTraits<E>::Copy(dst[i], src[i], map);
  }
};

// A mark declared on a described type, read back by its kind; subclasses carry the data.
class TypeAttribute {
 public:
  virtual ~TypeAttribute() = default;
};

// A type whose objects are made and dropped in bursts says `using RecycledObjects = void;`: its shared
// construction from an argument list then takes its blocks from a RecyclingAllocator.
template <typename T>
concept RecycledObjects = requires {
  typename T::RecycledObjects;
};

// One declared constructor with parameters (the parameterless one is the type's factory).
struct ConstructorInfo {
  int arity = 0;
  // The new object; none when the count differs or an argument does not convert to its parameter. What
  // the constructor itself throws reaches the caller.
  std::function<std::unique_ptr<Object>(std::span<const Value>)> invoke;
  // The same, made shared in one block with its count.
  std::function<std::shared_ptr<Object>(std::span<const Value>)> share;
};

struct FieldInfo {
  std::string name;
  std::function<Value(const Object&)> get;
  // False when the value's kind does not fit the field; the field is then unchanged.
  std::function<bool(Object&, const Value&)> set;
  std::function<void(Object& dst, const Object& src, const CloneMap&)> copy;  // none for properties
};

struct MethodInfo {
  std::string name;
  int arity = 0;
  // The parameters' types, without references and const.
  std::vector<const std::type_info*> parameters;
  // Throws ArgumentError when an argument does not convert.
  std::function<Value(Object&, std::span<const Value>)> invoke;
};

// A multicast event member (engine::Event) of a described object. Handlers added through it hear the
// event's arguments as values, in order; the token Add returns removes the handler again.
struct EventInfo {
  using Handler = std::function<void(std::span<const Value>)>;
  std::string name;
  // The arguments' types, without references and const.
  std::vector<const std::type_info*> parameters;
  std::function<std::uint64_t(Object&, Handler)> add;
  std::function<void(Object&, std::uint64_t token)> remove;
};

class TypeInfo {
 public:
  // Full name with its namespace, dot-separated ("Quillmore.AssetBundleManager").
  const std::string& FullName() const { return fullName_; }
  // The part after the last dot.
  const std::string& Name() const { return name_; }
  const TypeInfo* Base() const { return base_; }
  // The C++ class described.
  const std::type_info& CppType() const { return *cppType_; }
  bool IsA(const TypeInfo& other) const;
  bool CanCreate() const { return static_cast<bool>(factory_); }
  std::unique_ptr<Object> Create() const { return factory_ ? factory_() : nullptr; }
  // An instance made from the arguments: Create() for none, else the first declared constructor with that
  // many parameters to which every argument converts. None when no constructor fits.
  std::unique_ptr<Object> Create(std::span<const Value> args) const;
  // The same instance, made shared: the object and its shared count in one allocation.
  std::shared_ptr<Object> CreateShared(std::span<const Value> args) const;
  const std::vector<ConstructorInfo>& Constructors() const { return constructors_; }
  // The frame hooks the class overrides (FrameHook bits); every bit for a class that is no component.
  std::uint8_t FrameHooks() const { return frameHooks_; }

  // Attributes declared on this type itself, in declaration order; a base's do not count.
  const std::vector<std::shared_ptr<const TypeAttribute>>& Attributes() const { return attributes_; }
  // The type's own attributes of kind A (A or derived from it).
  template <typename A>
  std::vector<const A*> GetAttributes() const {
    std::vector<const A*> out;
    for (const auto& a : attributes_)
      if (const A* typed = dynamic_cast<const A*>(a.get())) out.push_back(typed);
    return out;
  }

  // Own members only; the Find functions search the base chain too, most derived first.
  const std::vector<FieldInfo>& Fields() const { return fields_; }
  const std::vector<MethodInfo>& Methods() const { return methods_; }
  const std::vector<EventInfo>& Events() const { return events_; }
  const FieldInfo* FindField(std::string_view name) const;
  // arity -1 matches any overload; otherwise the first with that many parameters.
  const MethodInfo* FindMethod(std::string_view name, int arity = -1) const;
  // Copies every field along the base chain from src to dst (both of this type).
  void CopyFields(Object& dst, const Object& src, const CloneMap& map) const;

  template <typename T, typename B>
  static TypeInfo Make(std::string fullName, std::uint8_t frameHooks = kAllFrameHooks);
  static TypeInfo MakeRoot(std::string fullName, const std::type_info& cppType);

 private:
  template <typename T>
  friend class TypeBuilder;
  std::string fullName_;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  const std::type_info* cppType_ = nullptr;
  std::function<std::unique_ptr<Object>()> factory_;
  std::function<std::shared_ptr<Object>()> sharedFactory_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::vector<EventInfo> events_;
  std::vector<ConstructorInfo> constructors_;
  std::vector<std::shared_ptr<const TypeAttribute>> attributes_;
  std::uint8_t frameHooks_ = kAllFrameHooks;
};

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  // A data member, read, written and copied by instantiation.
  template <typename M, typename C>
  requires std::is_base_of_v<C, T> TypeBuilder& Field(std::string name, M C::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.get = [member](const Object& o) { return ValueTraits<M>::ToValue(static_cast<const T&>(o).*member); };
    f.set = [member](Object& o, const Value& v) {
      return ValueTraits<M>::FromValue(v, static_cast<T&>(o).*member);
    };
    f.copy = [member](Object& dst, const Object& src, const CloneMap& map) {
      CloneTraits<M>::Copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member, map);
    };
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // A computed value: readable, and writable when a setter is given; instantiation does not copy it.
  template <typename G, typename S = std::nullptr_t>
  TypeBuilder& Property(std::string name, G getter, S setter = nullptr) {
    using R = std::decay_t<std::invoke_result_t<G, const T&>>;
    FieldInfo f;
    f.name = std::move(name);
    f.get = [getter](const Object& o) {
      return ValueTraits<R>::ToValue(std::invoke(getter, static_cast<const T&>(o)));
    };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      f.set = [setter](Object& o, const Value& v) {
        R x{};
        if (!ValueTraits<R>::FromValue(v, x)) return false;
        std::invoke(setter, static_cast<T&>(o), std::move(x));
        return true;
      };
    }
    info_.fields_.push_back(std::move(f));
    return *this;
  }

  // An event member, whose arguments each convert to a value (an engine object's pointer as its handle).
  template <typename C, typename... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Event(std::string name, engine::Event<A...> C::*member) {
    EventInfo e;
    e.name = std::move(name);
    e.parameters = {&typeid(std::decay_t<A>)...};
    e.add = [member](Object& o, EventInfo::Handler handler) {
      return (static_cast<T&>(o).*member).Add([handler = std::move(handler)](A... args) {
        const Value values[] = {Value(), EventArgument<std::decay_t<A>>(args)...};
        handler(std::span<const Value>(values).subspan(1));
      });
    };
    e.remove = [member](Object& o, std::uint64_t token) { (static_cast<T&>(o).*member).Remove(token); };
    info_.events_.push_back(std::move(e));
    return *this;
  }

  // An attribute of this type (not inherited by derived types).
  template <typename A>
  requires std::is_base_of_v<TypeAttribute, A> TypeBuilder& Attribute(A attribute) {
    info_.attributes_.push_back(std::make_shared<const A>(std::move(attribute)));
    return *this;
  }

  // A constructor taking parameters of types P..., for construction from an argument list.
  template <typename... P>
  TypeBuilder& Constructor() {
    static_assert(sizeof...(P) > 0, "the parameterless constructor is the type's factory");
    static_assert(std::is_constructible_v<T, P...>);
    ConstructorInfo c;
    c.arity = sizeof...(P);
    c.invoke = [](std::span<const Value> args) -> std::unique_ptr<Object> {
      if (args.size() != sizeof...(P)) return nullptr;
      return Construct<std::unique_ptr<Object>, P...>(args, std::index_sequence_for<P...>{});
    };
    c.share = [](std::span<const Value> args) -> std::shared_ptr<Object> {
      if (args.size() != sizeof...(P)) return nullptr;
      return Construct<std::shared_ptr<Object>, P...>(args, std::index_sequence_for<P...>{});
    };
    info_.constructors_.push_back(std::move(c));
    return *this;
  }

  template <typename R, typename C, typename... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...)) {
    return AddMethod<R, A...>(std::move(name),
                              [fn](T& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); });
  }
  template <typename R, typename C, typename... A>
  requires std::is_base_of_v<C, T> TypeBuilder& Method(std::string name, R (C::*fn)(A...) const) {
    return AddMethod<R, A...>(std::move(name),
                              [fn](T& self, A... a) -> R { return (self.*fn)(std::forward<A>(a)...); });
  }

 private:
  template <typename R, typename... A, typename F>
  TypeBuilder& AddMethod(std::string name, F call) {
    MethodInfo m;
    m.name = name;
    m.arity = sizeof...(A);
    m.parameters = {&typeid(std::decay_t<A>)...};
    m.invoke = [call, name](Object& o, std::span<const Value> args) -> Value {
      if (args.size() < sizeof...(A))
        throw ArgumentError(name + ": expected " + std::to_string(sizeof...(A)) + " arguments");
      return Invoke<R, A...>(call, static_cast<T&>(o), args, name, std::index_sequence_for<A...>{});
    };
    info_.methods_.push_back(std::move(m));
    return *this;
  }

  template <typename P>
  static Value EventArgument(const P& arg) {
    if constexpr (std::is_pointer_v<P> && std::is_base_of_v<Object, std::remove_pointer_t<P>>)
      return Value(Handle<Object>(arg));
    else
      return ValueTraits<P>::ToValue(arg);
  }

  template <typename Made, typename... P, std::size_t... I>
  static Made Construct(std::span<const Value> args, std::index_sequence<I...>) {
    std::tuple<std::decay_t<P>...> converted;
    if (!(ValueTraits<std::decay_t<P>>::FromValue(args[I], std::get<I>(converted)) && ...)) return nullptr;
    if constexpr (std::is_same_v<Made, std::shared_ptr<Object>> && RecycledObjects<T>)
      return std::allocate_shared<T>(RecyclingAllocator<T>{}, std::move(std::get<I>(converted))...);
    else if constexpr (std::is_same_v<Made, std::shared_ptr<Object>>)
      return std::make_shared<T>(std::move(std::get<I>(converted))...);
    else
      return std::make_unique<T>(std::move(std::get<I>(converted))...);
  }

  template <typename R, typename... A, typename F, std::size_t... I>
  static Value Invoke(F& call, T& self, std::span<const Value> args, const std::string& name,
                      std::index_sequence<I...>) {
    auto convert = [&](auto tag, std::size_t i) {
      using P = typename decltype(tag)::type;
      P out{};
      if (!ValueTraits<P>::FromValue(args[i], out))
        throw ArgumentError(name + ": argument " + std::to_string(i + 1) + " cannot be a " +
                            args[i].TypeName());
      return out;
    };
    if constexpr (std::is_void_v<R>) {
      call(self, convert(std::type_identity<std::decay_t<A>>{}, I)...);
      return Value();
    } else {
      return ValueTraits<std::decay_t<R>>::ToValue(
          call(self, convert(std::type_identity<std::decay_t<A>>{}, I)...));
    }
  }

  TypeInfo& info_;
};

template <typename T, typename B>
TypeInfo TypeInfo::Make(std::string fullName, std::uint8_t frameHooks) {
  TypeInfo info = MakeRoot(std::move(fullName), typeid(T));
  info.base_ = &B::StaticType();
  info.frameHooks_ = frameHooks;
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.factory_ = [] { return std::unique_ptr<Object>(std::make_unique<T>()); };
    info.sharedFactory_ = [] { return std::shared_ptr<Object>(std::make_shared<T>()); };
  }
  if constexpr (requires(TypeBuilder<T> & b) { T::Describe(b); }) {
    TypeBuilder<T> builder(info);
    T::Describe(builder);
  }
  return info;
}

// Types that templates and scripts can name; each library registers its own at start.
class TypeRegistry {
 public:
  static void Register(const TypeInfo& type);
  template <typename T>
  static void Register() {
    Register(T::StaticType());
  }
  // By full name; a simple name is accepted when exactly one registered type carries it.
  static const TypeInfo* Find(std::string_view name);
  // Every registered type, each once, in the order of its first registration.
  static std::vector<const TypeInfo*> All();
};

}  // namespace engine

// Declares a type's description inside its class body: its full name and its base. The frame hooks are
// looked up from inside the class, where its own protected overrides are visible; a hook that cannot be
// named there (overloaded, or private in a base) counts as overridden.
#define ZR5_TYPE(Type, BaseType, FullName)                                         \
 public:                                                                           \
  static const ::engine::TypeInfo& StaticType() {                                  \
    static const ::engine::TypeInfo info =                                         \
        ::engine::TypeInfo::Make<Type, BaseType>(FullName, Zr5FrameHooks<Type>()); \
    return info;                                                                   \
  }                                                                                \
  const ::engine::TypeInfo& GetType() const override {                             \
    return StaticType();                                                           \
  }                                                                                \
                                                                                   \
 private:                                                                          \
  template <typename Zr5Self>                                                      \
  static constexpr std::uint8_t Zr5FrameHooks() {                                  \
    return ZR5_FRAME_HOOK(OnUpdate, ::engine::kUpdateHook) |                       \
           ZR5_FRAME_HOOK(OnLateUpdate, ::engine::kLateUpdateHook) |               \
           ZR5_FRAME_HOOK(OnFixedStep, ::engine::kFixedStepHook) |                 \
           ZR5_FRAME_HOOK(OnGui, ::engine::kGuiHook);                              \
  }                                                                                \
                                                                                   \
 private:

// One bit of Zr5FrameHooks: set unless the hook named through the class is Component's own.
#define ZR5_FRAME_HOOK(Hook, Bit)                                            \
  []() -> std::uint8_t {                                                     \
    if constexpr (requires { &Zr5Self::Hook; })                              \
      return ::engine::type_detail::kInheritedHook<decltype(&Zr5Self::Hook)> \
                 ? 0                                                         \
                 : static_cast<std::uint8_t>(Bit);                           \
    else                                                                     \
      return static_cast<std::uint8_t>(Bit);                                 \
  }()
