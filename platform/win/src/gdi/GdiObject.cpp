/*
 * Registers, looks up and deletes GDI objects by handle; deleting a stock object reports success
 * but keeps it, and a selected object is refused.
 */
#include "GdiObject.h"

namespace qw::gdi {

HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object) { return RegisterHandle(std::move(object)); }

std::shared_ptr<GdiObject> LookupObject(HGDIOBJ handle) {
  return handle ? LookupHandleAs<GdiObject>(handle) : nullptr;
}

bool DeleteGdiObject(HGDIOBJ handle) {
  const auto object = LookupObject(handle);
  if (!object) return false;
  if (object->IsStock()) return true;
  if (object->IsSelected()) return false;
  return CloseHandleEntry(handle);
}

}  // namespace qw::gdi
