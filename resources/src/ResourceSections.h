// One registration function per part of the resource script.
#pragma once

void RegisterUiKitResources();
void RegisterSessionResources();
void RegisterShellResources();
void RegisterDevTreeResources();
void RegisterSearchAndReportResources();
void RegisterAlarmResources();
void RegisterMenuResources();
void RegisterPickerResources();
void RegisterVideoResources();
void RegisterVoiceResources();
void RegisterCommandResources();
void RegisterResSearchResources();
void RegisterDevConfigResources();
void RegisterTrackResources();
void RegisterVideoPaneResources();
void RegisterMapObjectResources();
void RegisterSnapshotResources();
void RegisterFileTaskResources();
void RegisterDormantDialogResources();
void RegisterMediaListResources();
