// The library's exports: the class factory of the web browser control and
// its registration.
#include <mutex>
#include <thread>

#include "WebBrowserControl.h"
#include "WebPage.h"

namespace {

// The engine warmed on a thread of its own, joined when the library goes.
class EngineWarmUp {
 public:
  void Start() {
    std::call_once(m_started, [this] { m_thread = std::thread(qorviweb::WarmUpEngine); });
  }
  ~EngineWarmUp() {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::once_flag m_started;
  std::thread m_thread;
};

EngineWarmUp g_warmUp;

}  // namespace

// The first request for the class object starts warming the engine, so a
// program that asks for it at start-up finds the engine ready at its first page.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  g_warmUp.Start();
  return QwGetClassObject<qorviweb::WebBrowserControl>(clsid, qorviweb::CLSID_WebBrowser, riid, object);
}

STDAPI DllRegisterServer() {
  return QwRegisterServer(qorviweb::CLSID_WebBrowser, reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() { return QwUnregisterServer(qorviweb::CLSID_WebBrowser); }
