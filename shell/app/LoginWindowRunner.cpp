#include "LoginWindowRunner.h"

#include "DlgLogin.h"
#include "LoginThread.h"

void RunLoginDialog(CDlgLogin& dialog) {
  dialog.SetStartEvent(CLoginThread::GetReadyEvent());
  dialog.DoModal();
}

void RunLoginWindow() {
  CDlgLogin dialog;
  RunLoginDialog(dialog);
}
