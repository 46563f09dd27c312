// The registered names of every kind in registration order, against the reviewed
// tests/golden/names.txt.
#include <gtest/gtest.h>

#include <sstream>

#include "substitute/host.h"
#include "tests/golden/golden_file.h"

namespace {

struct Kind {
    host::ItemKind kind;
    const char* title;
};
// The order here sets the order of the sections in names.txt, and each kind gets one section.
constexpr Kind kKinds[] = {
    {host::kVariableKind,        "variables"        },
    {host::kCommandKind,         "commands"         },
    {host::kMenuKind,            "menus"            },
    {host::kMethodKind,          "methods"          },
    {host::kRefreshRelationKind, "refresh relations"},
    {host::kUnitRelationKind,    "unit relations"   },
    {host::kItemArrayKind,       "arrays"           },
    {host::kCollectionKind,      "collections"      },
};

TEST(GoldenNames, EqualTheReviewedFile) {
    substitute::Host host;
    host.load();
    std::ostringstream out;
    for (const Kind& k : kKinds) {
        const auto names = host.names(k.kind);
        // Each section opens with its title and count, as in "# menus (3)", so an added or dropped
        // name changes the header as well as the list.
        out << "# " << k.title << " (" << names.size() << ")\n";
        for (const auto& name : names) {
            out << host::toUtf8(name) << "\n";
        }
    }
    golden::compareWithGolden(golden::kGoldenDir / "names.txt", out.str());
}

} // namespace
