#pragma once
// The receivers that one model's API library lists: information records
// filled when the list is built and on each Refresh.
#include <cstdint>

#include "ovk7510api.h"

class RadioList {
 public:
  ~RadioList();
  RadioList(const RadioList&) = delete;
  RadioList& operator=(const RadioList&) = delete;

  // Loads the library, asks for the count and then for the records, and
  // frees the library again. Without the library or its list export nothing
  // changes.
  void Refresh();

  RADIO_INFO* records = nullptr;
  uint32_t count = 0;

 protected:
  explicit RadioList(const char* library);

 private:
  const char* library_;
};

class K751RadioList : public RadioList {
 public:
  K751RadioList() : RadioList("OVK7510API") {}
};

class K742RadioList : public RadioList {
 public:
  K742RadioList() : RadioList("OVK742API") {}
};

class K745RadioList : public RadioList {
 public:
  K745RadioList() : RadioList("OVK745API") {}
};

class K755RadioList : public RadioList {
 public:
  K755RadioList() : RadioList("OVK755API") {}
};
