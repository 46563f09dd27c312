// Host objects of commands: the command, its transactions with request and reply data-item
// lists, and its response codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/shared.h"

namespace host {

class DataItem : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{5249B47E-FD5E-41E3-9E07-13D50854EDAC}");
    static constexpr Guid kClsid = guid("{20F9A15A-FAF2-436F-8DE3-0FE29E417826}");
    static constexpr std::string_view kName = "DataItem";
    virtual void put_Mask(std::int32_t mask) = 0;
    virtual void put_IsIndex(bool value) = 0;
    virtual void put_IsInfo(bool value) = 0;
    virtual void put_Type(std::int32_t type) = 0;
    virtual void put_Constant(const Variant& value) = 0;
    virtual void putref_Ref(const Ref<ItemRef>& ref) = 0;
};

class DataItemList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{B5E1AFED-CCA7-4509-9BC1-6C080DE06393}");
    static constexpr Guid kClsid = guid("{156415C1-4393-42AB-A68F-E04993FD8797}");
    static constexpr std::string_view kName = "DataItemList";
    // (1, 0) puts the item in front of the first one.
    virtual void Add(const Ref<DataItem>& item, std::int32_t before, std::int32_t after) = 0;
};

class Transaction : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{66166083-75A7-456D-8961-E35C38C6535A}");
    static constexpr Guid kClsid = guid("{7D63D119-CDEA-4E7D-A364-6A3A28EEAF67}");
    static constexpr std::string_view kName = "Transaction";
    virtual void put_Number(std::int16_t number) = 0;
    virtual Ref<DataItemList> get_Request() = 0;
    virtual void putref_Request(const Ref<DataItemList>& list) = 0;
    virtual Ref<DataItemList> get_Reply() = 0;
    virtual void putref_Reply(const Ref<DataItemList>& list) = 0;
};

class TransactionList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{3080C05E-B981-4334-9022-92B1368EC573}");
    static constexpr Guid kClsid = guid("{AAFAF175-8FF7-48E6-9FE1-3AFF375F45A5}");
    static constexpr std::string_view kName = "TransactionList";
    virtual void Add(const Ref<Transaction>& item) = 0;
};

class ResponseCode : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{AFFAAA13-3244-4E95-A7FD-C42676AC7609}");
    static constexpr Guid kClsid = guid("{F4B666AE-E17C-4C21-ABD9-F2C51E50F113}");
    static constexpr std::string_view kName = "ResponseCode";
    virtual void put_Value(std::int16_t value) = 0;
    virtual void put_Description(std::u16string_view text) = 0;
    virtual void put_Help(std::u16string_view text) = 0;
    virtual void put_Type(std::int32_t type) = 0;
};

class ResponseCodeList : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{EE06CBB5-DE3D-4934-8D85-32A3080BA986}");
    static constexpr Guid kClsid = guid("{3F365D41-03AD-4F8B-9387-A8A701C56B76}");
    static constexpr std::string_view kName = "ResponseCodeList";
    virtual void Add(const Ref<ResponseCode>& item) = 0;
};

class Command : public virtual Object {
  public:
    static constexpr Guid kIid = guid("{36E3AE33-8ECE-4CBF-B833-C114009A29D5}");
    static constexpr Guid kClsid = guid("{F11E51DA-DD86-410D-A1E9-34DCC7AFEC6D}");
    static constexpr std::string_view kName = "Command";
    virtual void put_Number(std::int16_t number) = 0;
    virtual Ref<TransactionList> get_Transactions() = 0;
    virtual Ref<ResponseCodeList> get_ResponseCodes() = 0;
    virtual void putref_ResponseCodes(const Ref<ResponseCodeList>& list) = 0;
    virtual void Init(const Ref<ItemRef>& ref) = 0;
    virtual void put_Operation(std::int32_t operation) = 0;
    virtual Ref<ItemDefinition> get_Definition() = 0;
};

} // namespace host
