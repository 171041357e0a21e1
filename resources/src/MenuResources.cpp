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

// Menu 135 holds the pop-ups of the command windows by position: 21 the text
// window's device list, 28 its preset texts. Both are refilled on every
// opening; the positions between belong to windows not written yet.
void AddCommandPopups(qw::MenuTemplate& popups) {
  while (popups.size() < 29) popups.push_back(Popup(L"", {}));
  popups[21] = Popup(L"TTS语音发送", {Item(32951, L"删除"), Separator(), Item(32952, L"清空")});
  popups[28] = Popup(L"命令", {Item(33231, L"设置")});
}


// Position 41: the multi-area search's area list, refilled on every opening.
void AddAreaListPopup(qw::MenuTemplate& popups) {
  while (popups.size() < 42) popups.push_back(Popup(L"", {}));
  popups[41] = Popup(L"区域", {Separator()});
}

}  // namespace

void RegisterMenuResources() {
  qw::RegisterMenuTemplate(128, {Popup(L"系统", {Item(32910, L"修改密码"), Separator(), Item(57664, L"关于"),
                                                 Separator(), Item(32872, L"退出")})});
  qw::MenuTemplate device = {Popup(L"设备", {Item(32821, L"开始对讲"), Item(32851, L"停止对讲"), Item(32869, L"开始监听"),
                            Item(32868, L"停止监听"), Item(32880, L"开始录像"), Item(32882, L"停止录像"),
                            Separator(), Item(32915, L"参数配置"), Item(32903, L"车辆信息"),
                            Item(32898, L"短消息"), Item(32908, L"设备升级")}),
            // Filled by their windows on every opening; the preview cell's is the eighth.
            Popup(L"通道", {Separator()}), Popup(L"分组", {Separator()}), Popup(L"地图", {Separator()}),
            Popup(L"事件", {Separator()}), Popup(L"录像", {Separator()}), Popup(L"轮询", {Separator()}),
            Popup(L"预览", {Separator()})};
  AddCommandPopups(device);
  AddAreaListPopup(device);
  qw::RegisterMenuTemplate(135, device);
}
