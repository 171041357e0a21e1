// CMenu.
#pragma once
