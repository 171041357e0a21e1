/*
 * Sets up dialog controls that already exist in a window's template: text buttons, and date and
 * time pickers for a range. Each control object is first attached to its dialog item and only then
 * given its text or time, because those calls need the window handle. A separate helper keeps
 * Enter and Escape away from the dialog's own key handling.
 */
#include "FileTaskWindowHelpers.h"

#include "ATLComTime.h"
#include "CxLongTextButton.h"
#include "DateTimeCtrl.h"
#include "Language.h"

BOOL PassKeyPastDialog(MSG* msg) {
  // Dispatched here, the key reaches the focused control; through the dialog, Enter would press
  // the default button and Escape would cancel. TRUE means the message is already dispatched and
  // must not be dispatched again.
  if (msg->message != WM_KEYDOWN || (msg->wParam != VK_RETURN && msg->wParam != VK_ESCAPE)) return FALSE;
  ::TranslateMessage(msg);
  ::DispatchMessage(msg);
  return TRUE;
}

void AddLangTextButtons(CWnd* window, std::initializer_list<LangTextButton> table,
                        std::vector<std::unique_ptr<CCxTextButton>>& buttons) {
  for (const LangTextButton& button : table) {
    std::unique_ptr<CCxTextButton> control;
    if (button.longText) control = std::make_unique<CCxLongTextButton>();
    else control = std::make_unique<CCxTextButton>();
    control->SubclassDlgItem(button.id, window);
    control->SetWindowText(LangText(button.text));
    control->SetImages();
    // The window stays tied to the control object's address. The heap object keeps that address
    // when the vector grows, and the caller must keep the vector while the window lives.
    buttons.push_back(std::move(control));
  }
}

void BindDateRange(CWnd* window, CDateTimeCtrl& begin, int beginId, CDateTimeCtrl& end, int endId,
                   const COleDateTime& from, const COleDateTime& to) {
  begin.SubclassDlgItem(beginId, window);
  end.SubclassDlgItem(endId, window);
  begin.SetTime(from);
  end.SetTime(to);
}

void BindTodayRange(CWnd* window, CDateTimeCtrl& beginDate, int beginDateId, CDateTimeCtrl& beginTime, int beginTimeId,
                    CDateTimeCtrl& endDate, int endDateId, CDateTimeCtrl& endTime, int endTimeId) {
  // The clock is read once, so all four pickers show the same day even when midnight passes during
  // the call. The times span 00:00:00 to 23:59:59.
  const COleDateTime now = COleDateTime::GetCurrentTime();
  BindDateRange(window, beginDate, beginDateId, endDate, endDateId, now, now);
  BindDateRange(window, beginTime, beginTimeId, endTime, endTimeId,
                COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 0, 0, 0),
                COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), 23, 59, 59));
}
