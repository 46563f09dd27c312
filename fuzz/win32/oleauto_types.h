// Native stand-in: the automation types (VARIANT, BSTR, SAFEARRAY, IDispatch, error
// information) and the oleaut32 functions the COM argument conversion calls, as documented for
// Windows. Included from windows.h; implemented in oleaut32.cpp and error_info.cpp.
#pragma once

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DATE = double;

// True is all bits set, -1, not 1. A test on boolVal should therefore compare with VARIANT_FALSE.
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// The low twelve bits (VT_TYPEMASK) name the base type. VT_VECTOR, VT_ARRAY and VT_BYREF are flags
// combined with it. For example, VT_ARRAY | VT_I4 is 0x2003, and masking it with VT_TYPEMASK gives
// 3.
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_RECORD = 36,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_TYPEMASK = 0x0FFF,
};

// Currency: a 64-bit integer scaled by 10,000.
struct CY {
    // For example, 1.5 is stored as 15000.
    LONGLONG int64;
};

// A 96-bit integer with a sign and a power-of-ten scale (0 to 28). Its first field lies over a
// VARIANT's type.
struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign; // DECIMAL_NEG or 0
    ULONG Hi32;
    ULONGLONG Lo64;
};
inline constexpr BYTE DECIMAL_NEG = 0x80;

// The valid indices run from lLbound to lLbound + cElements - 1. For example, {3, -1} allows -1, 0
// and 1, and cElements 0 allows none.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// As on Windows, rgsabound holds the dimensions last first and the element type, when
// FADF_HAVEVARTYPE is set, is kept in front of the descriptor.
struct SAFEARRAY {
    // cDims is the number of entries in rgsabound.
    USHORT cDims;
    // Holds the FADF_ flags below: how the element type is recorded and which kind of element it
    // owns.
    USHORT fFeatures;
    // The size of one element in bytes; each element lies at a multiple of it in pvData.
    ULONG cbElements;
    // SafeArrayDestroy refuses with DISP_E_ARRAYISLOCKED while this is nonzero.
    ULONG cLocks;
    // Null when the array holds no elements.
    PVOID pvData;
    // Declared with one entry but allocated with room for cDims entries. Dimension 1, the
    // leftmost, is the last entry.
    SAFEARRAYBOUND rgsabound[1];
};
inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_EMBEDDED = 0x0004;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_RECORD = 0x0020;
inline constexpr USHORT FADF_HAVEIID = 0x0040;
// When set, SafeArrayGetVartype reads the type stored in front of the descriptor. Otherwise it
// derives the type from the ownership flags below.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
// This flag and the next three say what an element owns. owningOf tests FADF_BSTR first, then the
// two object flags, then FADF_VARIANT.
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

struct IDispatch;
struct IRecordInfo;

// The type tag and three reserved words fill 8 bytes, and the value union follows at offset 8. The
// decVal alternative spans the whole 16 bytes from offset 0.
struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                // Two pointers make this the largest union member, which gives the 24-byte size
                // checked below.
                struct {
                    PVOID pvRecord;
                    IRecordInfo* pRecInfo;
                } brecVal;
            } n3;
        } n2;
        // Its wReserved lies on vt, so writing decVal overwrites the type. V_VT must be set to
        // VT_DECIMAL after the decimal is stored, not before.
        DECIMAL decVal;
    } n1;
};
using VARIANTARG = VARIANT;
static_assert(sizeof(VARIANT) == 24, "a VARIANT has its 64-bit Windows size");

// The accessors are spelled as on Windows, so conversion code reads the same on either platform.
#define V_VT(X) ((X)->n1.n2.vt)
#define V_UNION(X, Y) ((X)->n1.n2.n3.Y)
#define V_I1(X) V_UNION(X, cVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_UI1(X) V_UNION(X, bVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_UI8(X) V_UNION(X, ullVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_BSTR(X) V_UNION(X, bstrVal)
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
#define V_ARRAY(X) V_UNION(X, parray)
// The generic pointer, used when VT_BYREF is set, whatever the base type.
#define V_BYREF(X) V_UNION(X, byref)
// Goes through n1 rather than n3, because the decimal overlays the type tag.
#define V_DECIMAL(X) ((X)->n1.decVal)
#define V_I1REF(X) V_UNION(X, pcVal)
#define V_I2REF(X) V_UNION(X, piVal)
#define V_I4REF(X) V_UNION(X, plVal)
#define V_I8REF(X) V_UNION(X, pllVal)
#define V_UI1REF(X) V_UNION(X, pbVal)
#define V_UI2REF(X) V_UNION(X, puiVal)
#define V_UI4REF(X) V_UNION(X, pulVal)
#define V_UI8REF(X) V_UNION(X, pullVal)
#define V_INTREF(X) V_UNION(X, pintVal)
#define V_UINTREF(X) V_UNION(X, puintVal)
#define V_R4REF(X) V_UNION(X, pfltVal)
#define V_R8REF(X) V_UNION(X, pdblVal)
#define V_CYREF(X) V_UNION(X, pcyVal)
#define V_DATEREF(X) V_UNION(X, pdate)
#define V_BOOLREF(X) V_UNION(X, pboolVal)
#define V_ERRORREF(X) V_UNION(X, pscode)
#define V_BSTRREF(X) V_UNION(X, pbstrVal)
#define V_UNKNOWNREF(X) V_UNION(X, ppunkVal)
#define V_DISPATCHREF(X) V_UNION(X, ppdispVal)
#define V_ARRAYREF(X) V_UNION(X, pparray)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
#define V_DECIMALREF(X) V_UNION(X, pdecVal)

// ---- dispatch ----

inline constexpr WORD DISPATCH_METHOD = 1;
inline constexpr WORD DISPATCH_PROPERTYGET = 2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 8;
// The member invoked when an object itself is called or read as a value.
inline constexpr DISPID DISPID_VALUE = 0;

// By COM convention, rgvarg holds the arguments in reverse order, last argument first, with any
// named arguments at the front.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    // If set, the callee fills in the remaining fields only when this function is called.
    HRESULT(STDMETHODCALLTYPE* pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

struct ITypeInfo;

// The order of the virtual functions fixes the vtable slots, so this declaration must keep the COM
// order to match objects that implement it.
struct IDispatch : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count,
                                                    LCID lcid, DISPID* ids) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags,
                                             DISPPARAMS* params, VARIANT* result,
                                             EXCEPINFO* exception, UINT* argumentError) = 0;
};

struct IEnumVARIANT : IUnknown {
    // By COM convention, fewer fetched items than requested is signalled with S_FALSE.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** out) = 0;
};

// The ErrorInfo class in error_info.cpp implements both this interface and the one below.
struct IErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* file) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) = 0;
};

struct ICreateErrorInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR file) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) = 0;
};

// ---- oleaut32 ----

BSTR SysAllocString(const OLECHAR* text);
// length counts OLECHAR units. The byte form below counts bytes, so it can hold an odd number of
// bytes.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
void SysFreeString(BSTR text);

void VariantInit(VARIANT* value);
HRESULT VariantClear(VARIANT* value);
HRESULT VariantCopy(VARIANT* destination, VARIANT* source);
// Unlike VariantCopy, this copies the value a VT_BYREF source points to, not the pointer.
HRESULT VariantCopyInd(VARIANT* destination, VARIANT* source);
// Converts to VT_I4 and VT_R8 (what the conversion asks for); other targets are E_NOTIMPL.
HRESULT VariantChangeType(VARIANT* destination, VARIANT* source, USHORT flags, VARTYPE type);

SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
// out receives a copy the caller owns: a new string, an added object reference or a copied
// VARIANT.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* out);
// For string and object arrays, value is the element itself. For other arrays it points to the
// element.
HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);

HRESULT CreateErrorInfo(ICreateErrorInfo** out);
HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info);
// Hands the thread's current error information to the caller and clears it.
HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** out);
