#pragma once
// A list of pointers. The list holds addresses only, so the items themselves
// never move when the list grows or shrinks.
#include <vector>

#include "vcl/System.h"

class TList : public TObject {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  void* Items(int Index) const;
  void SetItems(int Index, void* Item);
  void* operator[](int Index) const { return Items(Index); }

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  // Removes the first occurrence; its former index, or -1.
  int Remove(void* Item);
  int IndexOf(void* Item) const;
  void Exchange(int Index1, int Index2);
  void Clear() { items_.clear(); }
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }

 private:
  std::vector<void*> items_;
};
