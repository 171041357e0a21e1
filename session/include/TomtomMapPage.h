// The TomTom map page: its template from the program folder with the
// configured server addresses and keys put in, written to the user's
// application data folder.
#pragma once

#include <atlstr.h>

#include <string>

// "<app data>\Map\newtomtom\aerloSa.html".
CString GetTomtomMapPagePath();
void WriteTomtomMapPage();
// The template text with each placeholder replaced by its value, escaped
// for HTML.
std::string FillTomtomTemplate(std::string text);
