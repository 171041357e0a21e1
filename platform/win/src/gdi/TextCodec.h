// UTF-8 for Pango from the wide strings of the API, with the offsets between them.
#pragma once

#include <string>
#include <string_view>

namespace qw::gdi {

std::string WideToUtf8(std::wstring_view text);

}  // namespace qw::gdi
