#include "qw/ImageResources.h"

#include <mutex>

#include "ImageResourceLookup.h"

namespace qw {
namespace {

std::mutex resolverLock;
ImageResourceResolver& Resolver() {
  static ImageResourceResolver resolver;
  return resolver;
}

}  // namespace

void SetImageResourceResolver(ImageResourceResolver resolver) {
  std::lock_guard lock(resolverLock);
  Resolver() = std::move(resolver);
}

std::wstring ResolveImageResource(HINSTANCE instance, LPCWSTR name, UINT imageType) {
  ImageResourceResolver resolver;
  {
    std::lock_guard lock(resolverLock);
    resolver = Resolver();
  }
  return resolver ? resolver(instance, name, imageType) : std::wstring();
}

}  // namespace qw
