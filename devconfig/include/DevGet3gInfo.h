// One traffic read of one device for the statistics list; its reply is
// posted to the list with the object as lParam.
#pragma once

class CDevBase;
class CWnd;

class CDevGet3gInfo {
 public:
  enum { WM_READ_REPLY = 9473 };
  CDevGet3gInfo() = default;
  virtual ~CDevGet3gInfo();
  CDevGet3gInfo(const CDevGet3gInfo&) = delete;
  CDevGet3gInfo& operator=(const CDevGet3gInfo&) = delete;

  void Start(CDevBase* device, CWnd* notify);
  void Release();
  CDevBase* GetDevice() const { return m_pDevice; }

 private:
  static void OnReplyCB(void* message, void* user);

  void* m_hRequest = nullptr;
  CDevBase* m_pDevice = nullptr;
  CWnd* m_pNotify = nullptr;
  void* m_hNotify = nullptr;
};
