/*
 * Keeps the map pane's vehicle list timer stopped while the object lives; a null map is ignored.
 */
#include "ConvergedMapChange.h"

#include "DlgPaneMap.h"

CConvergedMapChange::CConvergedMapChange(CDlgPaneMap* map) : m_pMap(map) {
  if (m_pMap != nullptr) m_pMap->StopVehicleListTimer();
}

CConvergedMapChange::~CConvergedMapChange() {
  if (m_pMap != nullptr) m_pMap->StartVehicleListTimer();
}
