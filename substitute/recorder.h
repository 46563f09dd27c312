// Every call the component makes into a substitute host object passes through the Recorder:
// it counts the call (so that a chosen call can be made to fail) and, while recording, writes
// it to the journal as one JSON line.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/variant.h"

namespace substitute {

enum class Access { Call, Get, Let, Set };

// Substitute objects carry a serial number, so that the journal names an object by identity
// even when another object later takes the same address.
class Tracked {
  public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();
    [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }
    // The identifier by which a substitute object answers host::Object::Interface with itself
    // as Tracked (not a host interface: no host asks for it).
    static constexpr host::Guid kTrackedIid = host::guid("{5E0B7A1C-3D42-4F6E-9A18-2C7D5B9E0F31}");
    // The object as Tracked, or nullptr for an object of another host.
    static const Tracked* of(const host::Object& obj) noexcept {
        return static_cast<const Tracked*>(const_cast<host::Object&>(obj).Interface(kTrackedIid));
    }

  private:
    friend class Recorder;
    std::uint64_t serial_;
    // The object's number among its class in the journal that last named it ("Variable#3"),
    // so that naming it again costs no look-up, and its numbers in journals that named it
    // before (rare: two journals open at once). Each journal has a number of its own.
    mutable std::uint64_t namedIn_ = 0;
    mutable int number_ = 0;
    mutable std::array<char, 12> digits_{}; // number_ as text
    mutable std::uint8_t digitCount_ = 0;
    mutable std::vector<std::pair<std::uint64_t, int>> earlier_;
};

// Substitute objects alive in this process (leak checks).
std::int64_t liveObjects();

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<host::Ref<T>> : std::true_type {};

class Recorder {
  public:
    // A journal longer than this makes the next host call fail instead of filling the memory.
    static constexpr std::size_t kMaxJournalLines = 250000;

    Recorder();

    // Counts one host call; throws host::Error when it is the call chosen to fail.
    void enter();

    void log(const host::Object& obj, std::string_view member, Access access,
             const std::vector<host::Variant>& args,
             const std::optional<host::Variant>& result = std::nullopt);

    // True while calls go into the journal.
    [[nodiscard]] bool recording() const noexcept { return recording_ && suspended_ == 0; }

    // Writes one journal line while recording; `result` is nullptr for a member that returns
    // nothing. Nothing is built while not recording.
    template <class O, class R, class... A>
    void record(const O& obj, std::string_view member, Access access, const R* result,
                const A&... args) {
        if (!recording()) {
            return;
        }
        if constexpr (std::is_base_of_v<Tracked, O>) {
            begin(obj, &static_cast<const Tracked&>(obj), member, access);
        } else {
            begin(obj, Tracked::of(obj), member, access);
        }
        if constexpr (sizeof...(A) > 0) {
            *line_ += R"(,"args":[)";
            bool first = true;
            (appendArg(first, args), ...);
            *line_ += ']';
        }
        if (result != nullptr) {
            *line_ += R"(,"result":)";
            renderTo(*line_, *result);
        }
        finish();
    }

    // Shorthands: count, then record; the result is passed through.
    template <class O, class R, class... A>
    R get(const O& obj, std::string_view member, R result, const A&... args) {
        enter();
        result = orNothing(std::move(result));
        record(obj, member, Access::Get, &result, args...);
        return result;
    }
    template <class O, class... A>
    void let(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Let, static_cast<const host::Variant*>(nullptr), args...);
    }
    template <class O, class... A>
    void set(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Set, static_cast<const host::Variant*>(nullptr), args...);
    }
    template <class O, class... A>
    void call(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Call, static_cast<const host::Variant*>(nullptr), args...);
    }
    void call(const host::Object& obj, std::string_view member,
              const std::vector<host::Variant>& args) {
        enter();
        log(obj, member, Access::Call, args);
    }
    template <class R>
    R call(const host::Object& obj, std::string_view member, const std::vector<host::Variant>& args,
           R result) {
        enter();
        result = orNothing(std::move(result));
        log(obj, member, Access::Call, args, host::Variant(result));
        return result;
    }

    // Recording on or off; a new recording starts a new journal with new object numbers.
    void startRecording();
    void stopRecording() { recording_ = false; }
    // Forgets the journal and the objects it named (the host calls this when it goes away,
    // so that no object named in a journal outlives it).
    void reset();
    // The journal, one JSON text per line.
    [[nodiscard]] std::vector<std::string> journal() const;
    // The same as one text, each line ended by a newline.
    [[nodiscard]] std::string journalText() const;

    // The Nth counted call from now (1 = the next one) throws; 0 disarms.
    void failAt(std::uint64_t n) {
        failAt_ = n;
        nothingAt_ = 0;
        counted_ = 0;
    }
    // The Nth counted call from now, if it returns an object, returns Nothing instead (a host
    // that has no such object); 0 disarms.
    void nothingAt(std::uint64_t n) {
        nothingAt_ = n;
        failAt_ = 0;
        counted_ = 0;
    }
    // The result of the call just entered: Nothing when this is the call chosen to give Nothing.
    template <class R> R orNothing(R result) const {
        if (suspended_ == 0 && nothingAt_ != 0 && counted_ == nothingAt_) {
            if constexpr (IsRef<R>::value) {
                return R();
            } else if constexpr (std::is_same_v<R, host::Variant>) {
                if (result.template holds<host::Ref<host::Object>>()) {
                    return host::Ref<host::Object>();
                }
            }
        }
        return result;
    }
    [[nodiscard]] std::uint64_t counted() const { return counted_; }

    // While suspended (the host calling into the component on its own behalf) calls are
    // neither counted nor journaled.
    class Suspend {
      public:
        explicit Suspend(Recorder& r) : r_(r) { ++r_.suspended_; }
        ~Suspend() { --r_.suspended_; }
        Suspend(const Suspend&) = delete;
        Suspend& operator=(const Suspend&) = delete;

      private:
        Recorder& r_;
    };

    // The journal form of one value ({"I2":1}, "text", {"obj":"Variable#1"}, ...).
    std::string render(const host::Variant& value);
    // The same, appended to `out`; texts and objects are written without making a Variant.
    void renderTo(std::string& out, const host::Variant& value);
    void renderTo(std::string& out, std::u16string_view text);
    void renderTo(std::string& out, const std::u16string& text) {
        renderTo(out, std::u16string_view(text));
    }
    template <class T> void renderTo(std::string& out, const host::Ref<T>& obj) {
        if (obj) {
            appendObject(out, obj.get());
        } else {
            out += "null";
        }
    }
    template <class T> void renderTo(std::string& out, const T& value) {
        renderTo(out, host::Variant(value));
    }

  private:
    template <class T> void appendArg(bool& first, const T& value) {
        if (!first) {
            *line_ += ',';
        }
        first = false;
        renderTo(*line_, value);
    }
    // The journal name of an object, numbered on first sight ("Variable#3").
    void appendName(std::string& out, const host::Object& obj, const Tracked* tracked);
    [[nodiscard]] int numberOf(const host::Object& obj, const Tracked& tracked);
    [[nodiscard]] int nextNumber(std::string_view cls);
    void appendObject(std::string& out, const host::Object* obj);
    void begin(const host::Object& obj, const Tracked* tracked, std::string_view member,
               Access access);
    void finish();

    bool recording_ = false;
    int suspended_ = 0;
    std::uint64_t failAt_ = 0;
    std::uint64_t nothingAt_ = 0;
    std::uint64_t counted_ = 0;
    // The lines in blocks of about 64 KiB, each line ended by a newline and written in place
    // into the last block (line_; from lineStart_, until finish): recording a call allocates
    // nothing but a new block now and then, and a long journal is never copied to grow.
    std::vector<std::string> blocks_;
    std::string* line_ = nullptr;
    std::size_t lineStart_ = 0;
    bool lineOpen_ = false;
    std::size_t lines_ = 0;
    std::uint64_t journalNumber_; // names substitute objects carry for this journal
    std::unordered_map<const host::Object*, std::string> foreign_; // objects not of this host
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> perClass_;
    // Foreign objects named in this journal are kept alive so that their addresses stay unique.
    std::vector<host::Ref<host::Object>> seen_;
};

// JSON text of a UTF-16 string, quotes included.
std::string jsonString(std::u16string_view text);
// The same, appended to `out`.
void appendJsonString(std::string& out, std::u16string_view text);

} // namespace substitute
