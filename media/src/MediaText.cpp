/*
 * Looks up a text by its id in the CLanguage instance.
 */
#include "MediaText.h"

#include "Language.h"

CString RecLangText(int id) {
  CString text;
  return CLanguage::GetInstance()->GetText(text, id);
}
