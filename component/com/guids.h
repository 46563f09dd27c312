/* The COM identifiers of the whole build, each written once: the component's type library, its
 * two classes with their default interfaces, and the host's libraries and interfaces that the
 * classes implement or receive. The C++ code (identifiers.h), the type library tool, the
 * resources and the host type-library stand-ins (idl/) expand these; a C preprocessor header,
 * since the resource and IDL compilers read nothing else. Each is Data1, Data2, Data3 and the
 * eight bytes of Data4, written without blanks (and kept from the formatter): the IDL compiler's
 * preprocessor would keep a blank inside the UUID text. */
#pragma once

/* clang-format off */
#define TESSARO_LIBID                         C20F2EA3,7C3A,4089,92,E0,B7,F2,B6,E9,FC,16
#define TESSARO_CLSID_KERNEL_INFORMATION      31A345F4,51BB,4878,BD,2C,64,6D,9A,6C,A3,58
#define TESSARO_IID_KERNEL_INFORMATION_DEFAULT A251ADBC,A30A,4F1B,97,A8,E5,FB,6A,AB,CD,4C
#define TESSARO_CLSID_DATA_MODEL              7221076F,BC9D,460F,87,B3,85,C7,35,AD,BD,5C
#define TESSARO_IID_DATA_MODEL_DEFAULT        072CB2B5,E719,4EFB,BB,26,FE,9C,24,FB,D4,F0

#define TESSARO_LIBID_HOST_COMPONENTS         5E86A626,92F9,11D4,80,F3,00,E0,29,12,21,F9
#define TESSARO_LIBID_HOST_TYPES              016E9347,5C94,11D4,80,BA,00,E0,29,12,21,F9
#define TESSARO_IID_KERNEL_INFORMATION        4D50156D,83C6,443F,9E,64,EA,9E,2C,F0,CB,36
#define TESSARO_IID_DATA_MODEL                A2BFC9E3,753C,4753,97,83,14,1C,AB,74,46,11
#define TESSARO_IID_KERNEL                    81E3260C,81E3,42E8,BD,DA,2D,F2,80,35,E8,9A
#define TESSARO_IID_COMPONENT_MODEL           06F7F2DA,823A,488E,BE,E9,1B,0C,EA,3A,8A,B8
#define TESSARO_IID_ITEM_LIST                 AD40BF40,83D5,4628,9D,CA,40,D6,D8,1A,7B,55

/* As a C/C++ initializer: {0x..., 0x..., 0x..., {0x.., ...}}. */
#define TESSARO_GUID_INIT_(l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                          \
    {0x##l, 0x##w1, 0x##w2, {0x##b1, 0x##b2, 0x##b3, 0x##b4, 0x##b5, 0x##b6, 0x##b7, 0x##b8}}
#define TESSARO_GUID_INIT(g) TESSARO_GUID_INIT_(g)

/* As the text an IDL uuid() attribute takes: "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX". */
#define TESSARO_GUID_TEXT_(x) #x
#define TESSARO_GUID_TEXT__(x) TESSARO_GUID_TEXT_(x)
#define TESSARO_GUID_TEXT_PARTS(l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                     \
    TESSARO_GUID_TEXT__(l-w1-w2-b1##b2-b3##b4##b5##b6##b7##b8)
#define TESSARO_GUID_TEXT(g) TESSARO_GUID_TEXT_PARTS(g)

/* As a binary resource: the length 16, then the GUID as little-endian words. */
#define TESSARO_GUID_RESOURCE_(l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)                      \
    {16L, 0x##l##L, 0x##w1, 0x##w2, 0x##b2##b1, 0x##b4##b3, 0x##b6##b5, 0x##b8##b7}
#define TESSARO_GUID_RESOURCE(g) TESSARO_GUID_RESOURCE_(g)
/* clang-format on */
