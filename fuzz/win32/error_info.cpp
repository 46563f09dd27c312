// Native stand-in: the thread's error information (CreateErrorInfo, SetErrorInfo,
// GetErrorInfo) with one object that is both the writer and the reader.
#include <atomic>
#include <new>

#include <windows.h>

namespace {

// A single object carries both interfaces. The writer returned by CreateErrorInfo can be queried
// for IErrorInfo and passed to SetErrorInfo. The texts stored by SetSource and SetDescription come
// back from GetSource and GetDescription as fresh copies.
class ErrorInfo final : public ICreateErrorInfo, public IErrorInfo {
  public:
    ErrorInfo() = default;
    ErrorInfo(const ErrorInfo&) = delete;
    ErrorInfo& operator=(const ErrorInfo&) = delete;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        // IUnknown is answered with the ICreateErrorInfo base, so an identity query always yields
        // the same pointer.
        if (iid == IID_IUnknown || iid == IID_ICreateErrorInfo) {
            *out = static_cast<ICreateErrorInfo*>(this);
        } else if (iid == IID_IErrorInfo) {
            *out = static_cast<IErrorInfo*>(this);
        } else {
            return E_NOINTERFACE;
        }
        // Each successful query adds a reference that the caller must release. A failed query
        // leaves *out null and the count unchanged.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count starts at 1 for the creator, and the object deletes itself when the count reaches
    // zero.
    ULONG Release() override {
        const ULONG left = --refs_;
        if (left == 0) {
            delete this;
        }
        return left;
    }

    HRESULT SetGUID(REFGUID guid) override {
        guid_ = guid;
        return S_OK;
    }
    HRESULT SetSource(LPOLESTR source) override { return replace(source_, source); }
    HRESULT SetDescription(LPOLESTR description) override {
        return replace(description_, description);
    }
    HRESULT SetHelpFile(LPOLESTR /*file*/) override { return S_OK; }
    HRESULT SetHelpContext(DWORD /*context*/) override { return S_OK; }

    HRESULT GetGUID(GUID* guid) override {
        if (guid == nullptr) {
            return E_INVALIDARG;
        }
        *guid = guid_;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return copy(source_, source); }
    HRESULT GetDescription(BSTR* description) override { return copy(description_, description); }
    // Passing a null field to copy still allocates, because SysAllocStringLen(nullptr, 0) returns
    // a zero-length string. The caller therefore gets an empty text to free, not null.
    HRESULT GetHelpFile(BSTR* file) override { return copy(nullptr, file); }
    HRESULT GetHelpContext(DWORD* context) override {
        if (context == nullptr) {
            return E_INVALIDARG;
        }
        *context = 0;
        return S_OK;
    }

    virtual ~ErrorInfo() {
        SysFreeString(source_);
        SysFreeString(description_);
    }

  private:
    // The new copy is made before the old one is freed, so on out-of-memory the old text is kept.
    // A null text clears the field and succeeds.
    static HRESULT replace(BSTR& field, LPOLESTR text) {
        BSTR fresh = SysAllocString(text);
        if (fresh == nullptr && text != nullptr) {
            return E_OUTOFMEMORY;
        }
        SysFreeString(field);
        field = fresh;
        return S_OK;
    }
    static HRESULT copy(BSTR field, BSTR* out) {
        if (out == nullptr) {
            return E_INVALIDARG;
        }
        *out = SysAllocStringLen(field, SysStringLen(field));
        // Failure is reported only when a non-null field could not be copied. A null field gives
        // length 0 and an empty result.
        return *out == nullptr && field != nullptr ? E_OUTOFMEMORY : S_OK;
    }

    std::atomic<ULONG> refs_{1};
    GUID guid_{};
    BSTR source_ = nullptr;
    BSTR description_ = nullptr;
};

// The thread's current error information, released when the thread ends.
struct Current {
    IErrorInfo* info = nullptr;
    Current() = default;
    Current(const Current&) = delete;
    Current& operator=(const Current&) = delete;
    ~Current() {
        if (info != nullptr) {
            info->Release();
        }
    }
};
// Each thread has its own slot. When the thread ends, Current's destructor releases whatever is
// still set.
thread_local Current current;

} // namespace

// The new object's single reference belongs to the caller. Nothrow allocation turns a failure into
// E_OUTOFMEMORY instead of an exception.
HRESULT CreateErrorInfo(ICreateErrorInfo** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = new (std::nothrow) ErrorInfo();
    return *out == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT SetErrorInfo(ULONG /*reserved*/, IErrorInfo* info) {
    // AddRef comes before Release, so setting the object that is already current never drops its
    // count to zero in between. Passing null simply clears the slot.
    if (info != nullptr) {
        info->AddRef();
    }
    if (current.info != nullptr) {
        current.info->Release();
    }
    current.info = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG /*reserved*/, IErrorInfo** out) {
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = current.info; // handed over: the thread's error information is cleared
    current.info = nullptr;
    // The caller receives the reference that SetErrorInfo took and must release it. A second call
    // without a new SetErrorInfo yields null and S_FALSE.
    return *out == nullptr ? S_FALSE : S_OK;
}
