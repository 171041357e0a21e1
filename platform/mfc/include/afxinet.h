#pragma once
#include "afx.h"
#include "HttpConnection.h"
#include "HttpFile.h"
#include "InternetException.h"
#include "InternetFile.h"
#include "InternetSession.h"
