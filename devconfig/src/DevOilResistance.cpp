/*
 * Keeps one shared instance, built on first use, with resettable words.
 */
#include "DevOilResistance.h"

CDevOilResistance* CDevOilResistance::GetInstance() {
  static CDevOilResistance instance;
  return &instance;
}

void CDevOilResistance::Clear() {
  m_nWord1 = 0;
  m_nWord2 = 0;
  m_nWord3 = 0;
}
