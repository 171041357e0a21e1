// CStatic.
#pragma once
