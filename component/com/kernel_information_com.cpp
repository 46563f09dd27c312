// Class KernelInformation: the device identity through the host's IKernelInformation.
#include "component/com/classes.h"

#include <olectl.h>

#include "component/com/automation.h"
#include "component/com/class_factory.h"
#include "component/com/identifiers.h"
#include "component/com/module.h"
#include "component/com/typed_dispatch.h"
#include "component/kernel_information.h"
#include "host_components.h"

namespace com {

namespace {

constexpr const wchar_t* kSource = L"QMXVRS_V11070702.KernelInformation";

// Runs a member; a failure reaches the caller as automation clients expect it.
template <class F> HRESULT member(F&& body) {
    // Every member's body runs inside guarded with this source name and the interface's IID, so a
    // thrown host::Error or other failure becomes the member's HRESULT instead of crossing the COM
    // boundary.
    return guarded(kSource, kIidKernelInformation, body, Codes::Automation);
}

// IKernelInformation for automation clients: each property hands its work to the component's core_
// through answer(), which turns the core's text into a new BSTR, while the two icon properties
// build pictures from the module's resources.
class KernelInformation final
    : public TypedDispatch<KernelInformation, IKernelInformation, kHostComponentsLibId,
                           kIidKernelInformationDefault> {
  public:
    HRESULT STDMETHODCALLTYPE get_ManufacturerIcon(IPictureDisp** result) override {
        return picture(100, result);
    }
    HRESULT STDMETHODCALLTYPE get_ManufacturerName(BSTR* result) override {
        return answer(result, [&] { return core_.ManufacturerName(); });
    }
    HRESULT STDMETHODCALLTYPE get_DeviceIcon(IPictureDisp** result) override {
        return picture(101, result);
    }
    HRESULT STDMETHODCALLTYPE get_DeviceName(BSTR* result) override {
        return answer(result, [&] { return core_.DeviceName(); });
    }
    HRESULT STDMETHODCALLTYPE get_DeviceDescription(BSTR* result) override {
        return answer(result, [&] { return core_.DeviceDescription(); });
    }
    HRESULT STDMETHODCALLTYPE get_ExternalHelpFile(BSTR* result) override {
        return answer(result, [&] { return core_.ExternalHelpFile(); });
    }
    HRESULT STDMETHODCALLTYPE StdMenuEntry(LONG menuId, BSTR* result) override {
        return answer(result, [&] { return core_.StdMenuEntry(menuId); });
    }
    HRESULT STDMETHODCALLTYPE ExtMenuEntry(LONG index, BSTR* result) override {
        return answer(result, [&] { return core_.ExtMenuEntry(index); });
    }
    // The three by-reference parameters are in and out: each is read into a local, the core may
    // change any of them, and only changed values are written back.
    HRESULT STDMETHODCALLTYPE GetExtMenuDescription(LONG index, LONG* applicationId, BSTR* name,
                                                    BSTR* description) override {
        return member([&] {
            // A null pointer is read as zero or empty text and is never written, so a caller may
            // leave out any of the three.
            std::int32_t id = applicationId != nullptr ? *applicationId : 0;
            std::u16string n = name != nullptr ? text(*name) : std::u16string();
            std::u16string d = description != nullptr ? text(*description) : std::u16string();
            core_.GetExtMenuDescription(index, id, n, d);
            // Only what the member changed goes back to the caller.
            if (applicationId != nullptr && *applicationId != id) {
                *applicationId = id;
            }
            replace(name, n);
            replace(description, d);
        });
    }
    HRESULT STDMETHODCALLTYPE get_ServerPath(BSTR* result) override {
        return answer(result, [&] { return core_.ServerPath(); });
    }
    HRESULT STDMETHODCALLTYPE get_ServerName(BSTR* result) override {
        return answer(result, [&] { return core_.ServerName(); });
    }
    HRESULT STDMETHODCALLTYPE GetLocalVersion(BSTR* result) override {
        return answer(result, [&] { return core_.GetLocalVersion(); });
    }

  private:
    // The result is cleared before the body runs, so when the core or the BSTR allocation fails
    // the caller finds nullptr, not stale memory; a null result pointer yields E_POINTER without
    // calling the core.
    template <class F> HRESULT answer(BSTR* result, F&& value) {
        if (result == nullptr) {
            return E_POINTER;
        }
        *result = nullptr;
        return member([&] { *result = newBstr(value()); });
    }

    // The caller's BSTR is freed only after the new one exists, and an unchanged text is kept as
    // it is: if name holds the text of n, nothing is allocated or freed.
    static void replace(BSTR* target, const std::u16string& value) {
        if (target != nullptr && text(*target) != value) {
            BSTR fresh = newBstr(value);
            SysFreeString(*target);
            *target = fresh;
        }
    }

    // A picture object made from one of the module's icon resources, at the icon's own size.
    static HRESULT picture(int resource, IPictureDisp** result) {
        if (result == nullptr) {
            return E_POINTER;
        }
        *result = nullptr;
        return member([&] {
            auto* icon = static_cast<HICON>(LoadImageW(module::handle(), MAKEINTRESOURCEW(resource),
                                                       IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR));
            if (icon == nullptr) {
                // The loader's error code becomes the HRESULT carried by host::Error.
                throw host::Error(static_cast<std::int32_t>(HRESULT_FROM_WIN32(GetLastError())),
                                  u"The icon resource cannot be loaded");
            }
            PICTDESC desc{};
            desc.cbSizeofstruct = sizeof desc;
            desc.picType = PICTYPE_ICON;
            desc.icon.hicon = icon;
            // The picture owns the icon from here on.
            const HRESULT hr = OleCreatePictureIndirect(&desc, IID_IPictureDisp, TRUE,
                                                        reinterpret_cast<void**>(result));
            // When the picture cannot be made it has not taken the icon, so the icon is destroyed
            // here.
            if (FAILED(hr)) {
                DestroyIcon(icon);
                throw host::Error(static_cast<std::int32_t>(hr), u"The picture cannot be made");
            }
        });
    }

    component::KernelInformation core_;
};

} // namespace

// One factory for the whole process: constinit makes it constant-initialized, so it exists before
// any caller asks for it and needs no guard on first use.
IClassFactory& kernelInformationFactory() noexcept {
    static constinit ClassFactory<KernelInformation> factory;
    return factory;
}

} // namespace com
