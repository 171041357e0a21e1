// SMS texts: a type of the factory that sends nothing.
#pragma once

#include "SendMsg.h"

class CSendMsgSMS : public CSendMsg {};
