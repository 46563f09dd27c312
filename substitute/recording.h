// The recording half of every substitute object, expanded from the contract's rows
// (host/contract.def): Recording<I, Self> implements each member of interface I by writing it
// to the journal through the Recorder (its access, name and arguments in order, and the result
// of a get) and then handing it to the object `Self`, which keeps the value. Self says how, one
// hook per member, found by the member's name:
//
//   auto& field(Tag<"Label">)      the field a plain put stores (an indexed put stores
//                                  field[index]) and a plain get returns;
//   R give(Tag<"ItemOf">, args)    the result of a get computed from its arguments;
//   void keep(Tag<"Add">, args)    what a put or a call does after it is recorded;
//   R serve(Tag<"Value">, args)    the whole member, recording included, for the few that
//                                  count or check before they record.
//
// A member without a hook does not compile.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "host/contract.h"
#include "host/host.h"
#include "substitute/recorder.h"

namespace substitute {

// Base of every substitute object: the recorder it reports to, and its host class name.
template <class First, class... More>
class Hosted : public host::Implements<First, More...>, public Tracked {
  public:
    explicit Hosted(const RecorderRef& recorder) : recorder_(recorder) {}
    [[nodiscard]] std::string_view TypeName() const noexcept override { return First::kName; }
    // Answers the recorder's private identifier too, so that naming an object in the journal
    // finds its serial number without a run-time type search.
    [[nodiscard]] void* Interface(const host::Guid& iid) noexcept override {
        if (void* found = host::Implements<First, More...>::Interface(iid)) {
            return found;
        }
        return iid == Tracked::kTrackedIid ? static_cast<Tracked*>(this) : nullptr;
    }

  protected:
    [[nodiscard]] Recorder& rec() const { return *recorder_; }
    [[nodiscard]] const RecorderRef& recorder() const { return recorder_; }

  private:
    RecorderRef recorder_;
};

// A member's name as a template argument.
template <std::size_t N> struct MemberName {
    consteval MemberName(const char (&name)[N]) { std::copy_n(name, N, text); }
    [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
    char text[N]{};
};

// The tag by which a hook names its member.
template <MemberName N> struct Tag {};

namespace recording {

using host::contract::Access;

// The journal's access of a contract member (For Each reads the enumerator: a get).
constexpr substitute::Access journalAccess(Access how) {
    switch (how) {
    case Access::Let:
        return substitute::Access::Let;
    case Access::Set:
        return substitute::Access::Set;
    case Access::Call:
        return substitute::Access::Call;
    case Access::Get:
    case Access::Each:
        break;
    }
    return substitute::Access::Get;
}

constexpr std::string_view kMemberOpen = R"(,"member":")";
constexpr std::string_view kAccessOpen = R"(","access":")";

// `","member":"Label","access":"let"` in Size characters. The name's letters are copied one by
// one: a view into the template argument itself is not a constant every compiler accepts.
template <MemberName N, substitute::Access A, std::size_t Size>
constexpr std::array<char, Size> composeMemberLine() {
    const std::string_view access = substitute::kAccessNames[static_cast<int>(A)];
    std::array<char, Size> text{};
    auto* out = std::copy(kMemberOpen.begin(), kMemberOpen.end(), text.begin());
    for (std::size_t i = 0; i + 1 < sizeof(N.text); ++i) {
        *out++ = N.text[i];
    }
    out = std::copy(kAccessOpen.begin(), kAccessOpen.end(), out);
    out = std::copy(access.begin(), access.end(), out);
    *out = '"';
    return text;
}

// A member's journal text after the object, `","member":"Label","access":"let"`, composed at
// compile time so that a journal line takes it in one copy.
template <MemberName N, substitute::Access A> struct MemberLine {
    static constexpr std::size_t kSize = kMemberOpen.size() + (sizeof(N.text) - 1) +
                                         kAccessOpen.size() +
                                         substitute::kAccessNames[static_cast<int>(A)].size() + 1;
    static constexpr std::array<char, kSize> kText = composeMemberLine<N, A, kSize>();
    static constexpr MemberTail kTail{std::string_view(kText.data(), kText.size())};
};

template <class F, class V> void store(Recorder& /*rec*/, F& field, const V& value) {
    static_assert(!std::is_same_v<F, std::u16string_view>, "a text is kept in the text store");
    field = value;
}
template <class F, class K, class V>
void store(Recorder& /*rec*/, F& field, const K& index, const V& value) {
    field[index] = value;
}
// A text the object keeps: a view of the host's copy.
inline void store(Recorder& rec, std::u16string_view& field, std::u16string_view value) {
    field = rec.keepText(value);
}
inline void store(Recorder& rec, std::optional<std::u16string_view>& field,
                  std::u16string_view value) {
    field = rec.keepText(value);
}

// One member of a substitute object: recorded, then handed to the object's hook.
template <Access How, MemberName N, class R, class Self, class... A>
R handle(Self& self, Recorder& rec, const A&... args) {
    constexpr Tag<N> tag{};
    constexpr MemberTail line = MemberLine<N, journalAccess(How)>::kTail;
    if constexpr (requires { self.serve(tag, args...); }) {
        return self.serve(tag, args...);
    } else if constexpr (How == Access::Each) {
        const auto& items = self.field(tag);
        rec.get(self, line, static_cast<std::int32_t>(items.size()));
        return static_cast<R>(items);
    } else if constexpr (How == Access::Get) {
        if constexpr (requires { self.give(tag, args...); }) {
            return rec.get(self, line, static_cast<R>(self.give(tag, args...)), args...);
        } else {
            static_assert(sizeof...(A) == 0, "an indexed get needs a give hook");
            return rec.get(self, line, static_cast<R>(self.field(tag)));
        }
    } else {
        static_assert(std::is_void_v<R>, "a call with a result needs a serve hook");
        rec.note(self, line, args...);
        if constexpr (requires { self.keep(tag, args...); }) {
            self.keep(tag, args...);
        } else {
            store(rec, self.field(tag), args...);
        }
    }
}

// The contract's names as the rows spell them.
using host::Object;
using host::Ref;
using host::Variant;
#define HOST_INTERFACE(Name, Origin, Iid) using host::Name;
#define HOST_CLASS(Name, Origin, Iid, Clsid) using host::Name;
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)
#define HOST_END(Name)
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END

template <class I, class Self> class Recording;

#define HOST_INTERFACE(Name, Origin, Iid)                                                          \
    template <class Self> class Recording<Name, Self> : public Hosted<Name> {                      \
      public:                                                                                      \
        using Hosted<Name>::Hosted;
#define HOST_CLASS(Name, Origin, Iid, Clsid) HOST_INTERFACE(Name, Origin, Iid)
#define HOST_MEMBER(Interface, How, Name, Result, Params, Passing)                                 \
    Result HOST_CPP_NAME(How, Name)(HOST_PARAMS Params) override {                                 \
        return handle<Access::How, #Name, Result>(static_cast<Self&>(*this),                       \
                                                  this->rec() HOST_ARGS Params);                   \
    }
#define HOST_END(Name)                                                                             \
    }                                                                                              \
    ;
#include "host/contract.def"
#undef HOST_INTERFACE
#undef HOST_CLASS
#undef HOST_MEMBER
#undef HOST_END

} // namespace recording

using recording::Recording;

} // namespace substitute
