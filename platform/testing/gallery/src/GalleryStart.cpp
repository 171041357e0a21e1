#include "qt/GalleryStart.h"

#include "Language.h"
#include "LogUtility.h"
#include "PathManager.h"
#include "UIManager.h"
#include "qw/BackBuffer.h"
#include "qw/Desktop.h"

namespace qt {

void StartGallery(const std::string& language, int width, int height) {
  CLanguage::GetInstance()->SetLangFile(CString(GetModuleFolder()) + L"Language\\" + CString(language.c_str()));
  CUIManager::Instance().SetThemeFolder(GetCurThemeFolder());
  qw::SetVirtualDesktopSize(width, height);
  qw::SetMonitors({{{0, 0, width, height}}});
}

}  // namespace qt
