// The holder of the built-in country boundary (longitude x, latitude y).
#pragma once

#include <memory>

#include "FenceChecker.h"

class UaeBoundary {
 public:
  // Replaces the held checker by a fresh one filled with the boundary's
  // vertices; when memory runs out the holder is left without a checker.
  void BuildUaePolygon();
  bool HasChecker() const { return m_checker != nullptr; }
  bool Contains(double longitude, double latitude) const;

 private:
  std::unique_ptr<FenceChecker> m_checker;
};
