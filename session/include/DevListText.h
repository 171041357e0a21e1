// The text of a device list that arrives in pieces. It is kept whole in one
// reserved range that never moves, so that what was read of it stays where
// it was while more is added; a reader on another thread waits for what has
// not arrived yet.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

class CDevListText {
 public:
  // Reads the text as a rapidjson input stream; at the end of a whole text,
  // and once the text is abandoned, it reads zeros.
  class Reader {
   public:
    using Ch = char;

    Reader(CDevListText& text, size_t offset);
    Ch Peek() { return m_pNext != m_pEnd || Refill() ? *m_pNext : '\0'; }
    Ch Take() { return m_pNext != m_pEnd || Refill() ? *m_pNext++ : '\0'; }
    // From the start of the text.
    size_t Tell() const { return static_cast<size_t>(m_pNext - m_Text.m_pBase); }

    // Waits for more; false at the text's end.
    bool Refill();

    // Unused by a reader that does not parse in place.
    Ch* PutBegin() { return nullptr; }
    void Put(Ch) {}
    void Flush() {}
    size_t PutEnd(Ch*) { return 0; }

   private:
    CDevListText& m_Text;
    const char* m_pNext;
    const char* m_pEnd;
  };

  CDevListText();
  ~CDevListText();
  CDevListText(const CDevListText&) = delete;
  CDevListText& operator=(const CDevListText&) = delete;

  // False when the piece does not fit (or no range could be reserved): the
  // text is then abandoned.
  bool Append(const char* piece, size_t length);
  // The whole text has arrived.
  void End();
  // Readers stop waiting and read the end; the text is not to be used.
  void Abandon();
  bool Abandoned();

  // Waits until the text holds `length` bytes or will grow no more, and
  // returns how many it holds. One reader at a time.
  size_t WaitFor(size_t length);
  // Once the text has ended: all of it. Spans of a reader's Tell point here.
  const char* Data() const { return m_pBase; }
  size_t Length();

 private:
  bool Commit(size_t length);

  char* m_pBase = nullptr;
  size_t m_nCommitted = 0;
  size_t m_nWritten = 0;  // the appender's own count; readers see m_nLength
  std::mutex m_Mutex;
  std::condition_variable m_Grown;
  size_t m_nLength = 0;
  size_t m_nWanted = 0;  // what the reader waits for
  bool m_bEnded = false;
  bool m_bAbandoned = false;
};
