// Calls of the data model by dispatch id. A call whose arguments are exactly the declared ones
// goes to the member directly, any other is left to DispInvoke; either way the caller must get
// what DispInvoke through the host's type description gives. Each case is made both ways, the
// data model's own Invoke and DispInvoke called here with the type description GetTypeInfo
// hands out, and everything the caller and the host see must agree: the code, the argument
// position, the result, the by-reference arguments afterwards, the exception information, the
// error information left on the thread and the host calls made.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "com_session.h"
#include "component/com/identifiers.h"
#include "host_types.h"

namespace comtest {
namespace {

std::wstring take(BSTR& text) {
    std::wstring out = text != nullptr ? std::wstring(text, SysStringLen(text)) : L"<null>";
    SysFreeString(text);
    text = nullptr;
    return out;
}

// One argument of a case, in the caller's order.
enum class Pass {
    Kernel,       // the kernel, as declared (VT_DISPATCH)
    Model,        // the component model
    List,         // an item list
    Nothing,      // VT_DISPATCH Nothing
    Name,         // "upper_range_value" by reference, as declared
    OtherName,    // "no_such_item" by reference
    MethodName,   // "no_such_method" by reference
    Obj,          // the variable by reference, as declared
    ObjNothing,   // Nothing by reference
    ObjKernel,    // the kernel by reference, for Obj
    Abort,        // False by reference, as declared
    NameByValue,  // a BSTR by value
    Number,       // a Long by value
    NullNameRef,  // VT_BSTR | VT_BYREF with no pointer
    ObjByValue,   // the variable by value
    Empty,        // VT_EMPTY
    AbortByValue, // True by value
};

// What one call's arguments refer to; each run gets its own, so that by-reference arguments
// start alike.
struct Arguments {
    com::Ptr<IDispatch> kernel;
    com::Ptr<IDispatch> model;
    com::Ptr<IDispatch> variable;
    com::Ptr<IDispatch> list;
    BSTR name = nullptr;
    IDispatch* obj = nullptr;
    VARIANT_BOOL abort = VARIANT_FALSE;
    std::vector<VARIANT> args; // in the caller's order; passed last first
    std::vector<DISPID> named;

    Arguments() = default;
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    ~Arguments() { SysFreeString(name); }

    void object(IDispatch* d) { push(VT_DISPATCH).pdispVal = d; }
    void nameRef(const wchar_t* text) {
        name = SysAllocString(text);
        push(VT_BSTR | VT_BYREF).pbstrVal = &name;
    }
    void objRef(IDispatch* d) {
        obj = d;
        push(VT_DISPATCH | VT_BYREF).ppdispVal = &obj;
    }
    void abortRef() { push(VT_BOOL | VT_BYREF).pboolVal = &abort; }
    void add(Pass p) {
        switch (p) {
        case Pass::Kernel:
            return object(kernel.get());
        case Pass::Model:
            return object(model.get());
        case Pass::List:
            return object(list.get());
        case Pass::Nothing:
            return object(nullptr);
        case Pass::Name:
            return nameRef(L"upper_range_value");
        case Pass::OtherName:
            return nameRef(L"no_such_item");
        case Pass::MethodName:
            return nameRef(L"no_such_method");
        case Pass::Obj:
            return objRef(variable.get());
        case Pass::ObjNothing:
            return objRef(nullptr);
        case Pass::ObjKernel:
            return objRef(kernel.get());
        case Pass::Abort:
            return abortRef();
        case Pass::NameByValue:
            push(VT_BSTR).bstrVal = nullptr;
            return;
        case Pass::Number:
            push(VT_I4).lVal = 7;
            return;
        case Pass::NullNameRef:
            push(VT_BSTR | VT_BYREF).pbstrVal = nullptr;
            return;
        case Pass::ObjByValue:
            return object(variable.get());
        case Pass::Empty:
            push(VT_EMPTY);
            return;
        case Pass::AbortByValue:
            push(VT_BOOL).boolVal = VARIANT_TRUE;
            return;
        }
    }
    VARIANT& push(VARTYPE type) {
        VARIANT v;
        VariantInit(&v);
        V_VT(&v) = type;
        args.push_back(v);
        return args.back();
    }
};

struct Case {
    const char* what;
    const wchar_t* member; // nullptr: an id no member has
    WORD flags;
    std::vector<Pass> args;
    bool named = false; // the last argument named (id 0)
    bool wantsResult = true;
    bool wantsException = true;
};

// Everything a call leaves for its caller and its host, as text.
struct Outcome {
    HRESULT hr = S_OK;
    UINT argError = 0;
    std::wstring result;
    std::wstring name;
    std::wstring obj;
    VARIANT_BOOL abort = VARIANT_FALSE;
    std::wstring exception;
    std::wstring errorLeft;
    std::vector<std::string> journal;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    out << "hr " << std::hex << o.hr << std::dec << ", argError " << o.argError << ", result "
        << narrow(o.result) << ", name " << narrow(o.name) << ", obj " << narrow(o.obj)
        << ", abort " << o.abort << ", exception " << narrow(o.exception) << ", error left "
        << narrow(o.errorLeft) << ", " << o.journal.size() << " host calls";
    return out;
}

class DispatchTest : public testing::Test {
  protected:
    void SetUp() override {
        host_.load();
        model_ = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
        ASSERT_TRUE(model_);
        ASSERT_EQ(model_->GetTypeInfo(0, LOCALE_USER_DEFAULT, typeInfo_.out()), S_OK);
    }

    // Names an object the call handed back or left in Obj.
    std::wstring nameOf(IDispatch* d, const Arguments& a) const {
        if (d == nullptr) {
            return L"Nothing";
        }
        if (d == a.variable.get()) {
            return L"the variable";
        }
        if (d == a.kernel.get()) {
            return L"the kernel";
        }
        return L"another object";
    }

    Outcome run(const Case& c, bool direct) {
        Arguments a;
        {
            substitute::Recorder::Suspend quiet(host_.recorder());
            a.kernel = toCom(host_.kernel());
            a.model = toCom(host_.componentModel());
            a.variable = toCom(host_.item(host::kVariableKind, u"upper_range_value"));
            a.list = toCom(host_.library().Create({}, "ItemList"));
        }
        for (Pass p : c.args) {
            a.add(p);
        }
        if (c.named) {
            a.named.push_back(0);
        }
        std::vector<VARIANT> reversed(a.args.rbegin(), a.args.rend());
        DISPPARAMS params{reversed.data(), a.named.empty() ? nullptr : a.named.data(),
                          static_cast<UINT>(reversed.size()), static_cast<UINT>(a.named.size())};
        DISPID id = 0x60030017; // one past the last member
        if (c.member != nullptr) {
            auto* name = const_cast<LPOLESTR>(c.member);
            EXPECT_EQ(model_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
        }
        // What the caller hands in for the results, marked so that a field left alone shows.
        VARIANT result;
        VariantInit(&result);
        V_VT(&result) = VT_I4;
        V_I4(&result) = 0x1234;
        EXCEPINFO info{};
        info.wCode = 0x77;
        info.dwHelpContext = 0x55;
        Outcome o;
        o.argError = 0xFFFF;
        SetErrorInfo(0, nullptr);
        host_.recorder().startRecording();
        VARIANT* wantResult = c.wantsResult ? &result : nullptr;
        EXCEPINFO* wantInfo = c.wantsException ? &info : nullptr;
        o.hr = direct ? model_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, c.flags, &params,
                                       wantResult, wantInfo, &o.argError)
                      : DispInvoke(static_cast<IDDDataModel*>(model_.get()), typeInfo_.get(), id,
                                   c.flags, &params, wantResult, wantInfo, &o.argError);
        o.journal = host_.recorder().journal();
        host_.recorder().stopRecording();

        o.result = std::to_wstring(V_VT(&result)) + L" ";
        if (V_VT(&result) == VT_DISPATCH) {
            o.result += nameOf(V_DISPATCH(&result), a);
        } else if (V_VT(&result) == VT_BOOL) {
            o.result += std::to_wstring(V_BOOL(&result));
        } else if (V_VT(&result) == VT_I4) {
            o.result += std::to_wstring(V_I4(&result));
        }
        VariantClear(&result);
        o.name = a.name != nullptr ? std::wstring(a.name, SysStringLen(a.name)) : L"<null>";
        o.obj = nameOf(a.obj, a);
        o.abort = a.abort;
        o.exception = std::to_wstring(info.wCode) + L" " + std::to_wstring(info.scode) + L" " +
                      take(info.bstrSource) + L": " + take(info.bstrDescription) + L" " +
                      take(info.bstrHelpFile) + L" " + std::to_wstring(info.dwHelpContext);
        com::Ptr<IErrorInfo> left;
        if (GetErrorInfo(0, left.out()) == S_OK && left) {
            BSTR description = nullptr;
            left->GetDescription(&description);
            o.errorLeft = take(description);
        }
        return o;
    }

    substitute::Host host_;
    HostBinding binding_{host_};
    com::Ptr<IDDDataModel> model_;
    com::Ptr<ITypeInfo> typeInfo_;
};

constexpr WORD kMethod = DISPATCH_METHOD;
constexpr WORD kMethodOrGet = DISPATCH_METHOD | DISPATCH_PROPERTYGET;

// The cases, with the arguments' names in reach (they would hide the host's interface types
// elsewhere).
namespace table {
using enum Pass;
const std::vector<Pass> kCompute = {Kernel, Model, Name, Obj};

// clang-format off
const Case kCases[] = {
    // Exactly the declared arguments: made directly.
    {"ComputeVarAttrs", L"ComputeVarAttrs", kMethod, kCompute},
    {"ComputeVarAttrs as method or get", L"ComputeVarAttrs", kMethodOrGet, kCompute},
    {"ComputeVarAttrs as method or put", L"ComputeVarAttrs", kMethod | DISPATCH_PROPERTYPUT,
     kCompute},
    {"ComputeVarAttrs without a result", L"ComputeVarAttrs", kMethod, kCompute, false, false},
    {"ComputeVarAttrs of an unregistered name", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, OtherName, Obj}},
    {"ComputeVarValidity", L"ComputeVarValidity", kMethod, kCompute},
    {"ComputeVarValidity with Obj Nothing", L"ComputeVarValidity", kMethod,
     {Kernel, Model, Name, ObjNothing}},
    {"ComputeVarValidity with Obj Nothing, no exception information", L"ComputeVarValidity",
     kMethod, {Kernel, Model, Name, ObjNothing}, false, true, false},
    {"ComputeVarAttrs with the kernel for Obj", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, Name, ObjKernel}},
    {"ComputeVarAttrs with Kernel Nothing", L"ComputeVarAttrs", kMethod,
     {Nothing, Model, Name, Obj}},
    {"ComputeVarAttrs with the kernel for ComponentModel", L"ComputeVarAttrs", kMethod,
     {Kernel, Kernel, Name, Obj}},
    {"ExecuteMethodBody of an unregistered name", L"ExecuteMethodBody", kMethod,
     {Kernel, Model, MethodName, Obj, Abort}},
    {"InitVariables", L"InitVariables", kMethod, {Model, List, List}},
    {"InitVariables with Nothing for the lists", L"InitVariables", kMethod,
     {Model, Nothing, Nothing}},
    {"GetCompilerAttrs", L"GetCompilerAttrs", kMethod, {}},
    // Anything else: left to DispInvoke.
    {"ComputeVarAttrs as a property get", L"ComputeVarAttrs", DISPATCH_PROPERTYGET, kCompute},
    {"ComputeVarAttrs as a property put", L"ComputeVarAttrs", DISPATCH_PROPERTYPUT, kCompute},
    {"ComputeVarAttrs with three arguments", L"ComputeVarAttrs", kMethod, {Kernel, Model, Name}},
    {"ComputeVarAttrs with five arguments", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, Name, Obj, Abort}},
    {"ComputeVarAttrs with a named argument", L"ComputeVarAttrs", kMethod, kCompute, true},
    {"ComputeVarAttrs with the name by value", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, NameByValue, Obj}},
    {"ComputeVarAttrs with a number for the name", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, Number, Obj}},
    {"ComputeVarAttrs with a null name reference", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, NullNameRef, Obj}},
    {"ComputeVarAttrs with Obj by value", L"ComputeVarAttrs", kMethod,
     {Kernel, Model, Name, ObjByValue}},
    {"ComputeVarAttrs with Empty for the kernel", L"ComputeVarAttrs", kMethod,
     {Empty, Model, Name, Obj}},
    {"ExecuteMethodBody with InAbort by value", L"ExecuteMethodBody", kMethod,
     {Kernel, Model, MethodName, Obj, AbortByValue}},
    {"an id no member has", nullptr, kMethod, kCompute},
};
// clang-format on
} // namespace table
using table::kCases;

const Case& caseNamed(std::string_view what) {
    for (const Case& c : kCases) {
        if (c.what == what) {
            return c;
        }
    }
    throw std::invalid_argument(std::string(what));
}

TEST_F(DispatchTest, EveryCallAnswersAsDispInvokeDoes) {
    for (const Case& c : kCases) {
        const Outcome viaDispInvoke = run(c, false);
        const Outcome viaInvoke = run(c, true);
        EXPECT_EQ(viaInvoke, viaDispInvoke) << c.what;
        if (viaInvoke.journal != viaDispInvoke.journal) {
            for (std::size_t i = 0; i < viaInvoke.journal.size(); ++i) {
                EXPECT_EQ(viaInvoke.journal[i],
                          i < viaDispInvoke.journal.size() ? viaDispInvoke.journal[i] : "")
                    << c.what << ", host call " << i + 1;
            }
        }
    }
}

// A member that computes something makes host calls, and one that fails reports why: the table
// above compares more than silence.
TEST_F(DispatchTest, TheCasesComputeAndFail) {
    const Outcome computed = run(caseNamed("ComputeVarAttrs"), true);
    EXPECT_EQ(computed.hr, S_OK);
    EXPECT_FALSE(computed.journal.empty());
    EXPECT_EQ(computed.result, std::to_wstring(VT_DISPATCH) + L" the variable");
    const Outcome nothing = run(caseNamed("ComputeVarValidity with Obj Nothing"), true);
    EXPECT_EQ(nothing.hr, DISP_E_EXCEPTION);
    EXPECT_NE(nothing.exception.find(L"Obj is Nothing"), std::wstring::npos) << nothing;
}

} // namespace
} // namespace comtest

namespace comtest {
namespace {

// Obj of an outer call that, on the first call the component makes on it, has the same data
// model compute another item: a host that calls back into the component from within a host call.
class Reentering final : public IDispatch {
  public:
    Reentering(IDispatch* inner, std::function<void()> callBack)
        : inner_(com::Ptr<IDispatch>::share(inner)), callBack_(std::move(callBack)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        // The host interfaces the component asks for, answered for the object as the host's.
        void* offered = nullptr;
        const HRESULT hr = inner_->QueryInterface(iid, &offered);
        if (SUCCEEDED(hr)) {
            static_cast<IUnknown*>(offered)->Release();
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return hr;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs_; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        return inner_->GetTypeInfoCount(count);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override {
        return inner_->GetTypeInfo(index, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid,
                                            DISPID* ids) override {
        return inner_->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags,
                                     DISPPARAMS* params, VARIANT* result, EXCEPINFO* info,
                                     UINT* argError) override {
        if (auto callBack = std::exchange(callBack_, nullptr)) {
            callBack();
        }
        return inner_->Invoke(id, iid, lcid, flags, params, result, info, argError);
    }

  private:
    com::Ptr<IDispatch> inner_;
    std::function<void()> callBack_;
    ULONG refs_ = 1;
};

// Each of the two calls computes its own item: the inner one, with a longer name, does not
// disturb the outer one's arguments, and both items get their definitions.
TEST_F(DispatchTest, AHostCallingBackComputesEachItemOnce) {
    const auto variable = [&](const char16_t* item) {
        return dynamic_cast<substitute::Variable*>(host_.item(host::kVariableKind, item).get());
    };
    auto kernel = toCom(host_.kernel());
    auto model = toCom(host_.componentModel());
    auto upper = toCom(host_.item(host::kVariableKind, u"upper_range_value"));
    auto lower = toCom(host_.item(host::kVariableKind, u"lower_range_value"));
    ASSERT_TRUE(variable(u"upper_range_value") && variable(u"lower_range_value"));
    const auto compute = [&](const wchar_t* item, IDispatch* obj) {
        BSTR name = SysAllocString(item);
        IDispatch* result = nullptr;
        const HRESULT hr = model_->ComputeVarAttrs(static_cast<Kernel*>(kernel.get()),
                                                   static_cast<ComponentModel*>(model.get()), &name,
                                                   &obj, &result);
        if (result != nullptr) {
            result->Release();
        }
        const std::wstring after(name, SysStringLen(name));
        SysFreeString(name);
        return std::make_pair(hr, after);
    };
    // The labels each item gets from a call of its own, then forgotten.
    ASSERT_EQ(compute(L"upper_range_value", upper.get()).first, S_OK);
    ASSERT_EQ(compute(L"lower_range_value", lower.get()).first, S_OK);
    const auto upperLabel = variable(u"upper_range_value")->label;
    const auto lowerLabel = variable(u"lower_range_value")->label;
    ASSERT_TRUE(upperLabel && lowerLabel);
    ASSERT_NE(*upperLabel, *lowerLabel);
    variable(u"upper_range_value")->label.reset();
    variable(u"lower_range_value")->label.reset();

    std::pair<HRESULT, std::wstring> unknown{E_FAIL, L""};
    std::pair<HRESULT, std::wstring> inner{E_FAIL, L""};
    Reentering outerObj(upper.get(), [&] {
        unknown = compute(L"a_name_longer_than_any_the_outer_call_has_seen", lower.get());
        inner = compute(L"lower_range_value", lower.get());
    });
    const auto outer = compute(L"upper_range_value", &outerObj);
    EXPECT_EQ(outer, std::make_pair(S_OK, std::wstring(L"upper_range_value")));
    EXPECT_EQ(unknown.first, S_OK);
    EXPECT_EQ(inner, std::make_pair(S_OK, std::wstring(L"lower_range_value")));
    EXPECT_EQ(variable(u"upper_range_value")->label, upperLabel);
    EXPECT_EQ(variable(u"lower_range_value")->label, lowerLabel);
}

} // namespace
} // namespace comtest
