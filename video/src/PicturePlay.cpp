/*
 * Takes the download folder from the configuration at construction and owns its CDownFile until
 * destruction.
 */
#include "PicturePlay.h"

#include "ConfigSelvoINI.h"
#include "DownFile.h"

CPicturePlay::CPicturePlay()
    : m_strDownFolder(CConfigSelvoINI::GetInstance()->GetDownPath()), m_pDownFile(new CDownFile(STRELL_FILE_PICTURE)) {}

CPicturePlay::~CPicturePlay() { delete m_pDownFile; }
