// The method bodies of dd/methods/calibration.cpp compiled once more, with every item name and
// command they use checked against the registered items (see dd/methods/item_names.h).
#define DD_CHECK_ITEM_NAMES
#include "dd/methods/calibration.cpp" // NOLINT(bugprone-suspicious-include)
