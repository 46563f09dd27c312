// The fifteen standard code tables: the HART common-table texts that the code-table variables
// carry and that other variables read their entries from. Each table lists its entries in the
// order they are added to the host, with its default value next to it.
#pragma once

#include "dd/variables/code_tables/company_identification_code.h"
#include "dd/variables/code_tables/device_codes.h"
#include "dd/variables/code_tables/model_codes.h"
#include "dd/variables/code_tables/process_codes.h"
#include "dd/variables/code_tables/units_code.h"
