#pragma once
// Base types of the class library: text, the root object and the language
// exceptions that handlers may raise.
#include <windows.h>

#include <stdexcept>
#include <string>

using AnsiString = std::string;

// Root of every class-library object. Objects are created with new and freed
// with delete (or FreeAndNil); the virtual destructor makes that safe through
// a base pointer.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

template <class T>
void FreeAndNil(T*& p) {
  T* old = p;
  p = nullptr;
  delete old;
}

// Language exceptions. They may leave an event handler; the message loop
// catches them and shows their text. Processor faults are not exceptions of
// this kind and are never caught here.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const AnsiString& msg) : std::runtime_error(msg) {}
  AnsiString Message() const { return what(); }
};

class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

class EInvalidOperation : public Exception {
 public:
  using Exception::Exception;
};
