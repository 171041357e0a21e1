// How long a playback waits for the owner's answer to a password request.
#pragma once

namespace strell {

int PasswordTimeoutMs();
void SetPasswordTimeoutMs(int ms);

}  // namespace strell
