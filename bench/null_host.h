// A host whose members do nothing, for measuring what the component itself costs. Every
// object the component can reach in a data-model walk is here, one class per host interface.
// With a Trace attached, every call is noted (the object, the member and a copy of the
// arguments), so that the same calls can be replayed later without the component: the floor
// the component's own cost is measured against.
#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/host.h"

namespace bench {

using host::Ref;

// The host calls of one run, in order, replayable.
class Trace {
  public:
    struct Call {
        Call() = default;
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        virtual ~Call() = default;
        virtual void replay() = 0;
    };

    template <class I, class R, class... P, class... A>
    void note(I* target, R (I::*member)(P...), A&&... args) {
        calls_.push_back(
            std::make_unique<Noted<I, R, P...>>(target, member, std::forward<A>(args)...));
    }

    // Makes every noted call again, in order, through the host interface it was made on.
    void replay() const {
        for (const auto& call : calls_) {
            call->replay();
        }
    }
    [[nodiscard]] std::size_t size() const { return calls_.size(); }

  private:
    template <class I, class R, class... P> struct Noted final : Call {
        template <class... A>
        Noted(I* t, R (I::*m)(P...), A&&... a)
            : target(t), member(m), args(std::forward<A>(a)...) {}
        void replay() override {
            std::apply([this](auto&... a) { static_cast<void>((target->*member)(a...)); }, args);
        }
        I* target; // a shared object, alive for the process
        R (I::*member)(P...);
        std::tuple<std::decay_t<P>...> args;
    };
    std::vector<std::unique_ptr<Call>> calls_;
};

// The trace that calls are noted in, or none.
Trace* tracing();
void setTracing(Trace* trace);

// The host's component library. Shared: every Create answers one object per class, made once
// (the host allocates nothing during a walk). Fresh: every Create makes a new object.
class NullLibrary final : public host::Library {
  public:
    enum class Objects { Shared, Fresh };
    explicit NullLibrary(Objects objects);
    ~NullLibrary() override;
    Ref<host::Object> Create(const host::Guid& clsid, std::string_view name) override;

    // The objects a walk passes in: the Kernel, the ComponentModel, the two lists, and the item
    // object the Compute members fill for each kind.
    [[nodiscard]] const Ref<host::Kernel>& kernel() const { return kernel_; }
    [[nodiscard]] const Ref<host::ComponentModel>& componentModel() const { return model_; }
    [[nodiscard]] const Ref<host::ItemList>& list() const { return list_; }
    [[nodiscard]] Ref<host::Object> item(host::ItemKind kind) const;

  private:
    Objects objects_;
    Ref<host::Kernel> kernel_;
    Ref<host::ComponentModel> model_;
    Ref<host::ItemList> list_;
};

} // namespace bench
