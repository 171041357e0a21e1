/*
 * Turns WinInet error codes into English messages and throws them as exceptions. Codes without a
 * text of their own get the general sentence.
 */
#include "InternetException.h"

BOOL CInternetException::GetErrorMessage(LPTSTR error, UINT maxError, PUINT helpContext) const {
  if (helpContext) *helpContext = 0;
  const wchar_t* text = L"The internet operation failed.";
  switch (m_dwError) {
    case ERROR_INTERNET_TIMEOUT: text = L"The operation timed out."; break;
    case ERROR_INTERNET_INVALID_URL: text = L"The URL is invalid."; break;
    case ERROR_INTERNET_NAME_NOT_RESOLVED: text = L"The server name could not be resolved."; break;
    case ERROR_INTERNET_CANNOT_CONNECT: text = L"A connection with the server could not be established."; break;
    case ERROR_INTERNET_CONNECTION_ABORTED: text = L"The connection with the server was terminated abnormally."; break;
    case ERROR_INTERNET_SEC_CERT_ERRORS: text = L"The server's certificate is not valid."; break;
    default: break;
  }
  return CopyMessage(text, error, maxError);
}

void AfxThrowInternetException(DWORD_PTR context, DWORD error) {
  // An error of 0 means that the thread's last error is used, so call this before anything else
  // can change it. The exception is thrown as a pointer, which the catcher must delete.
  throw new CInternetException(error == 0 ? GetLastError() : error, context);
}
