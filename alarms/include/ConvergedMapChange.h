// A change to many vehicle icons of the main map. With converged loading
// ([CUSTOM] MAP_LOAD_CONVERGE) the map's vehicle-list timer stops while the
// change lasts, and the queued icon changes are applied in one go when it ends
// (the timer then runs again); without it nothing happens.
#pragma once

class CDlgPaneMap;

class CConvergedMapChange {
 public:
  // A null map changes nothing.
  explicit CConvergedMapChange(CDlgPaneMap* map);
  ~CConvergedMapChange();
  CConvergedMapChange(const CConvergedMapChange&) = delete;
  CConvergedMapChange& operator=(const CConvergedMapChange&) = delete;

 private:
  CDlgPaneMap* m_pMap;
};
