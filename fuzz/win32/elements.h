// Native stand-in, internal: what the automation types need to know about one another (the
// size and kind of each element type, which VARIANT types exist, how an element is copied and
// freed).
#pragma once

#include <windows.h>

namespace win32 {

// A type that a SAFEARRAY can hold or a VARIANT can refer to: its size and, for elements that
// own something, the array feature that says so.
struct ElementType {
    VARTYPE type;
    ULONG size;
    USHORT feature;
};
inline constexpr ElementType kElementTypes[] = {
    {VT_I1,       1,               0            },
    {VT_UI1,      1,               0            },
    {VT_I2,       2,               0            },
    {VT_UI2,      2,               0            },
    {VT_BOOL,     2,               0            },
    {VT_I4,       4,               0            },
    {VT_UI4,      4,               0            },
    {VT_INT,      4,               0            },
    {VT_UINT,     4,               0            },
    {VT_R4,       4,               0            },
    {VT_ERROR,    4,               0            },
    {VT_I8,       8,               0            },
    {VT_UI8,      8,               0            },
    {VT_R8,       8,               0            },
    {VT_CY,       8,               0            },
    {VT_DATE,     8,               0            },
    {VT_DECIMAL,  sizeof(DECIMAL), 0            },
    {VT_BSTR,     sizeof(void*),   FADF_BSTR    },
    {VT_DISPATCH, sizeof(void*),   FADF_DISPATCH},
    {VT_UNKNOWN,  sizeof(void*),   FADF_UNKNOWN },
    {VT_VARIANT,  sizeof(VARIANT), FADF_VARIANT },
};

// The row of a type, or nullptr for one that no array holds.
const ElementType* elementType(VARTYPE type) noexcept;

// Whether a VARIANT may carry this type. VT_RECORD is not modelled: the conversion never makes
// one, so a record from the host is a bad variant type here.
bool validVariantType(VARTYPE type) noexcept;

// The element kinds that own something, read from an array's features as oleaut32 does.
enum class Owning { None, String, Object, Variant };
Owning owningOf(USHORT features) noexcept;

// Copies one element of that kind into uninitialised storage (a VARIANT destination is
// initialised), and frees one.
HRESULT copyElement(Owning kind, ULONG size, void* destination, const void* source) noexcept;
void clearElement(Owning kind, void* element) noexcept;

} // namespace win32
