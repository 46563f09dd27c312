// The method bodies compiled once more, all in one unit (the item tables are read once), with
// every item name and command they use checked against the registered items (see
// dd/methods/item_names.h).
#define DD_CHECK_ITEM_NAMES
#include "dd/methods/actions.cpp"     // NOLINT(bugprone-suspicious-include)
#include "dd/methods/calibration.cpp" // NOLINT(bugprone-suspicious-include)
#include "dd/methods/hooks.cpp"       // NOLINT(bugprone-suspicious-include)
#include "dd/methods/simulation.cpp"  // NOLINT(bugprone-suspicious-include)
