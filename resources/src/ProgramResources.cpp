// The program's resource script. Each subsystem adds its dialogs, menus and
// strings here as it is written.
#include "ProgramResources.h"

#include <mutex>

#include "ResourceSections.h"
#include "qw/Resources.h"

void RegisterProgramResources() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    RegisterUiKitResources();
    RegisterSessionResources();
    RegisterShellResources();
    RegisterDevTreeResources();
    RegisterSearchAndReportResources();
    RegisterAlarmResources();
    RegisterMenuResources();
    RegisterPickerResources();
    RegisterVideoResources();
    RegisterVoiceResources();
    RegisterCommandResources();
    RegisterResSearchResources();
    RegisterDevConfigResources();
    RegisterTrackResources();
    RegisterVideoPaneResources();
    RegisterMapObjectResources();
    RegisterSnapshotResources();
    RegisterFileTaskResources();
    RegisterDormantDialogResources();
    RegisterMediaListResources();
  });
}
