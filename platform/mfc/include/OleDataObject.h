// COleDataObject: the receiving side of a data transfer, over an IDataObject
// given by a drop or taken from the OLE clipboard.
#pragma once

#include <ole2.h>

class COleDataObject {
 public:
  COleDataObject() = default;
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // With `bAutoRelease` the object releases the interface when it lets go.
  void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
  LPDATAOBJECT Detach();
  void Release();
  // Attaches what the OLE clipboard holds; FALSE when it is empty.
  BOOL AttachClipboard();
  LPDATAOBJECT GetIDataObject(BOOL bAddRef);

  BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
  // The medium as the source gives it; the caller releases it (ReleaseStgMedium).
  BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
  // A global block the caller owns (GlobalFree); null when the format is missing.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

 private:
  LPDATAOBJECT m_lpDataObject = nullptr;
  BOOL m_bAutoRelease = TRUE;
};
