// What the command windows share: the time-stamped record pane, the device
// list's context menu and the tree node they accept by drag and drop.
#pragma once

#include <afxwin.h>

#include <map>
#include <string>

class CListCtrl;
class CMenu;
class CDevBase;
class CVehicleBase;
class COleDataObject;

// A command reply posted to its window.
#define WM_SEND_RESULT 1279

namespace CmdWindow {

enum { ID_DELETE_SELECTED = 32951, ID_DELETE_ALL = 32952 };
// Device sets handed to the windows: every vehicle, a group, one device.
enum { KIND_ALL = 1, KIND_GROUP = 2, KIND_DEVICE = 3 };
// "Every vehicle": online or offline, every device type, fee normal or due soon.
enum { kEveryStateMask = 0x11, kEveryTypeMask = 0x1111, kFeeDueMask = 0x11 };
enum { kMaxRecordLines = 500 };

// The vehicles of kind 1 (every vehicle) or 2 (group `id` with its
// sub-groups) that pass the "every vehicle" filter, by IDNO.
void CollectVehicles(int kind, int id, std::map<std::string, CVehicleBase*>& out);
// The devices of the online vehicles of device types 1 and 3 (fee normal or
// due soon) in group `id` and its sub-groups, by device id.
void CollectGroupDevices(int id, std::map<int, CDevBase*>& out);
// Appends "time\r\ntext" to the pane (emptied first past 500 lines) and
// scrolls to its end; an empty text adds nothing.
void AddRecord(CEdit& pane, const CString& text);
// Opens sub-menu 21 of menu 135 at the cursor with the delete commands that
// apply to the list; nothing when the list is empty.
void ShowListMenu(CListCtrl& list, CWnd* owner);
// Deletes the selected rows, from the last to the first.
void DeleteSelectedRows(CListCtrl& list);

// The tree node of a drop: kind 1 every vehicle, 2 a group, 3 a device or
// vehicle; FALSE without the format. kind and id are 0 when the data cannot
// be read.
BOOL HasDevNode(COleDataObject* data);
BOOL ReadDevNode(COleDataObject* data, int* kind, int* id);

// Appends the preset texts of config.ini [TTS] "tts0" to "tts19" that are not
// empty, each as command 33211 + its index, a separator when any was added,
// and the settings command 33231.
enum { ID_PRESET_FIRST = 33211, ID_PRESET_SETTINGS = 33231, kPresetSlots = 20 };
void AppendPresetItems(CMenu* menu);

// The SMS command of a device login: "*user,password,", then "1,phone" with a
// receipt or "0,110" without, then "," and the command. Empty when it does
// not fit the command's 70-character buffer (terminator included): a cut
// command would tell the device something else.
enum { kSmsCommandChars = 70 };
CString BuildSmsCommand(const CString& user, const CString& password, bool receipt, const CString& phone,
                        const CString& command);
// Opens the command description document of the current language.
void OpenSmsCommandDoc(CWnd* owner);

}  // namespace CmdWindow
