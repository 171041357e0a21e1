// An area that a point lies in or not. Fences come from CFenceFactory and go
// back to it; their contents survive reuse, so users set the shape first.
#pragma once

#include <vector>

#include "FencePoint.h"
#include "ObjBase.h"

enum FenceType { FENCE_NONE = -1, FENCE_POLYGON = 0, FENCE_CIRCLE = 1, FENCE_LINE = 2 };

class CFence : public CObjBase {
 public:
  CFence() = default;
  CFence(const CFence&) = delete;
  CFence& operator=(const CFence&) = delete;

  virtual void SetType(int type);
  virtual int GetType();
  // The second argument is not used.
  virtual BOOL IsInFence(const FencePoint* point, int unused);
  // Appends every point of in that lies inside to out; returns the size of out.
  virtual int FilterPoints(const std::vector<FencePoint>& in, std::vector<FencePoint>& out, int ellipsoid);
  // point: longitude and latitude in degrees.
  virtual BOOL IsInside(const FencePoint* point) = 0;

 private:
  int m_type = FENCE_NONE;
};
