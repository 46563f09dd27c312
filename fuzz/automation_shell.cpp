// The two functions of the COM shell that the argument conversion calls, natively: an object
// from COM becomes a host object that holds its IDispatch and goes back as itself; any other
// native object cannot pass through automation, as in the product (which makes no native
// object but its collection, not part of this target). The real ones adapt the host interfaces
// through late binding and need the whole shell.
#include "component/com/dispatch_stub.h"
#include "component/com/foreign.h"

namespace com {

namespace {

class ForeignObject final : public host::Object {
  public:
    explicit ForeignObject(IDispatch* dispatch) : d_(Ptr<IDispatch>::share(dispatch)) {}
    [[nodiscard]] std::string_view TypeName() const noexcept override { return "Foreign"; }
    [[nodiscard]] IDispatch* dispatch() const noexcept { return d_.get(); }

  private:
    Ptr<IDispatch> d_;
};

} // namespace

host::Ref<host::Object> foreignObject(IDispatch* dispatch) {
    if (dispatch == nullptr) {
        return nullptr;
    }
    return host::make<ForeignObject>(dispatch);
}

IDispatch* dispatchFor(const host::Ref<host::Object>& object) {
    if (!object) {
        return nullptr;
    }
    if (const auto* foreign = dynamic_cast<const ForeignObject*>(object.get())) {
        IDispatch* d = foreign->dispatch();
        d->AddRef();
        return d;
    }
    throw host::Error(host::kNoInterface, u"The object " + host::fromUtf8(object->TypeName()) +
                                              u" cannot be passed through automation");
}

} // namespace com
