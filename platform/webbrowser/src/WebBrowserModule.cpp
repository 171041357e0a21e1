// The library's exports: the class factory of the web browser control and
// its registration.
#include "WebBrowserControl.h"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object) {
  return QwGetClassObject<qorviweb::WebBrowserControl>(clsid, qorviweb::CLSID_WebBrowser, riid, object);
}

STDAPI DllRegisterServer() {
  return QwRegisterServer(qorviweb::CLSID_WebBrowser, reinterpret_cast<const void*>(&DllRegisterServer));
}

STDAPI DllUnregisterServer() { return QwUnregisterServer(qorviweb::CLSID_WebBrowser); }
