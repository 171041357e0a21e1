// The files that dress the top bar, as an installer, the server or anyone
// with the folders may leave them, separated in the input by the byte 0x1E:
// "UIStyle.ini", the theme's "color_config.ini", the program folder's
// "logo.ini" (the fixed system name), the user's "logo.ini" (the server's
// copy), the skin's "Theme\Logo\logo.ini" and the user's logo picture. The skin's
// colours and sizes are read, the system name is laid out as the bar draws
// it, and the picture must be placed inside the bar's logo area.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChromeGeometry.h"
#include "ConfigSystemName.h"
#include "FuzzScratch.h"
#include "ImgGdiPlus.h"
#include "MgrLogo.h"
#include "PathManager.h"
#include "UIManager.h"

namespace {

namespace fs = std::filesystem;

enum Part { kStyle, kColors, kFixedName, kUserName, kSkinLogo, kPicture, kParts };

struct Folders {
  fs::path program;
  fs::path user;
  std::array<fs::path, kParts> files;
};

// The folders stay for the run: only the files change from input to input.
const Folders& Tree() {
  static const Folders tree = [] {
    Folders made{fs::path(FuzzScratch::Path("program")), fs::path(FuzzScratch::Path("user")), {}};
    made.files = {made.program / "UIStyle.ini",
                  made.program / "Theme" / "Default" / "color_config.ini",
                  made.program / "logo.ini",
                  made.user / "logo.ini",
                  made.program / "Theme" / "Logo" / "logo.ini",
                  made.user / "logo" / "logo.png"};
    for (const fs::path& file : made.files) fs::create_directories(file.parent_path());
    return made;
  }();
  return tree;
}

void Put(const fs::path& path, std::string_view bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// Brings the files to what the input holds. A file whose bytes are those of the
// last input is left as it is; an optional part that is empty is no file at all.
// The user's "logo.ini" is removed whenever the input has none, since the reader
// copies the fixed one there when it is missing.
void Lay(const std::vector<std::string_view>& parts) {
  static std::array<std::optional<std::string>, kParts> written;
  for (int part = 0; part < kParts; ++part) {
    const bool optional = part == kFixedName || part == kUserName || part == kPicture;
    if (optional && parts[part].empty()) {
      fs::remove(Tree().files[part]);
      written[part].reset();
    } else if (!written[part] || *written[part] != parts[part]) {
      Put(Tree().files[part], parts[part]);
      written[part] = std::string(parts[part]);
    }
  }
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
  Lay(parts);
  const fs::path& program = Tree().program;
  const fs::path& user = Tree().user;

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
