/*
 * Routes window messages to the handlers of the two fixture classes.
 */
#include "DialogFixture.h"

BEGIN_MESSAGE_MAP(KeyRecorder, CWnd)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(DataDialog, CDialog)
ON_WM_CREATE()
ON_MESSAGE(DataDialog::kStart, OnStart)
ON_MESSAGE(DataDialog::kLater, OnLater)
END_MESSAGE_MAP()
