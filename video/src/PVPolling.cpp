/*
 * Rotates one player through the online channels of a group, showing each for the group's dwell
 * time. A worker thread closes the old stream, takes the next channel and sets the title, while
 * the opening is handed to the window thread: the worker stores an OpenTask and posts a message,
 * the notify window passes the task to JOBHIVE, and the task calls OpenStep. m_listLock guards the
 * list, the position and the stored tasks; m_nameLock guards the group name and the polling flag.
 * StartGroupPolling has to supply the list and name before StartPolling can run.
 */
#include "PVPolling.h"

#include <memory>

#include "ConfigSelvoINI.h"
#include "DlgPanePreview.h"
#include "TrakonDlg.h"
#include "ITask.h"
#include "Language.h"
#include "LogWriter.h"
#include "MenuManager.h"
#include "MgrChannelGroup.h"
#include "PVFrameWnd.h"
#include "PVViewWnd.h"
#include "TimeHelpers.h"
#include "VideoDataRecv.h"
#include "framix.h"
#include "jobhive.h"

namespace {

constexpr int kOpenTaskPriority = 127;
constexpr DWORD kEmptyListWaitMs = 200;
constexpr DWORD kDwellStepMs = 100;
constexpr DWORD kPauseMs = 500;
constexpr DWORD kStoppedWaitMs = 10000;
constexpr int kSubStream = 1;

void LogPolling(const wchar_t* line) { CLogWriter::GetInstance()->LogText(2, line); }

const wchar_t kNotifyClass[] = L"CPVPollingNotify";

}  // namespace

// Opens one pair on the window thread. It holds the player only by the run
// it was queued for: a stopped, restarted or deleted player is left alone.
class CPVPolling::OpenTask : public ITask {
 public:
  // The token is weak, so a waiting task does not keep it alive, and the run number is the one
  // current when the task was made.
  OpenTask(CPVPolling* player, std::weak_ptr<int> alive, unsigned run, DevChannel channel)
      : m_pPlayer(player), m_alive(std::move(alive)), m_nRun(run), m_channel(channel) {}

  bool Execute(IStopChecker* checker) override {
    if (checker != nullptr && checker->IsStopped()) return false;
    // The token is tested first because the other two tests dereference the player. The run number
    // catches a player that was stopped and started again, for which IsPolling alone would be
    // true.
    if (m_alive.expired() || m_pPlayer->m_nRun.load() != m_nRun || !m_pPlayer->IsPolling()) return false;
    m_pPlayer->OpenStep(m_channel.nDevId, m_channel.nChannel);
    return false;
  }

 private:
  CPVPolling* m_pPlayer;
  std::weak_ptr<int> m_alive;
  unsigned m_nRun;
  DevChannel m_channel;
};

CPVPolling::CPVPolling() : m_alive(std::make_shared<int>(0)) {
  // Auto-reset: EndThread sets it and the wait in StopPolling consumes it.
  m_hStopped = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The static initializer registers the class once for all players.
  static const ATOM notifyClass = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &CPVPolling::NotifyProc;
    windowClass.lpszClassName = kNotifyClass;
    return RegisterClassW(&windowClass);
  }();
  if (notifyClass != 0) {
    // A message-only window belongs to the thread that creates it. The player must therefore be
    // created on a thread that pumps messages, and destroyed on the same one, as DestroyWindow
    // requires.
    m_hNotify = CreateWindowExW(0, kNotifyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  if (m_hNotify != nullptr) SetWindowLongPtrW(m_hNotify, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CPVPolling::~CPVPolling() {
  // The thread is stopped first so that it posts no further opens. Dropping the token then disarms
  // tasks already queued with JOBHIVE, and tasks still in m_postedOpens are released here because
  // no queue has taken them.
  StopPolling();
  m_alive.reset();
  if (m_hNotify != nullptr) DestroyWindow(m_hNotify);
  for (OpenTask* task : m_postedOpens) task->Release();
  if (m_hStopped != nullptr) CloseHandle(m_hStopped);
}

int CPVPolling::StopPlay() {
  StopPolling();
  return 1;
}

int CPVPolling::StartGroupPolling(const wchar_t* groupName) {
  // An unknown group returns 0 before anything is changed.
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(groupName);
  if (group == nullptr) return 0;
  {
    CAutoLock guard(&m_listLock);
    m_channels.clear();
    group->CollectOnlineChannels(m_channels);
    m_nDwell = group->GetPollingInterval();
  }
  {
    CAutoLock guard(&m_nameLock);
    m_strGroupName = groupName;
  }
  StartPolling();
  return 1;
}

int CPVPolling::StartPolling() {
  {
    CAutoLock guard(&m_nameLock);
    if (m_bPolling || m_strGroupName.IsEmpty()) return 0;
  }
  LogPolling(L"CPVPolling::StartPolling1");
  {
    CAutoLock guard(&m_nameLock);
    m_bPolling = 1;
  }
  {
    CAutoLock guard(&m_listLock);
    // Position, skip flag and run number are set before the thread starts, since the thread reads
    // them from its first pass.
    m_nNextPos = 0;
    m_bSkip = 0;
  }
  m_bTitleShown = 0;
  ++m_nRun;
  m_thread.StartThread(&CPVPolling::PollingProcess, this);
  LogPolling(L"CPVPolling::StartPolling2");
  return 1;
}

int CPVPolling::StopPolling() {
  if (!IsPolling()) return 0;
  LogPolling(L"CPVPolling::StopPolling1");
  m_thread.StopThread(INFINITE);
  LogPolling(L"CPVPolling::StopPolling2");
  // The thread does not close its last stream when it ends, so that is done here.
  StopRealView();
  LogPolling(L"CPVPolling::StopPolling3");
  // EndThread has emptied the group name by the time it signals, so StartPolling refuses to run
  // until a group is given again. The wait is limited to 10 seconds.
  WaitForSingleObject(m_hStopped, kStoppedWaitMs);
  return 1;
}

int CPVPolling::IsPolling() {
  CAutoLock guard(&m_nameLock);
  return m_bPolling;
}

CString CPVPolling::GetGroupName() {
  CAutoLock guard(&m_nameLock);
  return m_strGroupName;
}

bool CPVPolling::IsPollingGroup(const wchar_t* groupName) {
  CAutoLock guard(&m_nameLock);
  return groupName != nullptr && m_strGroupName == groupName;
}

bool CPVPolling::IsGroupGone() {
  ChannelGroup* group = CMgrChannelGroup::GetInstance()->FindGroup(GetGroupName());
  return group == nullptr || group->IsEmpty();
}

std::vector<DevChannel> CPVPolling::GetChannels() {
  CAutoLock guard(&m_listLock);
  return m_channels;
}

void CPVPolling::AddChannel(const DevChannel& channel, const wchar_t* groupName) {
  if (!IsPollingGroup(groupName)) return;
  CAutoLock guard(&m_listLock);
  // Appending leaves the positions of earlier entries, and so m_nNextPos, valid.
  m_channels.push_back(channel);
}

int CPVPolling::FindChannel(const DevChannel& channel) {
  CAutoLock guard(&m_listLock);
  for (size_t i = 0; i < m_channels.size(); ++i) {
    if (m_channels[i] == channel) return static_cast<int>(i);
  }
  return -1;
}

// The rotation goes on where it was: the entry on screen is skipped at once
// for the one that moves into its place.
void CPVPolling::RemoveChannelAt(int index, const wchar_t* groupName) {
  if (!IsPollingGroup(groupName)) return;
  CAutoLock guard(&m_listLock);
  if (index < 0 || index >= static_cast<int>(m_channels.size())) return;
  m_channels.erase(m_channels.begin() + index);
  // The entry on screen is at m_nNextPos - 1. With m_nNextPos 3, removing index 2 sets the skip
  // flag and makes the next position 2, where the following entry now stands. Removing index 0
  // only shifts the position to 2, and removing index 4 changes nothing.
  if (index == m_nNextPos - 1) {
    m_bSkip = 1;
    --m_nNextPos;
  } else if (index < m_nNextPos - 1) {
    --m_nNextPos;
  }
}

int CPVPolling::GetChannel(int* devId, int* channel) {
  // Gives the pair last taken by the polling thread, which may not have been opened yet.
  CAutoLock guard(&m_listLock);
  *devId = m_current.nDevId;
  *channel = m_current.nChannel;
  return 1;
}

int CPVPolling::CaptureBMP(const wchar_t* path) {
  CAutoLock guard(&m_decLock);
  return FRAMIX_CaptureBMP(m_hDecoder, CStringA(path)) == 0 ? 1 : 0;
}

void CPVPolling::AddMenuItems(CMenu* menu, int* position) {
  if (IsPolling()) {
    CMenuManager::InsertItem(menu, *position, kPollingCommand, LangText(16010));
    AddSoundMenuItem(menu, position);
    CMenuManager::GetInstance()->AddSeparator(menu, *position);
    CMenuManager::InsertItem(menu, *position, kSnapshotCommand, LangText(16013));
    CMenuManager::GetInstance()->AddSeparator(menu, *position);
  } else if (!GetGroupName().IsEmpty()) {
    CMenuManager::InsertItem(menu, *position, kPollingCommand, LangText(16009));
  }
}

// ---- The polling thread ----------------------------------------------------------------------

unsigned CPVPolling::PollingProcess(void* user) {
  static_cast<CPVPolling*>(user)->RunPasses();
  return 0;
}

bool CPVPolling::IsStopping(DWORD milliseconds) {
  // A wait of 0 merely tests for a stop; longer ones serve as sleeps that a stop cuts short.
  return WaitForSingleObject(m_thread.GetStopEvent(), milliseconds) == WAIT_OBJECT_0;
}

void CPVPolling::RunPasses() {
  while (!IsStopping(0)) {
    // The old stream must be closed before the next open, because OpenStep returns at once while a
    // decoder exists.
    StopRealView();
    DevChannel next;
    if (!TakeNextChannel(&next)) {
      // An empty list does not end polling: it is looked at again every 200 ms, so channels added
      // later are picked up.
      if (!IsStopping(kEmptyListWaitMs)) ShowGroupTitleOnce();
      continue;
    }
    PostOpen(next);
    UpdateTitle(next.nDevId, next.nChannel, GetGroupName());
    // Lets the group title appear again should the list become empty later.
    m_bTitleShown = 0;
    // The pause waits on the stop event, so that a stop does not wait it out.
    if (!WaitDwell() || IsStopping(kPauseMs)) break;
  }
  EndThread();
}

void CPVPolling::PostOpen(const DevChannel& channel) {
  {
    CAutoLock guard(&m_listLock);
    // The message carries no data and only announces the stored tasks. One message may collect
    // several tasks, and a later one then finds none.
    m_postedOpens.push_back(new OpenTask(this, m_alive, m_nRun.load(), channel));
  }
  PostMessageW(m_hNotify, WM_POLLING_OPEN, 0, 0);
}

bool CPVPolling::TakeNextChannel(DevChannel* next) {
  CAutoLock guard(&m_listLock);
  if (m_channels.empty()) return false;
  int position = m_nNextPos;
  // Wraps around: with three channels, position 3 becomes 0 and the next one is 1. This also
  // covers a list that has become shorter.
  if (position < 0 || position >= static_cast<int>(m_channels.size())) position = 0;
  // A skip applied to the channel just left; kept, it would end the new one's dwell at once.
  m_bSkip = 0;
  *next = m_channels[static_cast<size_t>(position)];
  m_nNextPos = position + 1;
  m_current = *next;
  return true;
}

void CPVPolling::ShowGroupTitleOnce() {
  if (m_bTitleShown || m_pCell == nullptr) return;
  CString title;
  title.Format(L" %s ", GetGroupName().GetString());
  m_pCell->SetTitleText(title);
  m_bTitleShown = 1;
}

// A list of exactly one pair is shown until it is skipped or polling stops.
bool CPVPolling::WaitDwell() {
  const DWORD start = GetTickCount();
  if (IsStopping(kDwellStepMs)) return false;
  for (;;) {
    {
      CAutoLock guard(&m_listLock);
      if (m_bSkip) return true;
      // A dwell of 10 means 10000 ms, counted from the start of the wait. If a second channel
      // joins after a single one has been shown for longer than that, the change comes at the next
      // check, within about 100 ms.
      if (m_channels.size() != 1 && IsTickElapsed(&start, static_cast<DWORD>(m_nDwell) * 1000)) return true;
    }
    if (IsStopping(kDwellStepMs)) return false;
  }
}

void CPVPolling::EndThread() {
  {
    CAutoLock guard(&m_nameLock);
    // Flag and name are cleared before the event is set, so whoever it wakes already sees polling
    // as ended.
    m_bPolling = 0;
    m_strGroupName.Empty();
  }
  SetEvent(m_hStopped);
}

// ---- Window thread ---------------------------------------------------------------------------

LRESULT CALLBACK CPVPolling::NotifyProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* player = reinterpret_cast<CPVPolling*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
  // Messages that arrive during window creation find no player yet and get the default handling.
  if (message != WM_POLLING_OPEN || player == nullptr) return DefWindowProcW(hWnd, message, wParam, lParam);
  player->QueuePostedOpens();
  return 0;
}

void CPVPolling::QueuePostedOpens() {
  std::vector<OpenTask*> opens;
  {
    CAutoLock guard(&m_listLock);
    // The swap empties the shared list under the lock, so the polling thread is not held up while
    // tasks are queued.
    opens.swap(m_postedOpens);
  }
  for (OpenTask* task : opens) {
    // A return of 0 means the queue did not take the task, so it is released here.
    if (JOBHIVE_AddMainThreadTask(task, kOpenTaskPriority) == 0) task->Release();
  }
}

void CPVPolling::OpenStep(int devId, int channel) {
  if (HasDecoder()) return;
  // StopRealView later uses these three values to stop the same stream.
  m_nDevId = devId;
  m_nChannel = channel;
  m_nStreamType = kSubStream;
  // Cleared before the text is set, so that the cell shows it until the new channel's first
  // picture.
  m_bDrawn = 0;
  SetStateText(LangText(16001));
  // The decoder is opened before the stream is requested, because FeedDecoder drops frames that
  // arrive without one.
  OpenPlayHandle(kSubStream, devId);
  CVideoDataRecv::GetInstance()->StartReal(devId, channel, kSubStream, this);
  CConfigSelvoINI* config = CConfigSelvoINI::GetInstance();
  SetStreamMode(config->GetViewMode() == 0 ? 2 : 3);
  // The settings are in seconds and the decoder takes milliseconds, so 2 becomes 2000.
  SetDelayTime(config->GetDelayMinSec() * 1000, config->GetDelayMaxSec() * 1000);
  CPVViewWnd* view = m_pCell != nullptr ? m_pCell->GetView() : nullptr;
  // Only the selected cell plays sound, and only with the global switch on; the other sounds are
  // closed before this one opens.
  if (view != nullptr && view->IsSelected() && CTrakonDlg::IsSoundOn()) {
    if (CDlgPanePreview* preview = CDlgPanePreview::GetInstance()) preview->CloseAllSound();
    OpenSound();
  }
}
