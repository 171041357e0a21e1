/*
 * Answers requests below the product folder with two documents built on the fly, a manifest and a
 * notes page, both carrying the client version passed in. FindUpgradeSiteFile picks by the file
 * name and fills in the content type and body.
 */
#include "UpgradeSite.h"

namespace qorvisim {
namespace {

constexpr std::string_view kProductFolder = "/product/";

// Builds INI text with CRLF line ends; version 205 gives the line VERSION=205.
std::string UpgradeManifestText(int clientVersion) {
  return "[PRODUCT]\r\nVERSION=" + std::to_string(clientVersion) + "\r\nSHA1=\r\nKEY_MODULE=QorviClient\r\n";
}

// Only the heading depends on the version; the table rows are fixed text.
std::string UpgradeNotesPage(int clientVersion) {
  const std::string version = std::to_string(clientVersion);
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>客户端升级 Client upgrade</title>\n"
         "<style>\n"
         "html { background: #f4f7fb; }\n"
         "body { font-family: \"DejaVu Sans\", \"WenQuanYi Micro Hei\"; font-size: 13px; color: #222; margin: 10px; }\n"
         "h1 { font-size: 17px; color: #1d4f91; border-bottom: 2px solid #1d4f91; margin: 0 0 8px 0; }\n"
         "p { margin: 4px 0 8px 0; }\n"
         "table { border-collapse: collapse; width: 100%; }\n"
         "td, th { border: 1px solid #8aa; padding: 3px 6px; text-align: left; }\n"
         "th { background: #dde7f3; }\n"
         "</style></head><body>\n"
         "<h1>客户端 " + version + " Client " + version + "</h1>\n"
         "<p>服务器提供了新版本的客户端。 The server offers a newer client.</p>\n"
         "<table>\n<tr><th>模块 Module</th><th>说明 Notes</th></tr>\n"
         "<tr><td>视频 Video</td><td>预览更稳定 Steadier live preview</td></tr>\n"
         "<tr><td>地图 Map</td><td>轨迹回放更快 Faster track replay</td></tr>\n"
         "<tr><td>报警 Alarms</td><td>报警图片加载更快 Alarm pictures load faster</td></tr>\n"
         "</table>\n</body></html>\n";
}

}  // namespace

bool FindUpgradeSiteFile(std::string_view target, int clientVersion, UpgradeSiteFile* file) {
  // substr shortens its count to what is there, so a target shorter than the prefix simply fails
  // to match.
  if (target.substr(0, kProductFolder.size()) != kProductFolder) return false;
  target.remove_prefix(kProductFolder.size());
  const size_t slash = target.find('/');
  if (slash == std::string_view::npos) return false;
  // The folder after the prefix may have any name: /product/abc/upgrade.ini leaves upgrade.ini.
  // The cut is at the first slash, so a deeper path keeps a slash in the name and matches neither
  // document.
  const std::string_view name = target.substr(slash + 1);
  if (name == "upgrade.html") {
    *file = {"text/html; charset=utf-8", UpgradeNotesPage(clientVersion)};
    return true;
  }
  if (name == "upgrade.ini") {
    *file = {"text/plain; charset=utf-8", UpgradeManifestText(clientVersion)};
    return true;
  }
  // On false, file has not been touched.
  return false;
}

}  // namespace qorvisim
