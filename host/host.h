// The whole host contract.
#pragma once

#include "host/arrays.h"
#include "host/commands.h"
#include "host/library.h"
#include "host/menus.h"
#include "host/methods.h"
#include "host/relations.h"
#include "host/shared.h"
#include "host/variables.h"
