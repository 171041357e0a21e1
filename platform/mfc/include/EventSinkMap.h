// Event sink maps: the handlers a control's host declares for the events its
// controls fire, by control id and dispatch id. A handler's parameters are
// taken from the event's arguments in their order, each converted to the
// handler's parameter type (short, long or int, BOOL, double, LPCTSTR, BSTR,
// VARIANT*, VARIANT_BOOL*, IDispatch*).
#pragma once

#include <oleauto.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

class CCmdTarget;

// Calls the handler with the event's arguments; false when they do not fit it.
typedef bool (*AFX_EVENT_HANDLER)(CCmdTarget* target, DISPPARAMS* params);

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtrlID;
  DISPID dispid;
  const BYTE* pbParams;  // the VTS_ list the entry was declared with
  AFX_EVENT_HANDLER handler;
};

struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

// Parameter lists of InvokeHelper and ON_EVENT: one VT_ kind a byte; 0x40
// marks a pointer the callee writes through.
#define VT_MFCBYREF 0x40
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

namespace afx_event {

template <typename T>
struct Kind;
template <> struct Kind<short> { static constexpr VARTYPE vt = VT_I2; };
template <> struct Kind<int> { static constexpr VARTYPE vt = VT_I4; };
template <> struct Kind<long> { static constexpr VARTYPE vt = VT_I4; };
template <> struct Kind<double> { static constexpr VARTYPE vt = VT_R8; };
template <> struct Kind<const wchar_t*> { static constexpr VARTYPE vt = VT_BSTR; };
template <> struct Kind<wchar_t*> { static constexpr VARTYPE vt = VT_BSTR; };
template <> struct Kind<IDispatch*> { static constexpr VARTYPE vt = VT_DISPATCH; };

template <typename T>
T Value(VARIANT& v) {
  if constexpr (std::is_same_v<T, short>) return v.iVal;
  else if constexpr (std::is_same_v<T, double>) return v.dblVal;
  else if constexpr (std::is_pointer_v<T> && !std::is_same_v<T, IDispatch*>) return v.bstrVal ? v.bstrVal : const_cast<wchar_t*>(L"");
  else if constexpr (std::is_same_v<T, IDispatch*>) return v.pdispVal;
  else return static_cast<T>(v.lVal);
}

// The event's argument `index` (in declaration order) converted for parameter type T.
template <typename T>
bool Convert(DISPPARAMS* params, UINT index, VARIANT* slot) {
  VARIANTARG& arg = params->rgvarg[params->cArgs - 1 - index];
  if constexpr (std::is_same_v<T, VARIANT*>) {
    // A VARIANT passed by reference is handed on as it is; any other argument is the VARIANT.
    slot->vt = VT_EMPTY;
    slot->pvarVal = arg.vt == (VT_VARIANT | VT_BYREF) ? arg.pvarVal : &arg;
    return true;
  } else if constexpr (std::is_same_v<T, VARIANT_BOOL*>) {
    if (arg.vt != (VT_BOOL | VT_BYREF)) return false;
    slot->vt = VT_EMPTY;
    slot->pboolVal = arg.pboolVal;
    return true;
  } else if constexpr (std::is_same_v<T, IDispatch*>) {
    if (arg.vt != VT_DISPATCH) return false;
    *slot = arg;  // borrowed: the caller keeps the reference
    slot->vt = VT_EMPTY;
    slot->pdispVal = arg.pdispVal;
    return true;
  } else {
    return SUCCEEDED(VariantChangeType(slot, &arg, 0, Kind<std::remove_cv_t<T>>::vt));
  }
}

template <typename T>
T Pass(VARIANT& slot) {
  if constexpr (std::is_same_v<T, VARIANT*>) return slot.pvarVal;
  else if constexpr (std::is_same_v<T, VARIANT_BOOL*>) return slot.pboolVal;
  else return Value<std::remove_cv_t<T>>(slot);
}

template <typename Class, typename Result, typename... Args, std::size_t... I>
bool CallWith(Class* self, Result (Class::*handler)(Args...), DISPPARAMS* params, std::index_sequence<I...>) {
  if (params == nullptr || params->cArgs != sizeof...(Args)) return false;
  VARIANT slots[sizeof...(Args) + 1];
  for (VARIANT& slot : slots) VariantInit(&slot);
  const bool converted = (Convert<Args>(params, static_cast<UINT>(I), &slots[I]) && ...);
  if (converted) (self->*handler)(Pass<Args>(slots[I])...);
  for (std::size_t i = 0; i < sizeof...(Args); ++i) {
    if (slots[i].vt == VT_BSTR) VariantClear(&slots[i]);
  }
  return converted;
}

template <typename Class, typename Result, typename... Args>
bool Call(CCmdTarget* target, Result (Class::*handler)(Args...), DISPPARAMS* params) {
  return CallWith(static_cast<Class*>(target), handler, params, std::index_sequence_for<Args...>{});
}

}  // namespace afx_event

#define DECLARE_EVENTSINK_MAP()                          \
 protected:                                              \
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();  \
  const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                  \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }   \
  const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap() {                                     \
    typedef baseClass TheBaseClass;                                                             \
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                        \
  {(UINT)(id), (DISPID)(dispid), reinterpret_cast<const BYTE*>(vtsParams),                          \
   [](CCmdTarget* target, DISPPARAMS* params) -> bool { return afx_event::Call<theClass>(target, &pfnHandler, params); }},
#define END_EVENTSINK_MAP()                                                      \
  { 0, 0, nullptr, nullptr }                                                     \
  };                                                                             \
  static const AFX_EVENTSINKMAP sinkMap = {&TheBaseClass::GetThisEventSinkMap, entries}; \
  return &sinkMap;                                                               \
  }
