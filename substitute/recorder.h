// Every call the component makes into a substitute host object passes through the Recorder:
// it counts the call (so that a chosen call can be made to fail) and, while recording, writes
// it to the journal as one JSON line.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/object.h"
#include "host/variant.h"
#include "substitute/text_store.h"

namespace substitute {

enum class Access { Call, Get, Let, Set };
// The access as a journal line names it, by Access.
inline constexpr std::array<std::string_view, 4> kAccessNames{"call", "get", "let", "set"};
// The most bytes one UTF-16 unit takes in a JSON string: "\u001f".
inline constexpr std::size_t kJsonMostPerUnit = 6;

// A member as its journal line names it after the object, `","member":"Label","access":"let"`,
// composed once for each member (see MemberLine in substitute/recording.h).
struct MemberTail {
    std::string_view text;
};

// Substitute objects carry a serial number, so that the journal names an object by identity
// even when another object later takes the same address. Their class names (TypeName) are
// constants of the program: the journal knows a class again by its name's address.
class Tracked {
  public:
    Tracked();
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked();
    [[nodiscard]] std::uint64_t serial() const noexcept { return serial_; }
    // Substitute objects take their memory from lists of freed blocks kept by size on each
    // thread: a walk makes thousands of small objects, and the next host makes the same again.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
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
    // The journal that last named the object (each journal has a number of its own) and the
    // object's name there in two parts, so that naming it again is two copies: its class's
    // `"obj":"Variable#`, kept by that journal (empty when the class name is too long for the
    // room), and its number's digits and closing quote, `3"`. Its numbers in journals that
    // named it before (rare: two journals open at once).
    mutable std::uint64_t namedIn_ = 0;
    mutable const char* classText_ = nullptr;
    mutable int number_ = 0;
    mutable std::uint8_t classSize_ = 0;
    mutable std::uint8_t digitCount_ = 0;
    mutable std::array<char, 12> digits_{};
    mutable std::unique_ptr<std::vector<std::pair<std::uint64_t, int>>> earlier_;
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
    [[gnu::always_inline]] void enter() {
        if (suspended_ > 0) {
            return;
        }
        if (recording_ && lines_ >= kMaxJournalLines) {
            journalFull();
        }
        // counted_ is at least 1 here, so a disarmed failAt_ (0) never matches.
        if (++counted_ == failAt_) {
            injectFailure();
        }
    }

    void log(const host::Object& obj, std::string_view member, Access access,
             const std::vector<host::Variant>& args,
             const std::optional<host::Variant>& result = std::nullopt);

    // True while calls go into the journal.
    [[nodiscard]] bool recording() const noexcept { return recording_ && suspended_ == 0; }

    // Writes one journal line while recording; `result` is nullptr for a member that returns
    // nothing. Nothing is built while not recording. The line's room is made once, for the most
    // it can take, and the line is then written without further checks.
    template <class O, class R, class... A>
    void record(const O& obj, std::string_view member, Access access, const R* result,
                const A&... args) {
        if (!recording()) {
            return;
        }
        const std::size_t need = kMemberRoom + member.size() + roomOf(result, args...);
        char* out = openLine(need);
        out = putName(out, need, obj);
        out = putMember(out, member, access);
        finish(out, need, result, args...);
    }
    template <class O, class R, class... A>
    void record(const O& obj, MemberTail member, const R* result, const A&... args) {
        if (!recording()) {
            return;
        }
        const std::size_t need = member.text.size() + roomOf(result, args...);
        char* out = openLine(need);
        out = putName(out, need, obj);
        out = copy(out, member.text);
        finish(out, need, result, args...);
    }

    // Shorthands: count, then record; the result is passed through. The member is its name
    // (with the access the shorthand says) or its composed MemberTail.
    template <class O, class R, class... A>
    R get(const O& obj, std::string_view member, R result, const A&... args) {
        enter();
        result = orNothing(std::move(result));
        record(obj, member, Access::Get, &result, args...);
        return result;
    }
    template <class O, class R, class... A>
    R get(const O& obj, MemberTail member, R result, const A&... args) {
        enter();
        result = orNothing(std::move(result));
        record(obj, member, &result, args...);
        return result;
    }
    template <class O, class... A>
    void let(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Let, kNoResult, args...);
    }
    template <class O, class... A>
    void set(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Set, kNoResult, args...);
    }
    template <class O, class... A>
    void call(const O& obj, std::string_view member, const A&... args) {
        enter();
        record(obj, member, Access::Call, kNoResult, args...);
    }
    // Counts and records a let, set or call whose tail names its access.
    template <class O, class... A> void note(const O& obj, MemberTail member, const A&... args) {
        enter();
        record(obj, member, kNoResult, args...);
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

    // The host's copy of a text one of its objects keeps (see TextStore): it lives as long as
    // the recorder, which every object of the host holds.
    [[nodiscard]] std::u16string_view keepText(std::u16string_view text) {
        return texts_.keep(text);
    }

    // The journal form of one value ({"I2":1}, "text", {"obj":"Variable#1"}, ...).
    std::string render(const host::Variant& value);

  private:
    static constexpr const host::Variant* kNoResult = nullptr;

    // The journal's text: lines written in place into blocks of 64 KiB or more. A line makes
    // its room when it opens; it runs from Text::lineStart in the last block, which ends at
    // Text::limit, and its end is stored in Text::out when it closes (or before naming a new
    // object, which may make more room). A line that does not fit is carried whole into a new
    // block, so a line never spans two blocks, and a long journal is never copied to grow.
    // A block of the usual size goes back to a few kept on the thread for the next journal:
    // handing 2 MB a walk back to the allocator let it give the memory back to the system,
    // and the next journal paid a page fault for every page again.
    struct BlockRelease {
        std::size_t capacity = 0;
        void operator()(char* bytes) const noexcept;
    };
    struct Block {
        std::unique_ptr<char[], BlockRelease> bytes;
        std::size_t size = 0; // of every block but the last, whose text ends at out_
    };
    // A block of `capacity` bytes, a kept one when there is one.
    static std::unique_ptr<char[], BlockRelease> newBlock(std::size_t capacity);
    struct Text {
        std::vector<Block> blocks;
        char* out = nullptr;
        char* limit = nullptr;
        char* lineStart = nullptr;
        bool lineOpen = false;
        [[nodiscard]] std::string_view last() const; // the finished lines of the last block
        [[nodiscard]] std::string join() const;      // every finished line
    };

    // Each class's count of named objects and its name as the journal writes it, `"obj":"Variable#`
    // (empty when too long for the room), and the count as the journal writes it, with the
    // closing quote, `12"`: counted on in the text itself, so that naming an object is copies.
    struct ClassName {
        static constexpr std::size_t kRoom = 48;
        static constexpr std::size_t kDigitsRoom = 12;
        int count = 0;
        std::uint8_t size = 0;
        std::uint8_t digitCount = 2;
        std::array<char, kRoom> text{};
        std::array<char, kDigitsRoom> digits{'0', '"'};
        // Counts one more object; returns its number.
        int advance();
    };

    // The most a line takes beside its member and values: `{`, the object's name, `,"args":[`,
    // `]`, `,"result":` and `}` with the newline.
    static constexpr std::size_t kNameRoom = ClassName::kRoom + ClassName::kDigitsRoom;
    static constexpr std::size_t kLineFixedRoom = 1 + kNameRoom + 9 + 1 + 10 + 2;
    // `,"member":"` + `","access":"` + the longest access + `"`.
    static constexpr std::size_t kMemberRoom = 11 + 12 + 4 + 1;
    // The most a number or an object takes: `{"I4":-2147483648}`, the shortest double in
    // `{"R8":...}`, `{` + name + `}`.
    static constexpr std::size_t kNumberRoom = 64;
    static constexpr std::size_t kIntegerRoom = 24;
    static constexpr std::size_t kRealRoom = kNumberRoom + 8;
    static constexpr std::size_t kObjectRoom = kNameRoom + 2;

    // The most each value takes in the journal (a comma before it included).
    static std::size_t roomFor(std::u16string_view text) {
        return text.size() * kJsonMostPerUnit + 3;
    }
    static std::size_t roomFor(const std::u16string& text) {
        return roomFor(std::u16string_view(text));
    }
    static std::size_t roomFor(const char16_t* text) { return roomFor(std::u16string_view(text)); }
    static constexpr std::size_t roomFor(std::int16_t /*value*/) { return kIntegerRoom; }
    static constexpr std::size_t roomFor(std::int32_t /*value*/) { return kIntegerRoom; }
    static constexpr std::size_t roomFor(std::uint8_t /*value*/) { return kIntegerRoom; }
    static constexpr std::size_t roomFor(float /*value*/) { return kRealRoom; }
    static constexpr std::size_t roomFor(double /*value*/) { return kRealRoom; }
    static constexpr std::size_t roomFor(bool /*value*/) { return kIntegerRoom; }
    template <class T> static constexpr std::size_t roomFor(const host::Ref<T>& /*obj*/) {
        return kObjectRoom + 1;
    }
    static std::size_t roomFor(const host::Variant& value);
    template <class T> static std::size_t roomFor(const T& value) {
        return roomFor(host::Variant(value));
    }
    // The most a line takes beside its object's name and member.
    template <class R, class... A> static std::size_t roomOf(const R* result, const A&... args) {
        return kLineFixedRoom + (std::size_t{0} + ... + roomFor(args)) +
               (result != nullptr ? roomFor(*result) : 0);
    }

    // Starts a line in room for `need` bytes: `{`. An unfinished line before it (its rendering
    // threw) is dropped.
    [[gnu::always_inline]] char* openLine(std::size_t need) {
        if (text_.lineOpen) {
            text_.out = text_.lineStart;
        }
        char* out = room(need);
        text_.lineStart = out;
        text_.lineOpen = true;
        *out = '{';
        return out + 1;
    }
    // JSON strings escape their line breaks, so a newline ends a line.
    [[gnu::always_inline]] void closeLine(char* out) {
        out[0] = '}';
        out[1] = '\n';
        text_.out = out + 2;
        text_.lineOpen = false;
        ++lines_;
    }
    template <std::size_t N> static char* copy(char* out, const char (&literal)[N]) {
        std::memcpy(out, literal, N - 1);
        return out + N - 1;
    }
    static char* copy(char* out, std::string_view text) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    // `","member":"Label","access":"let"` from the name and access.
    static char* putMember(char* out, std::string_view member, Access access);
    template <class R, class... A>
    void finish(char* out, std::size_t need, const R* result, const A&... args) {
        if constexpr (sizeof...(A) > 0) {
            out = copy(out, R"(,"args":[)");
            bool first = true;
            ((out = putArg(out, need, first, args)), ...);
            *out++ = ']';
        }
        if (result != nullptr) {
            out = copy(out, R"(,"result":)");
            out = put(out, need, *result);
        }
        closeLine(out);
    }
    template <class T> char* putArg(char* out, std::size_t need, bool& first, const T& value) {
        if (!first) {
            *out++ = ',';
        }
        first = false;
        return put(out, need, value);
    }

    // `"obj":"Variable#3"`: the journal name of an object, numbered on first sight.
    template <class O> char* putName(char* out, std::size_t need, const O& obj) {
        const Tracked* tracked = nullptr;
        if constexpr (std::is_base_of_v<Tracked, O>) {
            tracked = &obj;
        } else {
            tracked = Tracked::of(obj);
        }
        if (tracked != nullptr && tracked->namedIn_ == journalNumber_ && tracked->classSize_ != 0) {
            return copyName(out, *tracked);
        }
        return putNewName(out, need, obj, tracked);
    }
    // A copy of each whole room (the text and what follows it) is cheaper than a copy of the
    // text's own length.
    [[gnu::always_inline]] static char* copyName(char* out, const Tracked& tracked) {
        std::memcpy(out, tracked.classText_, ClassName::kRoom);
        out += tracked.classSize_;
        std::memcpy(out, tracked.digits_.data(), sizeof tracked.digits_);
        return out + tracked.digitCount_;
    }
    // Names an object the journal has not named yet, or one whose class name is too long for
    // the room, or one of another host. A name the line's room was not made for makes room for
    // itself, then for the rest of the line again.
    char* putNewName(char* out, std::size_t need, const host::Object& obj, const Tracked* tracked);
    [[nodiscard]] int numberOf(const host::Object& obj, const Tracked& tracked);

    // The values, as they appear in arguments and results, written at `out` in the room the
    // line made for them (`need`: the line's room, made again after naming a new object).
    char* put(char* out, std::size_t need, const host::Variant& value);
    static char* put(char* out, std::size_t need, std::u16string_view text);
    static char* put(char* out, std::size_t need, const std::u16string& text) {
        return put(out, need, std::u16string_view(text));
    }
    static char* put(char* out, std::size_t need, const char16_t* text) {
        return put(out, need, std::u16string_view(text));
    }
    static char* put(char* out, std::size_t need, std::int16_t value);
    static char* put(char* out, std::size_t need, std::int32_t value);
    static char* put(char* out, std::size_t need, std::uint8_t value);
    static char* put(char* out, std::size_t need, float value);
    static char* put(char* out, std::size_t need, double value);
    static char* put(char* out, std::size_t /*need*/, bool value) {
        // Each a literal of its own: a copy of known size.
        return value ? copy(out, R"({"BOOL":true})") : copy(out, R"({"BOOL":false})");
    }
    char* putObject(char* out, std::size_t need, const host::Object* obj);
    template <class T> char* put(char* out, std::size_t need, const host::Ref<T>& obj) {
        return putObject(out, need, obj.get());
    }
    // Anything else is written as the Variant it converts to.
    template <class T> char* put(char* out, std::size_t need, const T& value) {
        return put(out, need, host::Variant(value));
    }

    // Room for n more bytes at text_.out.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(text_.limit - text_.out) < n) {
            grow(n);
        }
        return text_.out;
    }
    void grow(std::size_t n);
    void append(std::string_view s) {
        std::memcpy(room(s.size()), s.data(), s.size());
        text_.out += s.size();
    }
    // One value alone (not in a line) at text_.out.
    void write(const host::Variant& value) {
        const std::size_t need = roomFor(value);
        text_.out = put(room(need), need, value);
    }

    [[noreturn]] void journalFull() const;
    [[noreturn]] void injectFailure() const;

    bool recording_ = false;
    int suspended_ = 0;
    std::uint64_t failAt_ = 0;
    std::uint64_t nothingAt_ = 0;
    std::uint64_t counted_ = 0;
    Text text_;
    std::size_t lines_ = 0;
    std::uint64_t journalNumber_; // names substitute objects carry for this journal
    std::unordered_map<const host::Object*, std::string> foreign_; // objects not of this host
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, ClassName, TextHash, std::equal_to<>> perClass_;
    // `constant`: the name is a constant of the program (a substitute object's), so that an
    // address it was found at before names it still.
    [[nodiscard]] ClassName& classNamed(std::string_view cls, bool constant);
    // The classes looked up last in this journal, by the address of the name their objects
    // give: a class's name is mostly one constant, and the map hashes the whole name. The name
    // is compared too, in case the address held another name before, unless it is a constant.
    struct RecentClass {
        const char* at = nullptr;
        const std::string* name = nullptr;
        ClassName* entry = nullptr;
    };
    std::array<RecentClass, 16> recentClasses_{};
    // Foreign objects named in this journal are kept alive so that their addresses stay unique.
    std::vector<host::Ref<host::Object>> seen_;
    TextStore texts_;
    friend class RecorderRef;
    std::size_t holders_ = 0; // the RecorderRefs that hold this recorder
};

// The host's Recorder, held by the host and by every object it made, so that it outlives them
// all. Counted without atomic operations, as the objects' own references are: a host and its
// objects are used by one thread at a time, and a walk makes thousands of objects, each of which
// takes a hold and lets it go.
class RecorderRef {
  public:
    RecorderRef() = default;
    // A new Recorder, held once.
    [[nodiscard]] static RecorderRef make() {
        RecorderRef r;
        r.recorder_ = new Recorder();
        r.recorder_->holders_ = 1;
        return r;
    }
    RecorderRef(const RecorderRef& other) noexcept : recorder_(other.recorder_) {
        if (recorder_ != nullptr) {
            ++recorder_->holders_;
        }
    }
    RecorderRef(RecorderRef&& other) noexcept
        : recorder_(std::exchange(other.recorder_, nullptr)) {}
    RecorderRef& operator=(RecorderRef other) noexcept {
        std::swap(recorder_, other.recorder_);
        return *this;
    }
    ~RecorderRef() {
        if (recorder_ != nullptr && --recorder_->holders_ == 0) {
            delete recorder_;
        }
    }
    [[nodiscard]] Recorder& operator*() const noexcept { return *recorder_; }
    [[nodiscard]] Recorder* operator->() const noexcept { return recorder_; }
    [[nodiscard]] Recorder* get() const noexcept { return recorder_; }

  private:
    Recorder* recorder_ = nullptr;
};

// JSON text of a UTF-16 string, quotes included.
std::string jsonString(std::u16string_view text);
// The same, appended to `out`.
void appendJsonString(std::string& out, std::u16string_view text);

} // namespace substitute
