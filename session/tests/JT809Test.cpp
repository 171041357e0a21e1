/*
 * Runs CJT809Request and the reply event texts against the hooked wirox library. After a send, a
 * request test takes the newest open handle from the hook, pushes a reply into it, pumps the Qt
 * loop and reads the posted WM_JT809_REPLY from a recorder window. Handles and reply messages are
 * owned separately, so both are counted and compared with a count taken earlier in the same test.
 * The text test edits one alarm record step by step and reads back the row that each event adds to
 * the pane.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "DlgPaneEvent.h"
#include "GpsRecords.h"
#include "JT809Request.h"
#include "LoadThread.h"
#include "SessionTestSupport.h"
#include "VMgrVehicle.h"
#include "qt/MessageRecorder.h"
#include "qt/Pump.h"
#include "wirox.h"
#include "wirox_testhook.h"

namespace {

// Gives the text expected for a language id, so 33200 becomes "T33200". It matches the pane's
// texts only under the test language chosen in SetUp.
CString T(int id) {
  CString text;
  text.Format(L"T%d", id);
  return text;
}

class JT809Test : public ::testing::Test {
 protected:
  void SetUp() override {
    sessiontest::UseTestFolders();
    sessiontest::UseTestLanguage();
    wiroxhook::ClearCalls();
  }

  // The pane is not passed to AddJT809ReplyEvent, yet the new event must show up in it as row 0.
  // Later calls in one test read row 0 again, so the newest event has to come first.
  CString EventText(int subType, const _GPSVehicleAlarm& alarm, int* flag = nullptr) {
    AddJT809ReplyEvent(subType, &alarm);
    _tagEventInfo row = pane.GetRow(0);
    if (flag != nullptr) *flag = row.nAlarm;
    return row.strText;
  }

  CDlgPaneEvent pane;
};

TEST_F(JT809Test, RequestRecordCarriesKindIdnoAndPeriod) {
  CJT809Request request;
  // SYSTEMTIME puts the day of the week before the day: this is weekday 3, day 6, with 99
  // milliseconds. Both odd values are non-zero so that their clearing in the record can be seen.
  SYSTEMTIME start = {2024, 5, 3, 6, 0, 0, 0, 99};
  SYSTEMTIME end = {2024, 5, 3, 6, 23, 0, 0, 0};
  bool cancel = false;
  // The lambda captures by reference, so setting cancel later changes the answer of the prompt
  // already installed.
  request.SetPeriodPrompt([&](SYSTEMTIME* s, SYSTEMTIME* e) {
    *s = start;
    *e = end;
    return !cancel;
  });
  // Forty characters meet a 32-byte field. The copy stops at 32 and leaves no room for a zero,
  // hence the comparison below with an explicit length.
  request.Send(CJT809Request::KIND_RESEND_POSITION, std::string(40, 'L').c_str());
  EXPECT_EQ(1, request.GetRecord().nKind);
  EXPECT_EQ(std::string(32, 'L'), std::string(request.GetRecord().szDevIDNO, 32));
  EXPECT_EQ(0, request.GetRecord().Start.wDayOfWeek);
  EXPECT_EQ(0, request.GetRecord().Start.wMilliseconds);
  EXPECT_EQ(23, request.GetRecord().End.wHour);

  // The record is built anew for each send: the short IDNO ends properly after the 32 L's, and
  // this kind carries no period, so the year is back to 0.
  request.Send(CJT809Request::KIND_CANCEL_EXCHANGE, "S1");
  EXPECT_EQ(3, request.GetRecord().nKind);
  EXPECT_STREQ("S1", request.GetRecord().szDevIDNO);
  EXPECT_EQ(0, request.GetRecord().Start.wYear);

  wiroxhook::ClearCalls();
  // The prompt still fills in both times; its false return alone must keep the request from the
  // library.
  cancel = true;
  request.Send(CJT809Request::KIND_APPLY_EXCHANGE, "S2");
  EXPECT_TRUE(wiroxhook::Calls().empty()) << "a cancelled period sends nothing";
  request.ReleaseHandle();
}

TEST_F(JT809Test, RepliesArePostedAndEachHandleIsReleasedOnce) {
  const int liveBefore = wiroxhook::LiveMCMessages();
  {
    // Declared before the request, so the window is destroyed after it and outlives the object
    // that posts to it.
    qt::MessageRecorder owner;
    CJT809Request request;
    request.SetNotify(owner.hwnd());
    request.SendKind(CJT809Request::KIND_LINK_STATE);
    const size_t openBefore = wiroxhook::OpenHandles("MCRequest").size();
    // The newest handle is last in the hook's list, so it has to be picked up before another send.
    void* pending = wiroxhook::OpenHandles("MCRequest").back();
    wiroxhook::MCMessage message;
    message.type = WIROX_MC_REPLY_FAILED;
    message.result = 5;
    ASSERT_TRUE(wiroxhook::PushMCReply(pending, wiroxhook::MakeMCMessage(message)));
    qt::PumpUntilIdle();
    const auto replies = owner.MessagesOf(WM_JT809_REPLY);
    ASSERT_EQ(1u, replies.size());
    // TakeReply returns the result and frees the message behind lParam, which brings the live
    // count back. It may be called once for each posted reply.
    EXPECT_EQ(5, CJT809Request::TakeReply(replies[0].lParam));
    EXPECT_EQ(liveBefore, wiroxhook::LiveMCMessages());
    request.ReleaseHandle();
    // A second release must do nothing: openBefore already includes this handle, so the count
    // falls by exactly one.
    request.ReleaseHandle();
    EXPECT_EQ(openBefore - 1, wiroxhook::OpenHandles("MCRequest").size());

    request.SendKind(CJT809Request::KIND_LOGIN);
    pending = wiroxhook::OpenHandles("MCRequest").back();
    // The window goes away between the send and the reply. No one is left to call TakeReply, so
    // the message has to be freed during the push, before any pumping.
    request.SetNotify(nullptr);
    ASSERT_TRUE(wiroxhook::PushMCReply(pending, wiroxhook::MakeMCMessage(message)));
    EXPECT_EQ(liveBefore, wiroxhook::LiveMCMessages()) << "a reply that cannot be posted is released at once";
    request.ReleaseHandle();
  }
  EXPECT_EQ(-1, CJT809Request::TakeReply(0));
}

// A second request leaves the first one's reply on its way; the owner's end
// releases both handles.
TEST_F(JT809Test, AnEarlierRequestsReplyStillArrivesAfterANewRequest) {
  const int liveBefore = wiroxhook::LiveMCMessages();
  const size_t openBefore = wiroxhook::OpenHandles("MCRequest").size();
  qt::MessageRecorder owner;
  CJT809Request request;
  request.SetNotify(owner.hwnd());
  request.SendKind(CJT809Request::KIND_LOGIN);
  // Noted before the second send, after which back() would return the newer handle.
  void* first = wiroxhook::OpenHandles("MCRequest").back();
  request.SendKind(CJT809Request::KIND_LINK_STATE);
  EXPECT_EQ(openBefore + 2, wiroxhook::OpenHandles("MCRequest").size());
  wiroxhook::MCMessage message;
  message.type = WIROX_MC_REPLY_SUCCESS;
  ASSERT_TRUE(wiroxhook::PushMCReply(first, wiroxhook::MakeMCMessage(message)));
  qt::PumpUntilIdle();
  const auto replies = owner.MessagesOf(WM_JT809_REPLY);
  ASSERT_EQ(1u, replies.size());
  EXPECT_EQ(0, CJT809Request::TakeReply(replies[0].lParam));
  // One call closes both handles, the answered one and the one still waiting.
  request.ReleaseHandle();
  EXPECT_EQ(openBefore, wiroxhook::OpenHandles("MCRequest").size());
  EXPECT_EQ(liveBefore, wiroxhook::LiveMCMessages());
}

// A session of requests holds no library handle past each one's reply, be it
// a success, a refusal or the end of the session.
TEST_F(JT809Test, EachRequestsHandleIsReleasedWhenItsReplyIsTaken) {
  const int liveBefore = wiroxhook::LiveMCMessages();
  const size_t openBefore = wiroxhook::OpenHandles("MCRequest").size();
  qt::MessageRecorder owner;
  CJT809Request request;
  request.SetNotify(owner.hwnd());
  const int results[] = {0, 5, WIROX_ERR_NOT_LOGGED};
  std::vector<void*> handles;
  for (size_t i = 0; i < std::size(results); ++i) {
    request.SendKind(CJT809Request::KIND_LINK_STATE);
    handles.push_back(wiroxhook::OpenHandles("MCRequest").back());
  }
  EXPECT_EQ(std::size(results), request.GetPendingCount());
  // The index runs 2, 1, 0, so replies come in the reverse order of the sends and a request cannot
  // be matched by its turn.
  for (size_t i = std::size(results); i-- > 0;) {
    wiroxhook::MCMessage message;
    message.type = results[i] == 0 ? WIROX_MC_REPLY_SUCCESS : WIROX_MC_REPLY_FAILED;
    message.result = results[i];
    ASSERT_TRUE(wiroxhook::PushMCReply(handles[i], wiroxhook::MakeMCMessage(message)));
  }
  qt::PumpUntilIdle();
  const auto replies = owner.MessagesOf(WM_JT809_REPLY);
  ASSERT_EQ(std::size(results), replies.size());
  for (const auto& reply : replies) {
    CJT809Request::TakeReply(reply.lParam);
    // The wParam names the request that was answered. TakeReply frees the message and EndRequest
    // the handle, so both are needed.
    request.EndRequest(reply.wParam);
  }
  // Zero names no request and must leave the counts alone.
  request.EndRequest(0);
  EXPECT_EQ(0u, request.GetPendingCount());
  EXPECT_EQ(openBefore, wiroxhook::OpenHandles("MCRequest").size());
  EXPECT_EQ(liveBefore, wiroxhook::LiveMCMessages());
}

TEST_F(JT809Test, EventTextsFollowTheirLayouts) {
  const std::string idno = sessiontest::UniqueIdno("JT");
  _GPSVehicleInfo vehicle = sessiontest::VehicleRecord(idno, sessiontest::UniqueId());
  CLoadThread::AddVehicleRecord(&vehicle);
  _GPSVehicleAlarm alarm = {};
  memcpy(alarm.szDevIDNO, idno.c_str(), idno.size());

  int32_t kind = 3, state = 7;
  // The values go in by byte offset, so a changed layout of _GPSVehicleAlarm would put them into
  // other fields without a compile error.
  memcpy(reinterpret_cast<uint8_t*>(&alarm) + 148, &kind, 4);
  memcpy(reinterpret_cast<uint8_t*>(&alarm) + 156, &state, 4);
  int flag = -1;
  EXPECT_EQ(T(33200) + L": " + T(1001) + L"=" + CString(idno.c_str()) + L", " + T(33225) + L"=" + T(84266) + L", " +
                T(33207) + L": " + T(33211),
            EventText(22, alarm, &flag));
  EXPECT_EQ(0, flag);

  // The text is split at the first two semicolons only: the third part keeps the rest, "c;d".
  strcpy(alarm.szDesc, "a;b;c;d");
  const CString text29 = EventText(29, alarm, &flag);
  EXPECT_EQ(1, flag);
  EXPECT_NE(-1, text29.Find(T(33236) + L"=a, " + T(33237) + L"=b, " + T(33238) + L"=c;d"));
  EXPECT_NE(-1, text29.Find(T(31083) + L"=0-00-00 00:00:00"));

  // The 17 characters are the equals sign and the 16 of the zero time.
  EXPECT_EQ(CString(L"=0-00-00 00:00:00"), EventText(30, alarm).Right(17)) << "without a text the line ends with the time";
  strcpy(alarm.szImgFile, "note");
  // Two characters for " ,", five for "=note" and the label's own length make up the tail.
  EXPECT_EQ(L" ," + T(33239) + L"=note", EventText(30, alarm).Right(T(33239).GetLength() + 7));

  // No zero remains in the field, so reading must stop at its size.
  memset(alarm.szImgFile, 'w', sizeof(alarm.szImgFile));
  EXPECT_EQ(256, EventText(32, alarm).GetLength()) << "the field ends the text";
  EXPECT_EQ(CString(), EventText(40, alarm)) << "no earlier text is left behind";

  // With an IDNO that no vehicle has, the name after the equals sign stays empty but the layout is
  // kept.
  memset(alarm.szDevIDNO, 0, sizeof(alarm.szDevIDNO));
  strcpy(alarm.szDevIDNO, "nobody");
  EXPECT_EQ(0, EventText(25, alarm).Find(T(33203) + L": " + T(1001) + L"=, "));
}

}  // namespace
