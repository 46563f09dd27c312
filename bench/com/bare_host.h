// A host whose objects do as little as possible, behind IDispatch, for timing the COM path: every
// name has one dispatch id, every call succeeds at once, a property get answers the object
// itself. With a trace attached, each call is noted with its arguments, so that the floor can
// make the same calls again on an object whose Invoke is empty.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <vector>

namespace combench {

// One host call as the host received it: how it was reached and copies of its arguments (a
// by-reference argument as the value it referred to), or the creation of an object.
struct HostCall {
    bool creation = false;
    WORD flags = 0;
    bool named = false;  // a property put, with its DISPID_PROPERTYPUT named argument
    bool result = false; // the caller asked for a result
    std::vector<VARIANT> args;
    std::vector<bool> byRef;
};

// The host calls noted while a trace is attached (none by default).
class HostTrace {
  public:
    HostTrace() = default;
    HostTrace(const HostTrace&) = delete;
    HostTrace& operator=(const HostTrace&) = delete;
    ~HostTrace();
    void noteInvoke(WORD flags, const DISPPARAMS& params, bool result);
    void noteCreation();
    [[nodiscard]] const std::vector<HostCall>& calls() const { return calls_; }

  private:
    std::vector<HostCall> calls_;
};
void setHostTrace(HostTrace* trace);

// What the host's objects have received since the process started.
struct HostCounts {
    long invokes = 0;
    long nameLookups = 0;
    long creations = 0;
};
HostCounts hostCounts();

// A new host object (AddRef'd).
IDispatch* newBareObject();

// Serves every creatable class of the host contract with bare objects (CoRegisterClassObject);
// the registrations end with the returned object's destruction.
class HostClasses {
  public:
    HostClasses();
    ~HostClasses();
    HostClasses(const HostClasses&) = delete;
    HostClasses& operator=(const HostClasses&) = delete;

  private:
    std::vector<DWORD> cookies_;
};

// An object whose Invoke does nothing but return S_OK: the floor (AddRef'd). Made in its own
// translation unit, so that the compiler cannot see through the call.
IDispatch* newEmptyMethod();

// Makes the noted calls again as bare Invokes of `target`: each call's arguments are built
// (texts allocated, by-reference arguments pointing at values of their own), passed and
// cleared, as a late-bound caller does; a creation is one bare Invoke without arguments.
void replay(IDispatch* target, const std::vector<HostCall>& calls);

} // namespace combench
