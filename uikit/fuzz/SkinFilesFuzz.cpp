// The files that dress the top bar, as an installer, the server or anyone
// with the folders may leave them, separated in the input by the byte 0x1E:
// "UIStyle.ini", the theme's "color_config.ini", the program folder's
// "logo.ini" (the fixed system name), the user's "logo.ini" (the server's
// copy), the skin's "Theme\Logo\logo.ini" and the user's logo picture. The skin's
// colours and sizes are read, the system name is laid out as the bar draws
// it, and the picture must be placed inside the bar's logo area.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "ChromeGeometry.h"
#include "ConfigSystemName.h"
#include "ImgGdiPlus.h"
#include "MgrLogo.h"
#include "PathManager.h"
#include "UIManager.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Scratch() {
  static const fs::path folder = fs::temp_directory_path() / ("skin-files-fuzz-" + std::to_string(::getpid()));
  return folder;
}

void Put(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

CString Folder(const fs::path& path) { return CString(path.wstring().c_str()); }

void LayOutName(const CString& name, const CRect& area) {
  HDC dc = CreateCompatibleDC(nullptr);
  CRect measured = area;
  DrawTextW(dc, name, -1, &measured, DT_WORDBREAK | DT_EDITCONTROL | DT_VCENTER | DT_CALCRECT);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string_view> parts;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (size_t end; (end = input.find('\x1e')) != std::string_view::npos && parts.size() < 5;) {
    parts.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  parts.push_back(input);
  parts.resize(6);
  fs::remove_all(Scratch());
  const fs::path program = Scratch() / "program";
  const fs::path user = Scratch() / "user";
  Put(program / "UIStyle.ini", parts[0]);
  Put(program / "Theme" / "Default" / "color_config.ini", parts[1]);
  if (!parts[2].empty()) Put(program / "logo.ini", parts[2]);
  if (!parts[3].empty()) Put(user / "logo.ini", parts[3]);
  if (!parts[5].empty()) Put(user / "logo" / "logo.png", parts[5]);
  Put(program / "Theme" / "Logo" / "logo.ini", parts[4]);
  fs::create_directories(user);

  CPathManager paths(Folder(program) + L"\\");
  CUIManager::Instance().SetThemeFolder(paths.GetThemeFolder());
  CConfigSystemName names;
  names.SetFolder(Folder(user), Folder(program) + L"\\");
  CMgrLogo logo;
  logo.SetFolder(Folder(user), Folder(program) + L"\\");
  const int position = parts[4].empty() ? names.GetLogoPosition() : logo.GetSkinLogoPosition();

  const CRect area(17, 0, 900, 60);
  CImgGdiPlus picture;
  picture.LoadFromFile(logo.GetLogoPath());
  const CRect placed = FitLogoRect(area, static_cast<int>(picture.GetWidth()), static_cast<int>(picture.GetHeight()),
                                   position != 0);
  if (placed.left < area.left || placed.right > area.right || placed.top < area.top || placed.bottom > area.bottom) {
    std::abort();
  }
  LayOutName(names.GetSystemName(), area);
  return 0;
}
