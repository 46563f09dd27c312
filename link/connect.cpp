#include "link/connect.h"

#include <string>

namespace hartlink {

std::unique_ptr<Channel> connect(std::string_view url) {
    throw LinkError("no transport for device URL '" + std::string(url) + "'");
}

} // namespace hartlink
