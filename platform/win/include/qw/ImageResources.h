// Where the pictures of a module come from when they are asked for by name or
// id rather than loaded from a file.
#pragma once

#include <functional>
#include <string>

#include "win/base.h"

namespace qw {

// `name` is an id made with MAKEINTRESOURCE or a text name; `imageType` is
// IMAGE_BITMAP, IMAGE_ICON or IMAGE_CURSOR. The answer is the path of the
// picture file, empty when the module has no such picture.
using ImageResourceResolver = std::function<std::wstring(HINSTANCE instance, LPCWSTR name, UINT imageType)>;

// Replaces the resolver; an empty one makes every such request fail.
void SetImageResourceResolver(ImageResourceResolver resolver);

}  // namespace qw
