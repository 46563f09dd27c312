// Native stand-in: see windows.h in this folder.
#pragma once

#include <windows.h>
