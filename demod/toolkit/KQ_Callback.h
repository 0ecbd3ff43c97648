#pragma once
// A toolkit callback: a (function, context) pair called as
// function(context, sender, ...). No function means no call; a callback with
// a result then answers the result type's zero.
template <typename Signature>
struct KQ_Callback;

template <typename Result, typename... Args>
struct KQ_Callback<Result(Args...)> {
  using Function = Result (*)(void* context, Args...);

  Function function = nullptr;
  void* context = nullptr;

  void Set(Function f, void* c) {
    function = f;
    context = c;
  }
  explicit operator bool() const { return function != nullptr; }
  Result operator()(Args... args) const {
    if (!function) return Result();
    return function(context, args...);
  }
};
