#pragma once
// Event closures: an event holds either an object with one of its member
// functions or any callable. Calling an unassigned event does nothing (and
// yields a value-initialised result), so firing code needs no test, although
// Assigned() answers whether a handler is there.
#include <functional>
#include <type_traits>
#include <utility>

template <class Sig>
class TClosure;

template <class R, class... Args>
class TClosure<R(Args...)> {
 public:
  TClosure() = default;
  TClosure(std::nullptr_t) {}

  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, TClosure> && std::is_invocable_r_v<R, F&, Args...>) TClosure(F f)
      : fn_(std::move(f)) {}

  template <class T, class U>
  requires std::is_base_of_v<U, T> TClosure(T* obj, R (U::*method)(Args...))
      : fn_([obj, method](Args... args) -> R { return (obj->*method)(std::forward<Args>(args)...); }) {}

  bool Assigned() const { return static_cast<bool>(fn_); }
  explicit operator bool() const { return Assigned(); }

  R operator()(Args... args) const {
    if (!fn_) {
      if constexpr (std::is_void_v<R>) return;
      else return R{};
    }
    return fn_(std::forward<Args>(args)...);
  }

 private:
  std::function<R(Args...)> fn_;
};

template <class Sig>
bool Assigned(const TClosure<Sig>& c) {
  return c.Assigned();
}

// Binds a member function to its object: Bind(this, &TForm1::Button1Click).
template <class T, class R, class U, class... Args>
requires std::is_base_of_v<U, T> TClosure<R(Args...)> Bind(T* obj, R (U::*method)(Args...)) {
  return TClosure<R(Args...)>(obj, method);
}

class TObject;
using TNotifyEvent = TClosure<void(TObject* Sender)>;
