// CObject: the common base of the class library's objects.
#pragma once

class CObject {
 public:
  virtual ~CObject() = default;
  virtual void AssertValid() const {}

 protected:
  CObject() = default;
};
