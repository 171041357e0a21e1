// Looks up the addresses that the rows of an export lack before the file is
// written: each position once, a few at a time, each given a while to answer.
// The geocoder answers on its own thread; the export steps the look-up on the
// user interface thread and reads the addresses found when it has ended.
#pragma once

#include <afx.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "GPSAddreeParseManager.h"

class CExportAddressLookup {
 public:
  // Starts one question to a geocoder; its answer goes to `callback` with
  // `user` and `context`, on any thread. False when it could not start.
  using AskFn = std::function<bool(int longitude, int latitude, GPSAddressResultCB callback, void* user,
                                   void* context)>;

  static constexpr int kInFlight = 16;
  static constexpr ULONGLONG kAnswerMs = 15000;

  // The geocoder of SetGeocoder unless another is given.
  explicit CExportAddressLookup(AskFn ask = AskFn());
  ~CExportAddressLookup();
  CExportAddressLookup(const CExportAddressLookup&) = delete;
  CExportAddressLookup& operator=(const CExportAddressLookup&) = delete;

  // Where the look-ups that are given no geocoder of their own ask; empty
  // for the process's geocoder (tests give a fake one).
  static void SetGeocoder(AskFn ask);

  // A position (micro-degrees) to look up; a position added twice is asked once.
  void Add(int longitude, int latitude);
  // Takes the answers that came, gives up on questions unanswered for too
  // long and asks the next ones; false once every position has its outcome.
  bool Step();
  // Waits at most `ms` for an answer to come.
  void WaitForAnswer(DWORD ms) const;
  // No more questions; the positions not answered yet stay without an address.
  void Cancel();

  int GetTotal() const { return static_cast<int>(m_outcomes.size()); }
  int GetDone() const { return m_nDone; }
  // The address found for a position; false when none was.
  bool Find(int longitude, int latitude, CString* address) const;

 private:
  struct Outcome {
    bool done = false;
    CString address;
  };
  struct Question {
    uint64_t key;
    ULONGLONG asked;
  };
  void TakeAnswers();
  void GiveUpLateQuestions();
  void AskNext();
  void Finish(uint64_t key, const CString& address);

  AskFn m_ask;
  std::map<uint64_t, Outcome> m_outcomes;
  std::deque<uint64_t> m_waiting;
  std::map<uintptr_t, Question> m_asked;  // by question id
  int m_nDone = 0;
};
