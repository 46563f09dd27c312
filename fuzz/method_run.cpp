// Answers, response codes, cancels, abort points and InAbort into method execution: one
// method body runs against a scripted context fed from the input. A body may fail with a host
// error; it must never crash, leak or run for ever.
#include <fuzzer/FuzzedDataProvider.h>

#include "loaded_host.h"
#include "substitute/host.h"
#include "values.h"

namespace {

// Gives up after a number of checked services, so that a body that loops until the user
// aborts ends even when it runs as an abort method (which ignores Status).
class Budget final : public substitute::Operator {
  public:
    explicit Budget(FuzzedDataProvider& in) : in_(in) {}
    bool acknowledge(const std::u16string& /*prompt*/) override { return in_.ConsumeBool(); }
    bool select(const std::u16string& /*prompt*/, const std::vector<std::u16string>& /*options*/,
                std::int32_t& choice) override {
        choice = in_.ConsumeIntegralInRange(-2, 4);
        return in_.ConsumeBool();
    }
    bool enterValue(const std::u16string& /*prompt*/, double& value) override {
        value = fuzz::consumeNumber(in_);
        return in_.ConsumeBool();
    }
    void delay(std::int32_t /*seconds*/, const std::u16string& /*prompt*/) override {}
    void responseStatus(std::int16_t /*command*/, std::uint8_t /*code*/,
                        const std::u16string& /*text*/) override {}
    void sent(std::int16_t /*command*/, std::optional<std::int16_t> /*transaction*/,
              std::uint8_t /*code*/) override {}
    bool abortRequested() override {
        if (++checks_ > 60) {
            throw host::Error(host::kFail, u"The person gave up");
        }
        return in_.ConsumeBool();
    }

  private:
    FuzzedDataProvider& in_;
    int checks_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::LoadedHost loaded;
    substitute::Host& host = loaded.host;
    FuzzedDataProvider in(data, size);
    host.restoreValues(loaded.values);
    host.methodLog() = {};
    auto& script = host.script();
    script = {};

    const auto& method =
        loaded.methods.at(in.ConsumeIntegralInRange<std::size_t>(0, loaded.methods.size() - 1));
    const bool inAbort = in.ConsumeBool();
    const bool person = in.ConsumeBool();
    script.abortAtCheckedService = in.ConsumeIntegralInRange(1, 40);
    script.localValueResult = in.ConsumeIntegralInRange(-1, 2);
    for (int i = in.ConsumeIntegralInRange(0, 6); i > 0; --i) {
        script.answers.push_back(fuzz::consumeNumber(in));
    }
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        const auto command = static_cast<std::int16_t>(
            in.PickValueInArray({0,  1,  2,  3,  6,  15, 34, 35,  36,  37,  38,  40,
                                 42, 43, 44, 45, 46, 48, 59, 108, 109, 142, 144, 145}));
        script.responseCodes[command] = in.ConsumeIntegral<std::uint8_t>();
    }
    for (int i = in.ConsumeIntegralInRange(0, 4); i > 0; --i) {
        const auto& name = loaded.variables.at(
            in.ConsumeIntegralInRange<std::size_t>(0, loaded.variables.size() - 1));
        host.setValue(name, fuzz::consumeVariant(in));
    }
    if (in.ConsumeBool()) {
        host.recorder().failAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 300));
    } else if (in.ConsumeBool()) {
        host.recorder().nothingAt(in.ConsumeIntegralInRange<std::uint64_t>(1, 300));
    }
    Budget budget(in);
    // Without a person the scripted abort point ends every loop; with InAbort a person with a
    // budget is needed, since Status is then ignored.
    if (person || inAbort) {
        script.person = &budget;
    }
    if (inAbort) {
        script.abortAtCheckedService = 0; // the person's budget is then asked at every check
    }
    try {
        host.runMethod(method, inAbort ? dd::kTrue : dd::kFalse);
    } catch (const host::Error&) {
    }
    host.recorder().failAt(0);
    script = {};
    return 0;
}
