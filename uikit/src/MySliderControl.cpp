#include "MySliderControl.h"

IMPLEMENT_DYNAMIC(CmySliderControl, CSliderCtrl)

BEGIN_MESSAGE_MAP(CmySliderControl, CSliderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnCustomDraw)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CmySliderControl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
  *pResult = 0;
  if (draw->dwDrawStage == CDDS_PREPAINT) {
    *pResult = CDRF_NOTIFYITEMDRAW;
  } else if (draw->dwDrawStage == CDDS_ITEMPREPAINT && draw->dwItemSpec == TBCD_CHANNEL) {
    DrawTransparent(this, CDC::FromHandle(draw->hdc));
  }
}

BOOL CmySliderControl::OnEraseBkgnd(CDC*) { return FALSE; }
