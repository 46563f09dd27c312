// Native stand-in: SAFEARRAY as oleaut32 documents it. Every call checks its arguments and
// answers bad ones with the documented failure code (E_INVALIDARG, DISP_E_BADINDEX,
// DISP_E_ARRAYISLOCKED), so that a fault the fuzzer finds lies in the caller.
#include <cstdlib>
#include <cstring>
#include <limits>

#include "elements.h"

namespace win32 {

// A linear search of kElementTypes. The returned pointer refers to static storage. VT_EMPTY,
// VT_NULL and any flagged type have no row, so SafeArrayCreate refuses them.
const ElementType* elementType(VARTYPE type) noexcept {
    for (const ElementType& row : kElementTypes) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

Owning owningOf(USHORT features) noexcept {
    // The order matters when several flags are set: a string wins over an object, and an object
    // wins over a variant. SafeArrayCopy carries fFeatures over unchanged, so any combination can
    // reach here.
    if ((features & FADF_BSTR) != 0) {
        return Owning::String;
    }
    if ((features & (FADF_UNKNOWN | FADF_DISPATCH)) != 0) {
        return Owning::Object;
    }
    if ((features & FADF_VARIANT) != 0) {
        return Owning::Variant;
    }
    return Owning::None;
}

// Strings are copied by byte length, so embedded zeros and an odd byte count survive, and a null
// stays null. Objects are shared by adding a reference. Plain elements are copied as size raw
// bytes.
HRESULT copyElement(Owning kind, ULONG size, void* destination, const void* source) noexcept {
    switch (kind) {
    case Owning::String: {
        BSTR text = nullptr;
        std::memcpy(&text, source, sizeof(void*));
        BSTR copy = text == nullptr ? nullptr
                                    : SysAllocStringByteLen(reinterpret_cast<const char*>(text),
                                                            SysStringByteLen(text));
        std::memcpy(destination, &copy, sizeof(void*));
        // On failure the destination holds null, which clearElement accepts because SysFreeString
        // ignores null.
        return copy == nullptr && text != nullptr ? E_OUTOFMEMORY : S_OK;
    }
    case Owning::Object: {
        IUnknown* object = nullptr;
        std::memcpy(&object, source, sizeof(void*));
        if (object != nullptr) {
            object->AddRef();
        }
        std::memcpy(destination, &object, sizeof(void*));
        return S_OK;
    }
    case Owning::Variant:
        return VariantCopy(static_cast<VARIANT*>(destination),
                           const_cast<VARIANT*>(static_cast<const VARIANT*>(source)));
    case Owning::None:
        std::memcpy(destination, source, size);
        return S_OK;
    }
    // Reached only with a kind outside the four enumerators.
    return E_UNEXPECTED;
}

// Frees what the element owns but leaves its bytes as they were. Callers either overwrite the slot
// or free the storage afterwards.
void clearElement(Owning kind, void* element) noexcept {
    switch (kind) {
    case Owning::String: {
        BSTR text = nullptr;
        std::memcpy(&text, element, sizeof(void*));
        SysFreeString(text);
        break;
    }
    case Owning::Object: {
        IUnknown* object = nullptr;
        std::memcpy(&object, element, sizeof(void*));
        if (object != nullptr) {
            object->Release();
        }
        break;
    }
    case Owning::Variant:
        VariantClear(static_cast<VARIANT*>(element));
        break;
    case Owning::None:
        break;
    }
}

} // namespace win32

namespace {

using win32::Owning;

// The descriptor follows a 16-byte prefix whose last four bytes hold the element type.
constexpr std::size_t kPrefix = 16;

VARTYPE& storedType(SAFEARRAY* array) noexcept {
    // The last sizeof(ULONG) bytes of the 16-byte prefix, directly in front of the descriptor. The
    // two-byte VARTYPE occupies the first two of them.
    return *reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(array) - sizeof(ULONG));
}

// The bound of dimension `dim` (1 for the leftmost), kept last first.
SAFEARRAYBOUND& bound(SAFEARRAY* array, UINT dim) noexcept {
    // Dimension 1 maps to the last entry. With cDims 3, dimension 1 is rgsabound[2] and dimension
    // 3 is rgsabound[0]. dim is not checked here, so callers keep it within 1..cDims.
    return array->rgsabound[array->cDims - dim];
}

// How many elements the array holds, or false when that does not fit in memory.
bool elementCount(const SAFEARRAYBOUND* bounds, UINT dims, ULONG size, std::size_t& count) {
    count = 1;
    for (UINT i = 0; i < dims; ++i) {
        const std::size_t n = bounds[i].cElements;
        // Before each multiplication the check ensures count * n * size still fits in size_t,
        // dividing by size first. A zero dimension skips the check and makes count 0, which stays
        // 0.
        if (n != 0 && count > std::numeric_limits<std::size_t>::max() / size / n) {
            return false;
        }
        count *= n;
    }
    return true;
}

// Unlike the overload above, this multiplies with no overflow check.
std::size_t elementCount(SAFEARRAY* array) {
    std::size_t count = 1;
    for (UINT i = 0; i < array->cDims; ++i) {
        count *= array->rgsabound[i].cElements;
    }
    return count;
}

// A descriptor for `dims` dimensions, no data yet.
SAFEARRAY* newDescriptor(UINT dims) {
    // SAFEARRAY already holds one bound, hence dims - 1. calloc zeroes the prefix, fFeatures,
    // cbElements, cLocks and pvData.
    const std::size_t bytes = kPrefix + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<char*>(std::calloc(1, bytes));
    if (block == nullptr) {
        return nullptr;
    }
    auto* array = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    array->cDims = static_cast<USHORT>(dims);
    return array;
}

void freeDescriptor(SAFEARRAY* array) {
    // Must only receive descriptors from newDescriptor, because it steps back over the prefix.
    std::free(reinterpret_cast<char*>(array) - kPrefix);
}

// The element at `indices` (leftmost dimension first, the leftmost varying fastest).
HRESULT element(SAFEARRAY* array, const LONG* indices, void*& out) {
    if (array == nullptr || indices == nullptr || array->cDims == 0) {
        return E_INVALIDARG;
    }
    std::size_t cell = 0;
    std::size_t stride = 1;
    // The leftmost dimension varies fastest. For bounds {2 from 0} then {3 from 1}, indices {1, 2}
    // give cell 1*1 + (2-1)*2 = 3, at byte 3 * cbElements.
    for (UINT dim = 1; dim <= array->cDims; ++dim) {
        const SAFEARRAYBOUND& b = bound(array, dim);
        // The difference is taken in 64 bits, so extreme lLbound and index values cannot overflow.
        const std::int64_t offset =
            static_cast<std::int64_t>(indices[dim - 1]) - static_cast<std::int64_t>(b.lLbound);
        if (offset < 0 || offset >= static_cast<std::int64_t>(b.cElements)) {
            return DISP_E_BADINDEX;
        }
        cell += static_cast<std::size_t>(offset) * stride;
        stride *= b.cElements;
    }
    // Tested after the bounds, so an empty array answers any index with DISP_E_BADINDEX first.
    if (array->pvData == nullptr) {
        return E_UNEXPECTED;
    }
    out = static_cast<char*>(array->pvData) + cell * array->cbElements;
    return S_OK;
}

} // namespace

// At most 64 dimensions. The caller's bounds come leftmost first and are stored reversed. The
// descriptor always records its type and gets the ownership flag from the row.
SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds) {
    const win32::ElementType* row = win32::elementType(type);
    std::size_t count = 0;
    if (row == nullptr || dims == 0 || dims > 64 || bounds == nullptr ||
        !elementCount(bounds, dims, row->size, count)) {
        return nullptr;
    }
    SAFEARRAY* array = newDescriptor(dims);
    if (array == nullptr) {
        return nullptr;
    }
    array->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | row->feature);
    array->cbElements = row->size;
    storedType(array) = type;
    for (UINT i = 0; i < dims; ++i) {
        array->rgsabound[dims - 1 - i] = bounds[i];
    }
    if (count > 0) {
        // With a zero count, pvData stays null from the zeroed descriptor.
        array->pvData = std::calloc(count, row->size); // zero: VT_EMPTY, null strings and objects
        if (array->pvData == nullptr) {
            freeDescriptor(array);
            return nullptr;
        }
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count) {
    SAFEARRAYBOUND b{count, lowerBound};
    return SafeArrayCreate(type, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return S_OK;
    }
    // A locked array is left entirely intact.
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    const Owning kind = win32::owningOf(array->fFeatures);
    // Owned elements are released one by one before the data block is freed.
    if (array->pvData != nullptr && kind != Owning::None) {
        const std::size_t count = elementCount(array);
        for (std::size_t i = 0; i < count; ++i) {
            win32::clearElement(kind, static_cast<char*>(array->pvData) + i * array->cbElements);
        }
    }
    std::free(array->pvData);
    freeDescriptor(array);
    return S_OK;
}

// The copy starts unlocked, because its descriptor is fresh. Its type, features and bounds are
// taken over unchanged.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (array == nullptr) {
        return S_OK;
    }
    SAFEARRAY* copy = newDescriptor(array->cDims);
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    copy->fFeatures = array->fFeatures;
    copy->cbElements = array->cbElements;
    storedType(copy) = storedType(array);
    std::memcpy(copy->rgsabound, array->rgsabound, array->cDims * sizeof(SAFEARRAYBOUND));
    const std::size_t count = array->pvData == nullptr ? 0 : elementCount(array);
    if (count > 0) {
        copy->pvData = std::calloc(count, array->cbElements);
        if (copy->pvData == nullptr) {
            freeDescriptor(copy);
            return E_OUTOFMEMORY;
        }
        const Owning kind = win32::owningOf(array->fFeatures);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = i * array->cbElements;
            const HRESULT hr =
                win32::copyElement(kind, array->cbElements, static_cast<char*>(copy->pvData) + at,
                                   static_cast<const char*>(array->pvData) + at);
            if (FAILED(hr)) {
                // Elements not yet reached are still zero from calloc. Those already copied are
                // released by the destroy.
                SafeArrayDestroy(copy);
                return hr;
            }
        }
    }
    *out = copy;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* out) {
    if (array == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *out = bound(array, dim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* out) {
    if (array == nullptr || out == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    const SAFEARRAYBOUND& b = bound(array, dim);
    // 32-bit arithmetic as on Windows: a bound near the top of the range wraps around.
    *out = static_cast<LONG>(static_cast<ULONG>(b.lLbound) + b.cElements - 1U);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) {
    if (array == nullptr || type == nullptr) {
        return E_INVALIDARG;
    }
    // The stored type comes first. Without it, the type is derived from the ownership flags in the
    // same order that owningOf uses. No flag at all means E_INVALIDARG.
    if ((array->fFeatures & FADF_HAVEVARTYPE) != 0) {
        *type = storedType(array);
    } else if ((array->fFeatures & FADF_BSTR) != 0) {
        *type = VT_BSTR;
    } else if ((array->fFeatures & FADF_UNKNOWN) != 0) {
        *type = VT_UNKNOWN;
    } else if ((array->fFeatures & FADF_DISPATCH) != 0) {
        *type = VT_DISPATCH;
    } else if ((array->fFeatures & FADF_VARIANT) != 0) {
        *type = VT_VARIANT;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* out) {
    void* cell = nullptr;
    // out is checked before the lookup, so a null out fails even when the array or indices are
    // also bad.
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    if (const HRESULT hr = element(array, indices, cell); FAILED(hr)) {
        return hr;
    }
    return win32::copyElement(win32::owningOf(array->fFeatures), array->cbElements, out, cell);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value) {
    void* cell = nullptr;
    if (const HRESULT hr = element(array, indices, cell); FAILED(hr)) {
        return hr;
    }
    const Owning kind = win32::owningOf(array->fFeatures);
    // VariantCopy replaces the cell's contents, and a null value is refused.
    if (kind == Owning::Variant) {
        if (value == nullptr) {
            return E_INVALIDARG;
        }
        return VariantCopy(static_cast<VARIANT*>(cell), static_cast<VARIANT*>(value));
    }
    if (kind == Owning::String || kind == Owning::Object) {
        // A string or an object is passed itself, not a pointer to it.
        char fresh[sizeof(void*)];
        // &value holds the pointer itself as the element's bytes. A null value therefore stores a
        // null string or object, clearing the element. The copy is made before the old element is
        // cleared, so an allocation failure keeps the old element.
        const HRESULT hr = win32::copyElement(kind, array->cbElements, fresh, &value);
        if (FAILED(hr)) {
            return hr;
        }
        win32::clearElement(kind, cell);
        std::memcpy(cell, fresh, sizeof fresh);
        return S_OK;
    }
    if (value == nullptr) {
        return E_INVALIDARG;
    }
    // Exactly cbElements bytes are read from value.
    std::memcpy(cell, value, array->cbElements);
    return S_OK;
}
