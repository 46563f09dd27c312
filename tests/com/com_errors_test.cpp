// What a host written in the host's automation language finds in Err.Number when a member
// fails: the language's run-time error for what the component raised (an argument that is
// Nothing or of the wrong class, a host object without the member called, a host class that
// cannot be created, a value of the wrong type or size), and the host's own code for what the
// host raised; each description says what was wrong.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "com_session.h"
#include "component/com/foreign.h"
#include "component/com/identifiers.h"
#include "host/run_time_errors.h"
#include "host_types.h"

namespace comtest {
namespace {

using host::runTimeError;
using host::RunTimeError;

// A host ComponentModel that fails every call in one way: no member of the name asked for, or
// Invoke answering `invoke` (for DISP_E_EXCEPTION: raising `raised` with its own text).
class FailingModel final : public IDispatch {
  public:
    // Read by GetIDsOfNames; a failing code makes every name unknown, while S_OK maps any name to
    // id 1.
    HRESULT names = S_OK;
    // Returned by every Invoke; DISP_E_EXCEPTION also fills the caller's exception information.
    HRESULT invoke = S_OK;
    // The scode reported with DISP_E_EXCEPTION; read only when invoke is DISP_E_EXCEPTION, and
    // each case that sets that also sets this.
    HRESULT raised = S_OK;

    // Offers itself for IUnknown, IDispatch and the host's ComponentModel interface, so the
    // component accepts it as a ComponentModel rather than failing with a type mismatch.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        const bool offered = iid == IID_IUnknown || iid == IID_IDispatch ||
                             iid == com::toGuid(host::ComponentModel::kIid);
        *out = offered ? static_cast<IDispatch*>(this) : nullptr;
        if (!offered) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The object lives on the stack and Release never deletes it; the count exists only for the
    // check at the end of the table test.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT /*index*/, LCID /*lcid*/,
                                          ITypeInfo** /*info*/) override {
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID /*iid*/, LPOLESTR* /*names*/, UINT /*count*/,
                                            LCID /*lcid*/, DISPID* ids) override {
        // Only the first id is written; the names themselves are never looked at.
        ids[0] = SUCCEEDED(names) ? 1 : DISPID_UNKNOWN;
        return names;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID /*id*/, REFIID /*iid*/, LCID /*lcid*/, WORD /*flags*/,
                                     DISPPARAMS* /*params*/, VARIANT* /*result*/, EXCEPINFO* info,
                                     UINT* /*argError*/) override {
        // The record is zeroed first, so the help file and other fields stay null and only source,
        // description and scode carry the host's error.
        if (invoke == DISP_E_EXCEPTION && info != nullptr) {
            *info = EXCEPINFO{};
            info->bstrSource = SysAllocString(L"HostApp");
            info->bstrDescription = SysAllocString(L"Raised by the host");
            info->scode = raised;
        }
        return invoke;
    }
    ULONG refs = 1;
};

// What a failed call leaves for the host: the HRESULT and the source and description of the
// thread's error information.
struct Outcome {
    HRESULT code;
    std::wstring source;
    std::wstring description;
};

class ErrorNumbers : public testing::Test {
  protected:
    void SetUp() override {
        host_.load();
        model_ = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
        ASSERT_TRUE(model_);
    }
    // The second argument is the host's command list and the third is Nothing; only the first
    // argument varies between cases.
    Outcome initVariables(IDispatch* componentModel) {
        auto commands = toCom(host_.commandList());
        const HRESULT hr = model_->InitVariables(static_cast<ComponentModel*>(componentModel),
                                                 static_cast<ItemList*>(commands.get()), nullptr);
        // Taken straight after the call, before any other call could replace the thread's error
        // information.
        const auto [source, description] = lastError();
        return {hr, source, description};
    }
    // Obj goes in by reference, so the member may replace it; the name and any result are freed
    // after the error is read.
    Outcome computeVarAttrs(const wchar_t* name, IDispatch* obj) {
        auto kernel = toCom(host_.kernel());
        auto cm = toCom(host_.componentModel());
        BSTR text = SysAllocString(name);
        IDispatch* result = nullptr;
        const HRESULT hr =
            model_->ComputeVarAttrs(static_cast<Kernel*>(kernel.get()),
                                    static_cast<ComponentModel*>(cm.get()), &text, &obj, &result);
        const auto [source, description] = lastError();
        SysFreeString(text);
        if (result != nullptr) {
            result->Release();
        }
        return {hr, source, description};
    }
    substitute::Host host_;
    com::Ptr<IDDDataModel> model_;
};

TEST_F(ErrorNumbers, ForATableOfBadCalls) {
    FailingModel model;
    auto itemList = toCom(host_.commandList()); // an object, but no ComponentModel
    // clang-format off
    const struct {
        const char* what;
        std::function<Outcome()> call;
        HRESULT expected;
        std::wstring mentions; // part of the description
        // When false, no HostBinding exists for the call, and the component cannot create the
        // host's classes.
        bool bound = true;     // the host's classes can be created
    } cases[] = {
        {"ComponentModel is Nothing",
         [&] { return initVariables(nullptr); },
         runTimeError(RunTimeError::ObjectNotSet), L"Nothing was passed for ComponentModel"},
        {"Obj is Nothing",
         [&] { return computeVarAttrs(L"tag", nullptr); },
         runTimeError(RunTimeError::ObjectNotSet), L"Obj is Nothing"},
        {"an ItemList passed as ComponentModel",
         [&] { return initVariables(itemList.get()); },
         runTimeError(RunTimeError::TypeMismatch),
         L"ComponentModel does not offer the host interface ComponentModel "
         L"{06F7F2DA-823A-488E-BEE9-1B0CEA3A8AB8}"},
        {"the host object has no member Registry",
         [&] { model.names = DISP_E_UNKNOWNNAME; return initVariables(&model); },
         runTimeError(RunTimeError::NoSuchPropertyOrMethod), L"ComponentModel has no member Registry"},
        {"Registry cannot be reached as a property get",
         [&] { model.invoke = DISP_E_MEMBERNOTFOUND; return initVariables(&model); },
         runTimeError(RunTimeError::NoSuchPropertyOrMethod), L"ComponentModel member Registry"},
        {"the host refuses a value's type",
         [&] { model.invoke = DISP_E_TYPEMISMATCH; return initVariables(&model); },
         runTimeError(RunTimeError::TypeMismatch), L"ComponentModel member Registry"},
        {"the host finds a value too large",
         [&] { model.invoke = DISP_E_OVERFLOW; return initVariables(&model); },
         runTimeError(RunTimeError::Overflow), L"ComponentModel member Registry"},
        {"the host raises an error of its own",
         [&] {
             // The host's own code, not a language run-time error, is expected back unchanged as
             // the call's code, while the description is the host's text.
             model.invoke = DISP_E_EXCEPTION;
             model.raised = static_cast<HRESULT>(0x80041234);
             return initVariables(&model);
         },
         static_cast<HRESULT>(0x80041234), L"Raised by the host"},
        {"the host raises a run-time error",
         [&] {
             // A run-time error raised by the host keeps its number rather than being mapped
             // again.
             model.invoke = DISP_E_EXCEPTION;
             model.raised = runTimeError(RunTimeError::SubscriptOutOfRange);
             return initVariables(&model);
         },
         runTimeError(RunTimeError::SubscriptOutOfRange), L"Raised by the host"},
        {"the host's classes cannot be created",
         [&] { return initVariables(nullptr); },
         runTimeError(RunTimeError::CannotCreateObject), L"the host class Variable {", false},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Each case starts from a host object that answers everything; raised needs no reset,
        // since it is read only together with DISP_E_EXCEPTION.
        model.names = S_OK;
        model.invoke = S_OK;
        // Scoped to one iteration, so a binding made for one case never carries over to the next.
        std::optional<HostBinding> binding;
        if (c.bound) {
            binding.emplace(host_);
        }
        const Outcome outcome = c.call();
        EXPECT_EQ(outcome.code, c.expected) << c.what;
        // Every case names the component as the source, even when the host raised the error with
        // its own source.
        EXPECT_EQ(outcome.source, L"QMXVRS_V11070702.DDDataModel") << c.what;
        EXPECT_NE(outcome.description.find(c.mentions), std::wstring::npos)
            << c.what << ": "
            << std::string(outcome.description.begin(), outcome.description.end());
    }
    // Back at 1 after all cases means each reference the component took on the host object was
    // released.
    EXPECT_EQ(model.refs, 1U) << "every reference to the host object is given back";
}

// The same numbers reach a late-bound client: the exception it gets carries the run-time error.
TEST_F(ErrorNumbers, ReachLateBoundClientsAsTheExceptionsCode) {
    HostBinding binding(host_);
    auto d = create<IDispatch>(com::kClsidDataModel, IID_IDispatch);
    auto* name = const_cast<LPOLESTR>(L"InitVariables");
    DISPID id = 0;
    ASSERT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    // All three arguments are Nothing, so their reversed order in DISPPARAMS does not matter; the
    // first declared one, ComponentModel, is the one reported.
    VARIANT args[3];
    for (VARIANT& a : args) {
        V_VT(&a) = VT_DISPATCH;
        V_DISPATCH(&a) = nullptr;
    }
    DISPPARAMS params{args, nullptr, 3, 0};
    EXCEPINFO info{};
    // No result and no argument-error pointer are passed, so only the exception record reports the
    // failure.
    EXPECT_EQ(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, &info,
                        nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, runTimeError(RunTimeError::ObjectNotSet));
    EXPECT_EQ(std::wstring(info.bstrSource), L"QMXVRS_V11070702.DDDataModel");
    EXPECT_NE(std::wstring(info.bstrDescription).find(L"ComponentModel"), std::wstring::npos);
    // The caller owns the exception record's strings and frees all three, the help file too, even
    // when it was left null.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
}

} // namespace
} // namespace comtest
