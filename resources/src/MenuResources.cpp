// Menus: the top bar's menu (128) and the context menus (135).
// Their windows empty the first pop-up and fill it anew on every opening.
#include <windows.h>

#include <utility>
#include <vector>

#include "ResourceSections.h"
#include "qw/Resources.h"

namespace {

qw::MenuItemTemplate Item(UINT id, const wchar_t* text) { return {id, text, MF_STRING, {}}; }
qw::MenuItemTemplate Separator() { return {0, L"", MF_SEPARATOR, {}}; }
qw::MenuItemTemplate Popup(const wchar_t* text, std::vector<qw::MenuItemTemplate> items) {
  return {0, text, MF_POPUP, std::move(items)};
}

}  // namespace

void RegisterMenuResources() {
  qw::RegisterMenuTemplate(128, {Popup(L"系统", {Item(32910, L"修改密码"), Separator(), Item(57664, L"关于"),
                                                 Separator(), Item(32872, L"退出")})});
  qw::RegisterMenuTemplate(
      135, {Popup(L"设备", {Item(32821, L"开始对讲"), Item(32851, L"停止对讲"), Item(32869, L"开始监听"),
                            Item(32868, L"停止监听"), Item(32880, L"开始录像"), Item(32882, L"停止录像"),
                            Separator(), Item(32915, L"参数配置"), Item(32903, L"车辆信息"),
                            Item(32898, L"短消息"), Item(32908, L"设备升级")}),
            // Filled by their windows on every opening; the preview cell's is the eighth.
            Popup(L"通道", {Separator()}), Popup(L"分组", {Separator()}), Popup(L"地图", {Separator()}),
            Popup(L"事件", {Separator()}), Popup(L"录像", {Separator()}), Popup(L"轮询", {Separator()}),
            Popup(L"预览", {Separator()})});
}
