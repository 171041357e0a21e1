/*
 * Finds the addresses of many points through a geocoder that answers by callback, with at most
 * kInFlight questions open at once. A point goes from m_waiting to m_asked and ends as a finished
 * entry in m_outcomes. Callers Add their points, call Step until it returns false, then read
 * results with Find. Answers can come on another thread, so they pass through the locked
 * AnswerBox, and the look-up's own members are changed only by its caller's calls.
 */
#include "ExportAddressLookup.h"

#include <set>

#include "AutoLock.h"
#include "MutexLock.h"

namespace {

// The casts to unsigned keep a negative latitude from spilling into the longitude half: longitude
// 1 and latitude -1 give 0x00000001FFFFFFFF, which the two functions below turn back into 1 and
// -1.
uint64_t PointKey(int longitude, int latitude) {
  return static_cast<uint64_t>(static_cast<uint32_t>(longitude)) << 32 | static_cast<uint32_t>(latitude);
}

int KeyLongitude(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key >> 32)); }
int KeyLatitude(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key)); }

// The answers of every look-up by question id. A question is forgotten once
// its look-up has done with it, so an answer that comes later finds no one
// and is dropped. Never destroyed: a geocoder's thread may still answer
// while the process ends.
class AnswerBox {
 public:
  static AnswerBox& Instance() {
    static AnswerBox* box = new AnswerBox();
    return *box;
  }

  uintptr_t Open() {
    CAutoLock guard(&m_lock);
    // Ids count up from 1 and are not handed out again, so a late answer cannot be taken for that
    // of a newer question.
    const uintptr_t id = ++m_nNext;
    m_open.insert(id);
    return id;
  }
  void Close(uintptr_t id) {
    CAutoLock guard(&m_lock);
    m_open.erase(id);
    m_answers.erase(id);
  }
  // True once the question was answered; the address is empty when none was found.
  bool Take(uintptr_t id, CString* address) {
    CAutoLock guard(&m_lock);
    const auto answer = m_answers.find(id);
    if (answer == m_answers.end()) return false;
    *address = answer->second;
    m_answers.erase(answer);
    m_open.erase(id);
    return true;
  }
  void Wait(DWORD ms) const { ::WaitForSingleObject(m_hArrived, ms); }

  // The question id travels as the user pointer. A failed look-up is stored as an empty text,
  // which still counts as an answer and ends the question.
  static void OnAnswer(int found, const wchar_t* address, int, void* user, void*) {
    Instance().Put(reinterpret_cast<uintptr_t>(user), found != 0 && address != nullptr ? address : L"");
  }

 private:
  // The event resets itself after one wait. Several answers may cause a single wake-up, which is
  // why TakeAnswers checks every open question.
  AnswerBox() : m_hArrived(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  void Put(uintptr_t id, const wchar_t* address) {
    {
      CAutoLock guard(&m_lock);
      if (m_open.count(id) == 0) return;
      // The text is copied into a CString, so the geocoder's buffer need not outlive the callback.
      m_answers[id] = address;
    }
    ::SetEvent(m_hArrived);
  }

  CMutexLock m_lock;
  uintptr_t m_nNext = 0;
  std::set<uintptr_t> m_open;
  std::map<uintptr_t, CString> m_answers;
  HANDLE m_hArrived;
};

bool AskProcessGeocoder(int longitude, int latitude, GPSAddressResultCB callback, void* user, void* context) {
  return CGPSAddreeParseManager::GetInstance()->ParseAddress(callback, context, user, longitude, latitude) != 0;
}

CExportAddressLookup::AskFn& ChosenGeocoder() {
  static CExportAddressLookup::AskFn chosen;
  return chosen;
}

}  // namespace

void CExportAddressLookup::SetGeocoder(AskFn ask) { ChosenGeocoder() = std::move(ask); }

// A geocoder passed in goes first, then the one set by SetGeocoder, then that of the process.
CExportAddressLookup::CExportAddressLookup(AskFn ask)
    : m_ask(ask ? std::move(ask) : ChosenGeocoder() ? ChosenGeocoder() : AskFn(&AskProcessGeocoder)) {}

CExportAddressLookup::~CExportAddressLookup() { Cancel(); }

void CExportAddressLookup::Add(int longitude, int latitude) {
  const uint64_t key = PointKey(longitude, latitude);
  // A point that was added before is not queued again, so rows at the same place share one
  // question.
  if (!m_outcomes.emplace(key, Outcome()).second) return;
  m_waiting.push_back(key);
}

bool CExportAddressLookup::Step() {
  TakeAnswers();
  GiveUpLateQuestions();
  AskNext();
  return m_nDone < GetTotal();
}

void CExportAddressLookup::WaitForAnswer(DWORD ms) const {
  // With no question open nothing is due to arrive, so there is no wait.
  if (!m_asked.empty()) AnswerBox::Instance().Wait(ms);
}

// Closing the questions first makes the box drop their late answers; open and waiting points then
// finish without an address.
void CExportAddressLookup::Cancel() {
  for (const auto& question : m_asked) {
    AnswerBox::Instance().Close(question.first);
    Finish(question.second.key, CString());
  }
  m_asked.clear();
  for (const uint64_t key : m_waiting) Finish(key, CString());
  m_waiting.clear();
}

bool CExportAddressLookup::Find(int longitude, int latitude, CString* address) const {
  const auto outcome = m_outcomes.find(PointKey(longitude, latitude));
  // Unknown, unfinished, cancelled and unanswered points all give false and leave the caller's
  // text as it was.
  if (outcome == m_outcomes.end() || outcome->second.address.IsEmpty()) return false;
  *address = outcome->second.address;
  return true;
}

void CExportAddressLookup::TakeAnswers() {
  for (auto question = m_asked.begin(); question != m_asked.end();) {
    CString address;
    if (!AnswerBox::Instance().Take(question->first, &address)) {
      ++question;
      continue;
    }
    Finish(question->second.key, address);
    question = m_asked.erase(question);
  }
}

// A geocoder that never answers must not hold the export up for ever.
void CExportAddressLookup::GiveUpLateQuestions() {
  const ULONGLONG now = ::GetTickCount64();
  for (auto question = m_asked.begin(); question != m_asked.end();) {
    if (now - question->second.asked < kAnswerMs) {
      ++question;
      continue;
    }
    AnswerBox::Instance().Close(question->first);
    Finish(question->second.key, CString());
    question = m_asked.erase(question);
  }
}

void CExportAddressLookup::AskNext() {
  while (static_cast<int>(m_asked.size()) < kInFlight && !m_waiting.empty()) {
    const uint64_t key = m_waiting.front();
    m_waiting.pop_front();
    const uintptr_t id = AnswerBox::Instance().Open();
    // Recorded before asking, since the answer may come while m_ask is still running; it stays in
    // the box until the next TakeAnswers.
    m_asked[id] = {key, ::GetTickCount64()};
    // A refused question finishes at once without an address and frees its place, so the loop goes
    // on to the next point.
    if (!m_ask(KeyLongitude(key), KeyLatitude(key), &AnswerBox::OnAnswer, reinterpret_cast<void*>(id), nullptr)) {
      AnswerBox::Instance().Close(id);
      m_asked.erase(id);
      Finish(key, CString());
    }
  }
}

void CExportAddressLookup::Finish(uint64_t key, const CString& address) {
  Outcome& outcome = m_outcomes[key];
  // Keeps each point from being counted twice in m_nDone, and the first outcome stands.
  if (outcome.done) return;
  outcome.done = true;
  outcome.address = address;
  ++m_nDone;
}
