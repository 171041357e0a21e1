// Shows the FTP upload task editor, its alarm type chooser and the task list
// with a few tasks (no server) and writes one screenshot per window:
// qorvi-filetask-windows <english|chinese> <out-prefix>
// gives <out-prefix>-ftpadd.png, -ftpalarms.png and -ftplist.png.
#include <afxwin.h>

#include <cstring>
#include <string>

#include "DlgFtpTaskAdd.h"
#include "DlgFtpTaskAlarmType.h"
#include "DlgFtpTaskSetUp.h"
#include "FtpTaskRecord1078.h"
#include "qt/GalleryStart.h"
#include "wirox.h"

namespace {

// Three windows are set up in turn and each is shot as soon as it is filled. The chooser is opened
// from the editor, while the list gets the hand-made reply built here through the message
// WM_FTP_TASK_LIST. The exit code is 0 when all shots were written, 1 when one failed and 2 for a
// wrong number of arguments.
uint8_t* GalleryTaskList() {
  const int count = 3;
  auto* reply = new uint8_t[WIROX_FTP_TASK_LIST_HEADER + count * sizeof(FtpTaskRecord1078)]();
  reply[WIROX_FTP_TASK_LIST_HEADER - 1] = count;
  for (int i = 0; i < count; ++i) {
    FtpTaskRecord1078 record{};
    record.nTaskId = 101 + i;
    std::strcpy(record.szServer, "S1");
    std::strcpy(record.szIdno, i == 2 ? "T5002" : "T5001");
    record.cChannel = static_cast<int8_t>(i == 0 ? -1 : i);
    // SYSTEMTIME has the day of the week third, left at 0 here, so 14 is the day. The tasks start
    // at 8:00 and end at 9:30, 10:30 and 11:30.
    record.stBegin = SYSTEMTIME{2026, 12, 0, 14, 8, 0, 0, 0};
    record.stEnd = SYSTEMTIME{2026, 12, 0, 14, static_cast<WORD>(9 + i), 30, 0, 0};
    record.uAlarmMask = i == 1 ? 0x2005 : 0;
    record.ucResourceType = static_cast<uint8_t>(i);
    record.ucStreamType = static_cast<uint8_t>(i);
    record.ucStorageType = static_cast<uint8_t>(i);
    record.ucNetwork = static_cast<uint8_t>(i == 0 ? 7 : 5);
    record.ucState = static_cast<uint8_t>(i * 4);
    std::memcpy(reply + WIROX_FTP_TASK_LIST_HEADER + i * sizeof(record), &record, sizeof(record));
  }
  return reply;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string prefix = argv[2];
  const qt::GalleryApp app(argv[1], 1280, 800);
  bool written = true;

  CDlgFtpTaskAdd editor;
  editor.m_strIdno = L"T5001";
  editor.m_nChannel = 2;
  editor.m_uAlarmMask = 0x2005;
  editor.m_strAlarmText = FtpAlarmMaskText(editor.m_uAlarmMask);
  editor.Create(CDlgFtpTaskAdd::IDD, nullptr);
  // The control exists only after Create, unlike the members set before it.
  editor.CheckDlgButton(CDlgFtpTaskAdd::IDC_WIFI, BST_CHECKED);
  written &= qt::ShotGalleryWindow(editor, prefix, "ftpadd");

  editor.OnChooseAlarms();
  CDlgFtpTaskAlarmType* chooser = editor.GetAlarmChooser();
  // The chooser is fetched after OnChooseAlarms, which opens it.
  for (int row : {0, 2, 11}) chooser->GetAlarmList().SetCheck(row, TRUE);
  written &= qt::ShotGalleryWindow(*chooser, prefix, "ftpalarms");

  CDlgFtpTaskSetUp list;
  list.Create(CDlgFtpTaskSetUp::IDD, nullptr);
  list.SetDlgItemText(CDlgFtpTaskSetUp::IDC_VEHICLE, L"B-10001");
  list.SendMessage(WM_FTP_TASK_LIST, reinterpret_cast<WPARAM>(GalleryTaskList()), 0);
  // SendMessage has returned by now, so the list has its rows and row 1 can be checked.
  list.GetTaskList().SetCheck(1, TRUE);
  written &= qt::ShotGalleryWindow(list, prefix, "ftplist");
  return written ? 0 : 1;
}
