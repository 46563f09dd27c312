// The common builder: fills a host Variable from one row, group by group, in the order the
// host expects the calls.
#pragma once

#include "dd/common/call.h"
#include "dd/variables/variable_row.h"

namespace dd::variables {

void buildVariable(const ComputeCall& call, const Row& row, const host::Ref<host::Variable>& var);

// The validity group alone: the row's condition or constant; nothing for other rows.
void applyValidity(const ComputeCall& call, const Row& row, const host::Ref<host::Variable>& var);

} // namespace dd::variables
