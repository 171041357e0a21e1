// CPicturePlay: a preview cell's player of the newest pictures of a
// vehicle's channels. It is made and deleted with the cell and stays idle:
// nothing starts it, so it shows, downloads and sets nothing.
#pragma once

#include <atlstr.h>

class CDownFile;
class CPVFrameWnd;

class CPicturePlay {
 public:
  CPicturePlay();
  virtual ~CPicturePlay();
  CPicturePlay(const CPicturePlay&) = delete;
  CPicturePlay& operator=(const CPicturePlay&) = delete;

  void SetOwner(CPVFrameWnd* owner) { m_pOwner = owner; }
  CPVFrameWnd* GetOwner() const { return m_pOwner; }
  // The cell asks before it passes a new picture on or offers to close one.
  int IsRunning() const { return m_bRunning; }
  const CString& GetDownFolder() const { return m_strDownFolder; }

 private:
  CPVFrameWnd* m_pOwner = nullptr;
  int m_bRunning = 0;
  CString m_strDownFolder;
  CDownFile* m_pDownFile;
};
