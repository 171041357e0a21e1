// SystemParametersInfoW answers the font actions in the drawing layer and
// passes every other action to an extension; without one they fail.
#pragma once

#include "win/base.h"

namespace qw {

using SystemParametersFn = BOOL (*)(UINT action, UINT param, void* data, UINT winIni);
void SetSystemParametersExtension(SystemParametersFn extension);

}  // namespace qw
