// The host's component library: "create a new X". The component creates every host object it
// hands over through this interface; the COM build calls CoCreateInstance, the substitute
// host makes the objects in memory.
#pragma once

#include <string_view>

#include "host/object.h"

namespace host {

class Library {
  public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    virtual ~Library() = default;

    // Creates an object of the class with that identifier; `name` is the host class name.
    virtual Ref<Object> Create(const Guid& clsid, std::string_view name) = 0;

    template <class T> Ref<T> create() { return require<T>(Create(T::kClsid, T::kName), T::kName); }
};

} // namespace host
