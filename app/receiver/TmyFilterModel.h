#pragma once
// The filter tables and filter value of the K745 and K755, for either base
// class. The cached value -1 means "read it from the receiver".
#include "TmyK7.h"

// A filter-table entry of those models; passed through, never read here.
struct FILTER_NODE;

template <class Base>
class TmyFilterModel : public Base {
 public:
  using Base::Base;

  bool GetFilterTable(int Index, FILTER_NODE* Node) {
    auto get = this->template Api<BOOL(__stdcall*)(int, int, FILTER_NODE*)>("GetFilterTbl");
    return get && get(this->FRadio, Index, Node) != 0;
  }

  bool SetFilterTable(int Index, FILTER_NODE* Node) {
    auto set = this->template Api<BOOL(__stdcall*)(int, int, FILTER_NODE*)>("SetFilterTbl");
    return set && set(this->FRadio, Index, Node) != 0;
  }

  int SetFilterValue(int Value) {
    auto set = this->template Api<BOOL(__stdcall*)(int, int)>("SetFilterVal");
    if (!set || !set(this->FRadio, Value)) return 0;
    FFilterValue = Value == -1 ? -1 : ((FFilterValue & ~0xFF) | (Value & 0xFF));
    return Value;
  }

  int GetFilterValue() {
    if (FFilterValue != -1) return FFilterValue;
    auto get = this->template Api<int(__stdcall*)(int)>("GetFilterVal");
    if (!get) return 0;
    FFilterValue = get(this->FRadio);
    return FFilterValue;
  }

 protected:
  int FFilterValue = -1;
};
