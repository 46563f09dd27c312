// Reference counting of host objects: an object starts with one reference, which its maker owns;
// Ref<T>::adopt takes that reference over, Ref<T>::share adds one, and query<T> gives a reference
// of its own whichever way the object answers. Each case ends with no object left alive.
#include <gtest/gtest.h>

#include <type_traits>

#include "host/object.h"

namespace {

// Identifiers of two interfaces of these tests only.
struct Speaker : virtual host::Object {
    static constexpr host::Guid kIid = host::guid("{5B0D6C4E-2F7A-4C31-9E58-0A1B2C3D4E5F}");
};
struct Listener : virtual host::Object {
    static constexpr host::Guid kIid = host::guid("{6C1E7D5F-3A8B-4D42-8F69-1B2C3D4E5F60}");
};

int alive = 0;

// Counts the objects alive, so that a lost reference (a leak) or a missing one (an early end)
// shows.
struct Counted : host::Implements<Speaker> {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
};

struct CountedListener : Listener {
    CountedListener() { ++alive; }
    ~CountedListener() override { --alive; }
    CountedListener(const CountedListener&) = delete;
    CountedListener& operator=(const CountedListener&) = delete;
};

// Answers QueryInterface with a new object, handing over its first reference (as an adapter
// over a foreign object does); for Speaker it hands over an object that is not one.
struct Answering : host::Object {
    Answering() { ++alive; }
    ~Answering() override { --alive; }
    Answering(const Answering&) = delete;
    Answering& operator=(const Answering&) = delete;
    Object* QueryInterface(const host::Guid& iid) noexcept override {
        try {
            if (iid == Listener::kIid) {
                return new CountedListener;
            }
            return iid == Speaker::kIid ? new Answering : nullptr;
        } catch (...) {
            return nullptr; // as an adapter that cannot be made
        }
    }
};

// No implicit add-ref: a raw pointer becomes a Ref only by adopt or share.
static_assert(!std::is_constructible_v<host::Ref<Counted>, Counted*>);
static_assert(!std::is_convertible_v<Counted*, host::Ref<Counted>>);

class References : public ::testing::Test {
  protected:
    void SetUp() override { alive = 0; }
    void TearDown() override { EXPECT_EQ(alive, 0) << "objects left alive"; }
};

TEST_F(References, MadeObjectHasOneReferenceItsMakerOwns) {
    {
        auto made = host::make<Counted>();
        EXPECT_EQ(alive, 1);
        host::Ref<Counted> copy = made;
        made = nullptr;
        EXPECT_EQ(alive, 1) << "the copy still holds it";
    }
    EXPECT_EQ(alive, 0);
}

TEST_F(References, AdoptTakesTheFirstReferenceAndShareAddsOne) {
    auto* raw = new Counted;
    {
        auto owner = host::Ref<Counted>::adopt(raw);
        {
            auto shared = host::Ref<Counted>::share(raw);
            EXPECT_EQ(shared.get(), owner.get());
        }
        EXPECT_EQ(alive, 1) << "dropping a shared reference leaves the owner's";
    }
    EXPECT_EQ(alive, 0) << "the adopted reference was the only one";
    EXPECT_FALSE(host::Ref<Counted>::adopt(nullptr));
    EXPECT_FALSE(host::Ref<Counted>::share(nullptr));
}

TEST_F(References, QueryGivesAReferenceOfItsOwn) {
    {
        host::Ref<host::Object> object = host::make<Counted>();
        host::Ref<Speaker> speaker = host::query<Speaker>(object);
        ASSERT_TRUE(speaker);
        object = nullptr;
        EXPECT_EQ(alive, 1) << "the queried reference keeps the object";
        EXPECT_FALSE(host::query<Listener>(speaker)) << "not offered";
    }
    EXPECT_EQ(alive, 0);
    {
        // An object that answers with another object hands over that object's reference.
        host::Ref<host::Object> answering = host::make<Answering>();
        host::Ref<Listener> listener = host::query<Listener>(answering);
        ASSERT_TRUE(listener);
        EXPECT_EQ(alive, 2);
        // An answer that is not the interface asked for is let go at once.
        EXPECT_FALSE(host::query<Speaker>(answering));
        EXPECT_EQ(alive, 2);
    }
    EXPECT_EQ(alive, 0);
}

} // namespace
