// The product makes no native object besides its collection, so none other can reach COM.
#include "component/com/dispatch_stub.h"

namespace com {

IDispatch* nativeDispatch(const host::Ref<host::Object>& object) {
    throw host::Error(host::kNoInterface, u"The object " + host::fromUtf8(object->TypeName()) +
                                              u" cannot be passed through automation");
}

} // namespace com
