// The COM identifiers of the component and of the host interfaces it implements, as C++
// constants (the values are in guids.h).
#pragma once

#include <windows.h>

#include "component/com/guids.h"

namespace com {

// The component's type library and its two classes with their default interfaces.
inline constexpr GUID kLibId = TESSARO_GUID_INIT(TESSARO_LIBID);
inline constexpr WORD kLibMajor = 1;
inline constexpr WORD kLibMinor = 0;
inline constexpr LCID kLibLocale = 0x0409;

inline constexpr GUID kClsidKernelInformation = TESSARO_GUID_INIT(TESSARO_CLSID_KERNEL_INFORMATION);
inline constexpr GUID kIidKernelInformationDefault =
    TESSARO_GUID_INIT(TESSARO_IID_KERNEL_INFORMATION_DEFAULT);
inline constexpr GUID kClsidDataModel = TESSARO_GUID_INIT(TESSARO_CLSID_DATA_MODEL);
inline constexpr GUID kIidDataModelDefault = TESSARO_GUID_INIT(TESSARO_IID_DATA_MODEL_DEFAULT);

// The host's libraries and the interfaces the classes implement.
inline constexpr GUID kHostComponentsLibId = TESSARO_GUID_INIT(TESSARO_LIBID_HOST_COMPONENTS);
inline constexpr GUID kHostTypesLibId = TESSARO_GUID_INIT(TESSARO_LIBID_HOST_TYPES);
inline constexpr GUID kIidKernelInformation = TESSARO_GUID_INIT(TESSARO_IID_KERNEL_INFORMATION);
inline constexpr GUID kIidDataModel = TESSARO_GUID_INIT(TESSARO_IID_DATA_MODEL);
// The host objects passed to the data model.
inline constexpr GUID kIidKernel = TESSARO_GUID_INIT(TESSARO_IID_KERNEL);
inline constexpr GUID kIidComponentModel = TESSARO_GUID_INIT(TESSARO_IID_COMPONENT_MODEL);
inline constexpr GUID kIidItemList = TESSARO_GUID_INIT(TESSARO_IID_ITEM_LIST);

} // namespace com
