// CWaitCursor: shows the wait cursor while it lives, then the cursor before it.
#pragma once

#include <windows.h>

class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

  // Shows the wait cursor again, after something changed the cursor.
  void Restore();

 private:
  HCURSOR previous_;
};
