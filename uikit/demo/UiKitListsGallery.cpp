// Shows the kit's trees and lists in one language and writes a screenshot:
// a device tree with check boxes and icons, and a settings list with check
// boxes, progress cells and an open in-cell combo.
// qorvi-uikit-lists <english|chinese> <out.png>
#include <afxcmn.h>
#include <afxwin.h>

#include <string>

#include "GlobalFont.h"
#include "Language.h"
#include "LogUtility.h"
#include "MultiListCtrl.h"
#include "PathManager.h"
#include "UIManager.h"
#include "WndTree.h"
#include "XCombo.h"
#include "qt/Pump.h"
#include "qw/BackBuffer.h"

namespace {

struct Texts {
  const wchar_t* treeCaption;
  const wchar_t* listCaption;
  const wchar_t* company;
  const wchar_t* groups[2];
  const wchar_t* vehicles[4];
  const wchar_t* channel;
  const wchar_t* columns[5];
  const wchar_t* levels[3];
  const wchar_t* alarms[4];
};

const Texts kEnglish{L"Devices",
                     L"Linkage alarm settings",
                     L"Northern Logistics Ltd.",
                     {L"North depot", L"City buses"},
                     {L"A-12345", L"A-20871", L"B-30452 (trailer)", L"Bus 17"},
                     L"CH",
                     {L"Alarm", L"Enabled", L"Level", L"Record (s)", L"Upload"},
                     {L"Low", L"Middle", L"High"},
                     {L"Emergency button", L"Overspeed", L"Fatigue driving", L"Video lost"}};
const Texts kChinese{L"设备",
                     L"联动报警设置",
                     L"北方物流有限公司",
                     {L"北区车队", L"城市公交"},
                     {L"粤A-12345", L"粤A-20871", L"粤B-30452（挂车）", L"17路公交"},
                     L"通道",
                     {L"报警", L"启用", L"级别", L"录像（秒）", L"上传"},
                     {L"低", L"中", L"高"},
                     {L"紧急按钮", L"超速报警", L"疲劳驾驶", L"视频丢失"}};

class MainWindow : public CWnd {
 public:
  explicit MainWindow(const Texts& texts) : texts_(texts) {}

 protected:
  afx_msg void OnPaint() {
    CPaintDC dc(this);
    CUIManager::Instance().DrawMainWndBk(&dc, this);
    HGDIOBJ old = dc.SelectObject(CGlobalFont::Instance().GetNormalFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(40, 40, 40));
    dc.TextOut(24, 18, texts_.treeCaption);
    dc.TextOut(324, 18, texts_.listCaption);
    dc.SelectObject(old);
  }
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  const Texts& texts_;
};

BEGIN_MESSAGE_MAP(MainWindow, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void AddIcon(CImageList& images, const wchar_t* name) {
  const CString path = CString(GetModuleFolder()) + L"Theme\\Common\\" + name;
  auto bitmap = static_cast<HBITMAP>(::LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  images.Add(bitmap, RGB(255, 255, 255));
  ::DeleteObject(bitmap);
}

void FillTree(CWndTree& tree, const Texts& texts) {
  tree.SetRedraw(FALSE);
  const HTREEITEM company = tree.InsertItem(texts.company, 0, 0);
  int vehicle = 0;
  for (const wchar_t* groupName : texts.groups) {
    const HTREEITEM group = tree.InsertItem(groupName, 1, 1, company);
    for (int v = 0; v < 2; ++v, ++vehicle) {
      const int icon = vehicle == 2 ? 3 : 2;
      const HTREEITEM car = tree.InsertItem(texts.vehicles[vehicle], icon, icon, group);
      for (int c = 1; c <= (vehicle == 0 ? 4 : 2); ++c) {
        const HTREEITEM channel = tree.InsertItem((texts.channel + std::to_wstring(c)).c_str(), 4, 4, car);
        if (vehicle == 0 && c <= 2) tree.SetCheck(channel, TRUE);
      }
      if (vehicle == 0) tree.Expand(car, TVE_EXPAND);
    }
    tree.Expand(group, TVE_EXPAND);
  }
  tree.Expand(company, TVE_EXPAND);
  tree.SetCheck(company, TRUE);
  tree.SetCheck(tree.GetChildItem(tree.GetNextSiblingItem(tree.GetChildItem(company))), FALSE);
  tree.SetRedraw(TRUE);
  tree.SelectItem(tree.GetChildItem(tree.GetChildItem(company)));
}

void FillList(CMultiListCtrl& list, const Texts& texts, CStringArray& levels) {
  const int widths[] = {150, 80, 90, 90, 110};
  for (int column = 0; column < 5; ++column) list.InsertColumn(column, texts.columns[column], LVCFMT_LEFT, widths[column]);
  for (const wchar_t* level : texts.levels) levels.Add(level);
  list.SetHeaderCheckedState(1, 1);
  for (int i = 3; i >= 0; --i) {
    list.InsertItem(0);
    list.SetItemText(0, 0, texts.alarms[i]);
    list.SetCheckbox(0, 1, i != 2);
    list.SetComboBox(0, 2, &levels, i % 3);
    list.SetItemText(0, 3, std::to_wstring(30 + i * 15).c_str());
    list.SetEdit(0, 3);
    list.SetProgress(0, 4);
    list.UpdateProgress(0, 4, 100 - i * 30);
  }
  list.SetEnabled(3, FALSE);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string language = argv[1];
  const Texts& texts = language == "chinese" ? kChinese : kEnglish;
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + CString(language.c_str()));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(900, 420);

  CWinApp app(L"QorviClient");
  MainWindow main(texts);
  main.CreateEx(0, AfxRegisterWndClass(0), L"QorviClient", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 900, 420, nullptr, nullptr);
  app.m_pMainWnd = &main;
  AfxSetThread(&app);

  CImageList icons;
  icons.Create(16, 16, ILC_COLOR24 | ILC_MASK, 5, 1);
  for (const wchar_t* name : {L"root.bmp", L"group.bmp", L"1_online.bmp", L"1_offline.bmp", L"chn_normal.bmp"}) {
    AddIcon(icons, name);
  }
  const HWND treeView = ::CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_TREEVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES |
          TVS_SHOWSELALWAYS,
      20, 40, 280, 350, main.m_hWnd, reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  CWndTree tree;
  tree.SubclassWindow(treeView);
  tree.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(CGlobalFont::Instance().GetNormalFont()), 0);
  tree.SetImageList(&icons, 0);
  tree.SetExtendedStyle(TVS_EX_CHECKDESCENDANTS, TVS_EX_CHECKDESCENDANTS);
  FillTree(tree, texts);

  CMultiListCtrl list;
  list.CreateEx(WS_EX_CLIENTEDGE, WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, CRect(320, 40, 880, 250),
                &main, 1002);
  list.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(CGlobalFont::Instance().GetNormalFont()), 0);
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CStringArray levels;
  FillList(list, texts, levels);
  CRect cell;
  list.GetCellRect(1, 2, cell);
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 10, cell.CenterPoint().y));
  list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 10, cell.CenterPoint().y));
  if (CXCombo* combo = list.GetOpenCombo()) combo->SendMessage(WM_KEYDOWN, VK_DOWN);

  for (int i = 0; i < 10; ++i) {
    qt::PumpUntilIdle();
    Sleep(20);
  }
  const bool written = qw::ScreenshotDesktopPng(argv[2]);
  list.DestroyWindow();
  tree.DestroyWindow();
  AfxSetThread(nullptr);
  main.DestroyWindow();
  return written ? 0 : 1;
}
