// `tessaro-dd journal MEMBER [NAME]`: the host calls one data-model member makes.
#pragma once

#include <iosfwd>
#include <string>

#include "run.h"

namespace tool {

// Writes the journal of one call of `member` (for item `name` where it takes one) to `out`,
// and what a member returned ("ComputeVarValidity returned True") to `notes`. Throws
// UsageError for an unknown member or a missing name.
void writeJournal(std::ostream& out, std::ostream& notes, const Options& options,
                  const RunOptions& run, const std::string& member, const std::string& name);

} // namespace tool
