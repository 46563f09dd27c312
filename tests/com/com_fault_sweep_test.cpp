// The fault sweep of the native tests (tests/foundation/fault_sweep.h) through the DLL: every
// data-model member, called through IDDDataModel on a substitute host behind IDispatch, with a
// host call failing (or giving Nothing) at each sampled position. A faulted call fails the
// member with the host's own code and text; afterwards a clean call makes the same host calls
// as before, no host object is left behind and the DLL holds no object of its own any more.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "com_session.h"
#include "component/com/identifiers.h"
#include "host_types.h"
#include "tests/foundation/fault_sweep.h"

namespace comtest {
namespace {

using fault_sweep::Subject;
using fault_sweep::Totals;
using host::Ref;

using ComAttribute = HRESULT (STDMETHODCALLTYPE IDDDataModel::*)(Kernel*, ComponentModel*, BSTR*,
                                                                 IDispatch**, IDispatch**);
using ComValidity = HRESULT (STDMETHODCALLTYPE IDDDataModel::*)(Kernel*, ComponentModel*, BSTR*,
                                                                IDispatch**, VARIANT_BOOL*);
using ComInit = HRESULT (STDMETHODCALLTYPE IDDDataModel::*)(ComponentModel*, ItemList*, ItemList*);

// A row of the sweep table: the member's name, the kind of item it is called with, and a pointer
// to the member under one of two signatures. Each row sets exactly one of the two pointers.
// callCompute calls attributes when it is set and validity otherwise.
struct ComputeRow {
    const char* member;
    host::ItemKind kind;
    ComAttribute attributes = nullptr;
    ComValidity validity = nullptr;
};
// clang-format off
const ComputeRow kComputeMembers[] = {
    {"ComputeVarAttrs",            host::kVariableKind,        &IDDDataModel::ComputeVarAttrs},
    {"ComputeVarType",             host::kVariableKind,        &IDDDataModel::ComputeVarType},
    {"ComputeVarValidity",         host::kVariableKind,        nullptr, &IDDDataModel::ComputeVarValidity},
    {"ComputeCmdAttrs",            host::kCommandKind,         &IDDDataModel::ComputeCmdAttrs},
    {"ComputeMenuAttrs",           host::kMenuKind,            &IDDDataModel::ComputeMenuAttrs},
    {"ComputeMethodAttrs",         host::kMethodKind,          &IDDDataModel::ComputeMethodAttrs},
    {"ComputeMethodValidity",      host::kMethodKind,          nullptr, &IDDDataModel::ComputeMethodValidity},
    {"ComputeRefreshSpecifier",    host::kRefreshRelationKind, &IDDDataModel::ComputeRefreshSpecifier},
    {"ComputeUnitSpecifier",       host::kUnitRelationKind,    &IDDDataModel::ComputeUnitSpecifier},
    {"ComputeArrayAttrs",          host::kItemArrayKind,       &IDDDataModel::ComputeArrayAttrs},
    {"ComputeCollectionAttrs",     host::kCollectionKind,      &IDDDataModel::ComputeCollectionAttrs},
    {"ComputeEditDisplayAttrs",    host::kEditDisplayKind,     &IDDDataModel::ComputeEditDisplayAttrs},
    {"ComputeWriteAsOneSpecifier", host::kRefreshRelationKind, &IDDDataModel::ComputeWriteAsOneSpecifier},
};
// clang-format on

template <class I> I* as(const com::Ptr<IDispatch>& d) {
    // Only the static type of the pointer changes: there is no QueryInterface and no AddRef. The
    // object behind d must therefore implement I, and the returned pointer is good only while d
    // holds its reference.
    return static_cast<I*>(d.get());
}

// A failed member as the sweep expects it: host::Error with the code and the description.
void check(HRESULT hr) {
    // A success code returns without throwing. A failure becomes the exception the sweep expects,
    // its description taken from the error information left behind (lastError) and copied one wide
    // character at a time into UTF-16.
    if (FAILED(hr)) {
        const std::wstring description = lastError().second;
        throw host::Error(static_cast<std::int32_t>(hr),
                          std::u16string(description.begin(), description.end()));
    }
}

// One call of a Compute member through COM, the host's objects handed over as IDispatch.
void callCompute(IDDDataModel* model, substitute::Host& host, const ComputeRow& row,
                 const std::u16string& name, const Ref<host::Object>& item) {
    // The binding and the three converted objects are locals, so they stay alive across the call
    // to the member and are destroyed on return, also when check throws.
    HostBinding binding(host);
    auto kernel = toCom(host.kernel());
    auto cm = toCom(host.componentModel());
    auto obj = toCom(item);
    // Built with an explicit length, so the empty name gives an empty BSTR rather than a null one.
    // It is passed by address, so the member may replace it, and whatever it holds afterwards is
    // what gets freed below.
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(name.data()),
                                  static_cast<UINT>(name.size()));
    IDispatch* objArg = obj.get();
    // Obj is an in/out argument: the caller puts one reference in objArg for the member to keep or
    // swap, and gives that reference back after the call.
    objArg->AddRef();
    HRESULT hr = S_OK;
    if (row.attributes != nullptr) {
        // Starts null, so a member that leaves the result unset leaves nothing to release.
        IDispatch* result = nullptr;
        hr = (model->*row.attributes)(as<Kernel>(kernel), as<ComponentModel>(cm), &text, &objArg,
                                      &result);
        if (result != nullptr) {
            result->Release();
        }
    } else {
        // Only the HRESULT matters to the sweep; the answer itself is never looked at.
        VARIANT_BOOL valid = VARIANT_FALSE;
        hr = (model->*row.validity)(as<Kernel>(kernel), as<ComponentModel>(cm), &text, &objArg,
                                    &valid);
    }
    // The member may have set objArg to Nothing, and then there is no reference left to give back.
    if (objArg != nullptr) {
        objArg->Release();
    }
    SysFreeString(text);
    // Checked only after the references and the BSTR are given back, so a faulted run that throws
    // here leaves nothing held by this function.
    check(hr);
}

// A sample of each kind's names: first, middle and last registered, and one not registered.
std::vector<std::u16string> sampleNames(const substitute::Host& host, host::ItemKind kind) {
    // Takes positions 0, size/2 and size-1 and skips repeats. One registered name gives one
    // sample, two names (positions 0, 1, 1) give two, and an empty list gives none.
    const auto all = host.names(kind);
    std::vector<std::u16string> out;
    if (!all.empty()) {
        for (const std::size_t at : {std::size_t{0}, all.size() / 2, all.size() - 1}) {
            if (std::find(out.begin(), out.end(), all[at]) == out.end()) {
                out.push_back(all[at]);
            }
        }
    }
    // Always appended, so every kind is swept at least once even when nothing of that kind is
    // registered.
    out.emplace_back(u"no_such_item");
    return out;
}

// The size of a sweep, in the test's output.
void report(const char* what, const Totals& totals) {
    // Each count is cast to unsigned long long so it matches its %llu conversion whatever integer
    // type Totals uses.
    std::printf("[  sweep   ] %s through COM: %llu cases, %llu faulted runs, %llu went on\n", what,
                static_cast<unsigned long long>(totals.subjects),
                static_cast<unsigned long long>(totals.runs),
                static_cast<unsigned long long>(totals.completed));
}

// Holds the live-object baseline and the DLL object, so each test can compare both once its hosts
// are gone.
class ComFaultSweep : public testing::Test {
  protected:
    void SetUp() override {
        // Taken before the DLL object and any host of the test exist, so the later comparison
        // covers everything the test made.
        baseline_ = substitute::liveObjects();
        model_ = create<IDDDataModel>(com::kClsidDataModel, com::kIidDataModel);
        ASSERT_TRUE(model_);
    }
    // No host object left behind, and the DLL can go once the test lets go of its object.
    void expectNothingLeft() {
        // The test's own reference goes first; otherwise the DLL object itself would still be
        // alive when canUnloadNow is asked.
        model_ = {};
        EXPECT_EQ(substitute::liveObjects(), baseline_) << "host objects leaked";
        EXPECT_EQ(session().canUnloadNow(), S_OK) << "the DLL still holds objects";
    }
    std::int64_t baseline_ = 0;
    com::Ptr<IDDDataModel> model_;
};

TEST_F(ComFaultSweep, ComputeMembersFailCleanlyThroughCom) {
    // The host lives in an inner block so it is destroyed before expectNothingLeft counts live
    // objects; left in scope, its objects would count as leaks.
    Totals totals;
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        for (const ComputeRow& row : kComputeMembers) {
            // One new item per row, made before that row's sweeps start and shared by every run of
            // the unregistered name.
            const Ref<host::Object> stranger = host.newItem(row.kind);
            for (const auto& name : sampleNames(host, row.kind)) {
                const bool registered = name != u"no_such_item";
                totals += fault_sweep::sweep(
                    Subject{std::string(row.member) + "(" + host::toUtf8(name) + ") through COM",
                            [&]() -> substitute::Host& {
                                if (registered) {
                                    host.freshen(row.kind, name);
                                }
                                return host;
                            },
                            [&](substitute::Host& h) {
                                // The registered item is looked up on the host passed in, which is
                                // the host the setup returned.
                                callCompute(model_.get(), h, row, name,
                                            registered ? h.item(row.kind, name) : stranger);
                            }});
            }
        }
    }
    report("Compute members", totals);
    // Fails a sweep that never faulted a single run.
    EXPECT_GT(totals.runs, 0U);
    expectNothingLeft();
}

TEST_F(ComFaultSweep, RegistrationsFailCleanlyThroughCom) {
    const ComInit members[] = {&IDDDataModel::InitVariables,    &IDDDataModel::InitCommands,
                               &IDDDataModel::InitCollections,  &IDDDataModel::InitMenus,
                               &IDDDataModel::InitEditDisplays, &IDDDataModel::InitMethods,
                               &IDDDataModel::InitRelations,    &IDDDataModel::InitArrays};
    Totals totals;
    {
        // Declared inside the block so the last host built is destroyed before expectNothingLeft.
        std::unique_ptr<substitute::Host> fresh;
        for (const ComInit init : members) {
            totals += fault_sweep::sweep(Subject{
                "Init member " + std::to_string(&init - members) + " through COM",
                [&]() -> substitute::Host& {
                    // The previous host is destroyed before the next is built, so at most one
                    // exists at a time and each run gets a host on which load was never called.
                    fresh.reset();
                    fresh = std::make_unique<substitute::Host>();
                    return *fresh;
                },
                [&](substitute::Host& h) {
                    // Every Init member gets the same three objects, whatever kind it registers:
                    // the component model and the command and relation lists.
                    HostBinding binding(h);
                    auto cm = toCom(h.componentModel());
                    auto commands = toCom(h.commandList());
                    auto relations = toCom(h.relationList());
                    check((model_.get()->*init)(as<ComponentModel>(cm), as<ItemList>(commands),
                                                as<ItemList>(relations)));
                }});
        }
    }
    report("Init members", totals);
    EXPECT_GT(totals.runs, 0U);
    expectNothingLeft();
}

// A few method bodies (a calibration, a readout, a download hook) to their twelfth checked
// service, each host call failing in turn.
TEST_F(ComFaultSweep, MethodBodiesFailCleanlyThroughCom) {
    Totals totals;
    {
        substitute::Host host;
        host.load();
        host.computeAll();
        // A snapshot of the values after computeAll. Each run restores it, so a faulted run that
        // changed values cannot change what the next run starts from.
        const auto values = host.values();
        for (const std::u16string name :
             {u"automatic_4mA", u"last_diag_meth", u"__QMX__pre_download"}) {
            // Ends the whole test if a named method is not registered, instead of sweeping with a
            // null item.
            ASSERT_TRUE(host.item(host::kMethodKind, name)) << host::toUtf8(name);
            totals += fault_sweep::sweep(Subject{
                host::toUtf8(name) + " through COM",
                [&]() -> substitute::Host& {
                    host.restoreValues(values);
                    // The log and the script are cleared and rebuilt before every run, so each run
                    // gets the same answers in the same order and stops at the same checked
                    // service.
                    host.methodLog() = {};
                    host.script() = {};
                    host.script().abortAtCheckedService = 12;
                    host.script().answers = {1, 2.5, 0, 1, 3.25, 0};
                    return host;
                },
                [&](substitute::Host& h) {
                    HostBinding binding(h);
                    auto kernel = toCom(h.kernel());
                    auto cm = toCom(h.componentModel());
                    auto obj = toCom(h.item(host::kMethodKind, name));
                    BSTR text = SysAllocString(reinterpret_cast<const OLECHAR*>(name.c_str()));
                    IDispatch* objArg = obj.get();
                    objArg->AddRef();
                    VARIANT_BOOL inAbort = VARIANT_FALSE;
                    const HRESULT hr = model_->ExecuteMethodBody(
                        as<Kernel>(kernel), as<ComponentModel>(cm), &text, &objArg, &inAbort);
                    objArg->Release();
                    SysFreeString(text);
                    check(hr);
                }});
        }
        // The script is cleared once the sweeps are done, before the host is destroyed at the end
        // of the block.
        host.script() = {};
    }
    report("method bodies", totals);
    EXPECT_GT(totals.runs, 0U);
    expectNothingLeft();
}

} // namespace
} // namespace comtest
