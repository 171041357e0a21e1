// The main window's layout state and the client-function switches the server
// sends for the user, combined with the user's rights into the answers the
// panes, bars and menus ask before showing a view, a pane or a button.
#pragma once

#include <cstdint>

#pragma pack(push, 1)
struct tagClientFuncFlags {
  uint8_t flags[28];
};
#pragma pack(pop)
static_assert(sizeof(tagClientFuncFlags) == 28, "one byte per client function");

class CLayoutMgr {
 public:
  // Asks whether the logged-in user holds a right; the session installs it.
  typedef int (*PrivilegeCheck)(int right);

  static CLayoutMgr* GetInstance();

  CLayoutMgr();
  virtual ~CLayoutMgr() = default;
  CLayoutMgr(const CLayoutMgr&) = delete;
  CLayoutMgr& operator=(const CLayoutMgr&) = delete;

  // Until one is installed every right is held (an unrestricted account).
  void SetPrivilegeCheck(PrivilegeCheck check) { m_pfnHasPrivilege = check; }

  int GetLayout() const { return m_nLayout; }
  int GetLayoutSub() const { return m_nLayoutSub; }
  void SetLayout(int layout, int sub);
  void InitLayout();

  int IsMainWndMax() const { return m_nMainWndMax; }
  void ToggleMainWndMax() { Toggle(m_nMainWndMax); }
  int IsRepositionMax() const { return m_nRepositionMax; }
  void SetRepositionMax(int value) { m_nRepositionMax = value; }
  void ToggleRepositionMax() { Toggle(m_nRepositionMax); }
  int IsVideoPaneMax() const { return m_nVideoPaneMax; }
  void ToggleVideoPaneMax() { Toggle(m_nVideoPaneMax); }
  int IsTrackBottomShown() const { return m_nTrackBottomShown; }
  void SetTrackBottomShown(int value) { m_nTrackBottomShown = value; }
  void SetShowPaneNav(int value);

  void SetClientFuncFlags(const tagClientFuncFlags& flags);

  int GetClientFuncFlag0() const { return Flag(0); }
  int GetClientFuncFlag2() const { return Flag(2); }
  int IsStorageServerEnabled() const { return Flag(3); }
  int IsTrackBackEnabled() const { return FlagAndRight(4, 631); }
  int IsMapFlagSet() const { return Flag(5); }
  int IsMapEnabled() const { return FlagAndRight(5, 613); }
  int IsVideoEnabled() const { return Right(621); }
  int IsRecordEnabled() const { return Right(641); }
  int IsPtzEnabled() const { return FlagAndRight(6, 626); }
  int IsColorEnabled() const { return Flag(7); }
  int IsTalkBackEnabled() const { return FlagAndRight(8, 623); }
  int IsMonitorEnabled() const { return FlagAndRight(9, 624); }
  int IsBroadcastEnabled() const { return FlagAndRight(10, 623); }
  int IsPluginTabEnabled() const { return Flag(11); }
  int IsDevStatusEnabled() const { return Flag(13); }
  int IsVoiceEnabled() const;
  int IsCamPaneEnabled() const;

 private:
  static void Toggle(int& flag) { flag = (flag == 0) ? 1 : 0; }
  int Flag(int index) const { return m_clientFuncs.flags[index] != 0 ? 1 : 0; }
  int Right(int right) const;
  int FlagAndRight(int index, int right) const { return (Flag(index) != 0 && Right(right) != 0) ? 1 : 0; }

  int m_nLayout = 3;
  int m_nLayoutSub = -1;
  int m_nMainWndMax = 0;
  int m_nRepositionMax = 0;
  int m_nVideoPaneMax = 0;
  int m_nTrackBottomShown = 1;
  tagClientFuncFlags m_clientFuncs;
  PrivilegeCheck m_pfnHasPrivilege = nullptr;
};
