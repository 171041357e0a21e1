// The library's exports: the class factory of the web browser control and
// its registration.
#include <mutex>

#include "PageWorker.h"
#include "WebBrowserControl.h"
#include "WebPage.h"

namespace {

std::once_flag g_warmUpStarted;

}  // namespace

// The first request for the class object starts warming the engine on a
// spare page worker, which the first control takes, so a program that asks
// for it at start-up finds the engine ready at its first page.
STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  std::call_once(g_warmUpStarted, [] { qorviweb::PageWorker::StartSpare(qorviweb::WarmUpEngine); });
  return QwGetClassObject<qorviweb::WebBrowserControl>(clsid, qorviweb::CLSID_WebBrowser, riid, object);
}

STDAPI DllRegisterServer() {
  return QwRegisterServer(qorviweb::CLSID_WebBrowser, reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() { return QwUnregisterServer(qorviweb::CLSID_WebBrowser); }
