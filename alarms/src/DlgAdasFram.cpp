/*
 * Shows the captioned fields of one alarm together with its picture. Captions are language texts
 * found by control id, and SetValue writes the caption again with the value after it. ShowPicture
 * draws the file into a bitmap that the dialog owns and the picture control only displays, so the
 * bitmap has to be taken out of the control before it is deleted.
 */
#include "DlgAdasFram.h"

#include <memory>

#include "ImgBase.h"
#include "Language.h"
#include "ProgramResources.h"

BEGIN_MESSAGE_MAP(CDlgAdasFram, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAdasFram::CDlgAdasFram(CWnd* pParent) : CDialog(IDD, pParent) { RegisterProgramResources(); }

// OnDestroy clears the handle, so a bitmap is deleted here only when the window did not do it.
CDlgAdasFram::~CDlgAdasFram() {
  if (m_hPicture != nullptr) DeleteObject(m_hPicture);
}

int CDlgAdasFram::CaptionOf(int id) {
  switch (id) {
    case IDC_VEHICLE: return 39784;
    case IDC_IDNO: return 39783;
    case IDC_TIME: return 16112;
    case IDC_ALARM: return 27097;
    case IDC_DESC: return 34005;
    case IDC_POSITION: return 27020;
    default: return 0;
  }
}

BOOL CDlgAdasFram::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int id : {IDC_VEHICLE, IDC_IDNO, IDC_TIME, IDC_ALARM, IDC_DESC, IDC_POSITION}) {
    CString caption;
    SetDlgItemText(id, CLanguage::GetInstance()->GetText(caption, CaptionOf(id)));
  }
  return TRUE;
}

void CDlgAdasFram::SetValue(int id, const CString& value) {
  CString caption;
  CLanguage::GetInstance()->GetText(caption, CaptionOf(id));
  SetDlgItemText(id, caption + L":" + value);
}

bool CDlgAdasFram::ShowPicture(const wchar_t* path) {
  InitGdiplusOnce();
  std::unique_ptr<CImgBase, void (*)(CImgBase*)> image(CreateImage(IMAGE_KIND_GDIPLUS), &ReleaseImage);
  if (image == nullptr || image->LoadFromFile(path) == 0 || image->IsValid() == 0) return false;
  CRect target;
  GetDlgItem(IDC_NUMBER)->GetWindowRect(&target);
  ScreenToClient(&target);
  target.right -= 6;
  target.bottom -= 8;
  // The picture takes a little more than the lower half of the IDC_NUMBER control. With a top of 0
  // and a height of 100, the bottom becomes 92, the middle 46 and the top 41.
  target.top = target.CenterPoint().y - 5;
  if (target.Width() <= 0 || target.Height() <= 0) return false;
  CWnd* picture = GetDlgItem(IDC_PICTURE);
  picture->MoveWindow(&target);

  // Transparent parts of the picture show white.
  CClientDC screen(this);
  HDC memory = CreateCompatibleDC(screen.GetSafeHdc());
  HBITMAP bitmap = CreateCompatibleBitmap(screen.GetSafeHdc(), target.Width(), target.Height());
  HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT area = {0, 0, target.Width(), target.Height()};
  FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetStretchBltMode(memory, HALFTONE);
  image->DrawStretch(memory, area);
  // The bitmap must leave the memory context before the control can use it.
  SelectObject(memory, old);
  DeleteDC(memory);
  HBITMAP previous = reinterpret_cast<HBITMAP>(
      picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  // The control hands back the bitmap it showed before; it is deleted here because m_hPicture is
  // about to be overwritten.
  if (previous != nullptr) DeleteObject(previous);
  m_hPicture = bitmap;
  return true;
}

void CDlgAdasFram::OnDestroy() {
  CWnd* picture = GetDlgItem(IDC_PICTURE);
  if (picture != nullptr) picture->SendMessage(STM_SETIMAGE, IMAGE_BITMAP, 0);
  if (m_hPicture != nullptr) DeleteObject(m_hPicture);
  m_hPicture = nullptr;
  CDialog::OnDestroy();
}
