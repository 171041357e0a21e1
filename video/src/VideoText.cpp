/*
 * Looks up the interface text for an id through CLanguage.
 */
#include "VideoText.h"

#include "Language.h"

CString VideoLangText(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}
