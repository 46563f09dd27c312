#include "host_shapes.h"

#include <array>

#include "component/com/dispatch_stub.h"
#include "host/host.h"

namespace comtest {

namespace {

using namespace host;
using com::getter;
using com::letter;
using com::Member;
using com::method;
using com::offers;
using com::setter;
using com::Shape;

constexpr Member kItemRef[] = {
    getter<&ItemRef::get_Name>(u"Name"),
    getter<&ItemRef::get_Kind>(u"Kind"),
    method<&ItemRef::Define>(u"Define"),
};
constexpr Member kItemDefinition[] = {
    getter<&ItemDefinition::get_Ref>(u"Ref"),
    getter<&ItemDefinition::get_AsVariable>(u"AsVariable"),
    getter<&ItemDefinition::get_AsMethod>(u"AsMethod"),
    getter<&ItemDefinition::get_AsArray>(u"AsArray"),
    getter<&ItemDefinition::get_AsCollection>(u"AsCollection"),
};
constexpr Member kItemRegistry[] = {
    method<&ItemRegistry::Find>(u"Find"),
    method<&ItemRegistry::Add>(u"Add"),
};
constexpr Member kItemList[] = {method<&ItemList::Add>(u"Add")};
constexpr Member kErrorSink[] = {method<&ErrorSink::ReportError>(u"ReportError")};
constexpr Member kComponentModel[] = {
    method<&ComponentModel::CreateMethodContext>(u"CreateMethodContext"),
    getter<&ComponentModel::get_Registry>(u"Registry"),
    getter<&ComponentModel::get_ErrorSink>(u"ErrorSink"),
};
constexpr Member kKernel[] = {
    method<&Kernel::GetVariable>(u"GetVariable"),
    method<&Kernel::GetArray>(u"GetArray"),
    method<&Kernel::GetCollection>(u"GetCollection"),
    method<&Kernel::GetArrayElement>(u"GetArrayElement"),
    method<&Kernel::GetCollectionMember>(u"GetCollectionMember"),
    method<&Kernel::GetMethod>(u"GetMethod"),
};

constexpr Member kClassSet[] = {letter<&ClassSet::put_Flag>(u"Flag")};
constexpr Member kEnumItem[] = {
    letter<&EnumItem::put_Value>(u"Value"),
    getter<&EnumItem::get_Description>(u"Description"),
    letter<&EnumItem::put_Description>(u"Description"),
    letter<&EnumItem::put_Help>(u"Help"),
};
constexpr Member kOutputClass[] = {
    letter<&OutputClass::put_Flag>(u"Flag"),
    letter<&OutputClass::put_OutputKind>(u"OutputKind"),
};
constexpr Member kOutputClassList[] = {method<&OutputClassList::Add>(u"Add")};
constexpr Member kStatusClassSet[] = {
    getter<&StatusClassSet::get_OutputClasses>(u"OutputClasses"),
    setter<&StatusClassSet::putref_OutputClasses>(u"OutputClasses"),
    letter<&StatusClassSet::put_Flag>(u"Flag"),
};
constexpr Member kBitEnumItem[] = {
    letter<&BitEnumItem::put_Value>(u"Value"),
    letter<&BitEnumItem::put_Description>(u"Description"),
    letter<&BitEnumItem::put_Help>(u"Help"),
    setter<&BitEnumItem::putref_Classes>(u"Classes"),
    getter<&BitEnumItem::get_StatusClasses>(u"StatusClasses"),
    setter<&BitEnumItem::putref_StatusClasses>(u"StatusClasses"),
    setter<&BitEnumItem::putref_Actions>(u"Actions"),
};
constexpr Member kIndexList[] = {method<&IndexList::Add>(u"Add")};
constexpr Member kVariableType[] = {
    letter<&VariableType::put_TypeCode>(u"TypeCode"),
    letter<&VariableType::put_Size>(u"Size"),
    letter<&VariableType::put_RangeCount>(u"RangeCount"),
    letter<&VariableType::put_MinValue>(u"MinValue"),
    letter<&VariableType::put_MaxValue>(u"MaxValue"),
    letter<&VariableType::put_ScalingFactor>(u"ScalingFactor"),
    letter<&VariableType::put_DisplayFormat>(u"DisplayFormat"),
    letter<&VariableType::put_EditFormat>(u"EditFormat"),
    letter<&VariableType::put_DefaultValue>(u"DefaultValue"),
    letter<&VariableType::put_HighestBit>(u"HighestBit"),
    getter<&VariableType::get_ItemOf>(u"ItemOf"),
    method<&VariableType::AddItem>(u"AddItem"),
    method<&VariableType::AddBit>(u"AddBit"),
    getter<&VariableType::get_IndexedArray>(u"IndexedArray"),
    setter<&VariableType::putref_IndexedArray>(u"IndexedArray"),
    getter<&VariableType::get_ValidIndexes>(u"ValidIndexes"),
    setter<&VariableType::putref_ValidIndexes>(u"ValidIndexes"),
};
constexpr Member kVariable[] = {
    getter<&Variable::get_Classes>(u"Classes"),
    letter<&Variable::put_ConstantUnit>(u"ConstantUnit"),
    letter<&Variable::put_Help>(u"Help"),
    letter<&Variable::put_Label>(u"Label"),
    setter<&Variable::putref_PreEditActions>(u"PreEditActions"),
    setter<&Variable::putref_PostEditActions>(u"PostEditActions"),
    setter<&Variable::putref_PostReadActions>(u"PostReadActions"),
    setter<&Variable::putref_PostWriteActions>(u"PostWriteActions"),
    getter<&Variable::get_Type>(u"Type"),
    setter<&Variable::putref_Type>(u"Type"),
    getter<&Variable::get_Validity>(u"Validity"),
    letter<&Variable::put_Validity>(u"Validity"),
    letter<&Variable::put_Handling>(u"Handling"),
    method<&Variable::Init>(u"Init"),
    getter<&Variable::get_Definition>(u"Definition"),
    getter<&Variable::get_Value>(u"Value"),
};

constexpr Member kDataItem[] = {
    letter<&DataItem::put_Mask>(u"Mask"),         letter<&DataItem::put_IsIndex>(u"IsIndex"),
    letter<&DataItem::put_IsInfo>(u"IsInfo"),     letter<&DataItem::put_Type>(u"Type"),
    letter<&DataItem::put_Constant>(u"Constant"), setter<&DataItem::putref_Ref>(u"Ref"),
};
constexpr Member kDataItemList[] = {method<&DataItemList::Add>(u"Add")};
constexpr Member kTransaction[] = {
    letter<&Transaction::put_Number>(u"Number"),      getter<&Transaction::get_Request>(u"Request"),
    setter<&Transaction::putref_Request>(u"Request"), getter<&Transaction::get_Reply>(u"Reply"),
    setter<&Transaction::putref_Reply>(u"Reply"),
};
constexpr Member kTransactionList[] = {method<&TransactionList::Add>(u"Add")};
constexpr Member kResponseCode[] = {
    letter<&ResponseCode::put_Value>(u"Value"),
    letter<&ResponseCode::put_Description>(u"Description"),
    letter<&ResponseCode::put_Help>(u"Help"),
    letter<&ResponseCode::put_Type>(u"Type"),
};
constexpr Member kResponseCodeList[] = {method<&ResponseCodeList::Add>(u"Add")};
constexpr Member kCommand[] = {
    letter<&Command::put_Number>(u"Number"),
    getter<&Command::get_Transactions>(u"Transactions"),
    getter<&Command::get_ResponseCodes>(u"ResponseCodes"),
    setter<&Command::putref_ResponseCodes>(u"ResponseCodes"),
    method<&Command::Init>(u"Init"),
    letter<&Command::put_Operation>(u"Operation"),
    getter<&Command::get_Definition>(u"Definition"),
};

constexpr Member kItemRefList[] = {method<&ItemRefList::Add>(u"Add")};
constexpr Member kRefreshRelation[] = {
    getter<&RefreshRelation::get_UpdateItems>(u"UpdateItems"),
    setter<&RefreshRelation::putref_UpdateItems>(u"UpdateItems"),
    getter<&RefreshRelation::get_WatchItems>(u"WatchItems"),
    setter<&RefreshRelation::putref_WatchItems>(u"WatchItems"),
    method<&RefreshRelation::Init>(u"Init"),
    getter<&RefreshRelation::get_Definition>(u"Definition"),
};
constexpr Member kUnitRelation[] = {
    getter<&UnitRelation::get_DependentItems>(u"DependentItems"),
    setter<&UnitRelation::putref_DependentItems>(u"DependentItems"),
    setter<&UnitRelation::putref_UnitItem>(u"UnitItem"),
    method<&UnitRelation::Init>(u"Init"),
    getter<&UnitRelation::get_Definition>(u"Definition"),
};

constexpr Member kMenuItem[] = {
    setter<&MenuItem::putref_Ref>(u"Ref"),
    letter<&MenuItem::put_Qualifier>(u"Qualifier"),
};
constexpr Member kMenuItemList[] = {method<&MenuItemList::Add>(u"Add")};
constexpr Member kMenu[] = {
    getter<&Menu::get_Items>(u"Items"),           setter<&Menu::putref_Items>(u"Items"),
    letter<&Menu::put_Label>(u"Label"),           method<&Menu::Init>(u"Init"),
    getter<&Menu::get_Definition>(u"Definition"),
};

constexpr Member kArrayElement[] = {
    getter<&ArrayElement::get_Index>(u"Index"),
    letter<&ArrayElement::put_Index>(u"Index"),
    letter<&ArrayElement::put_Description>(u"Description"),
    letter<&ArrayElement::put_Help>(u"Help"),
    setter<&ArrayElement::putref_Ref>(u"Ref"),
};
constexpr Member kArrayElementList[] = {method<&ArrayElementList::Add>(u"Add")};
constexpr Member kItemArray[] = {
    getter<&ItemArray::get_Elements>(u"Elements"),
    setter<&ItemArray::putref_Elements>(u"Elements"),
    method<&ItemArray::Init>(u"Init"),
    getter<&ItemArray::get_Definition>(u"Definition"),
};
constexpr Member kCollectionMember[] = {
    letter<&CollectionMember::put_MemberName>(u"MemberName"),
    letter<&CollectionMember::put_Description>(u"Description"),
    letter<&CollectionMember::put_Help>(u"Help"),
    setter<&CollectionMember::putref_Ref>(u"Ref"),
};
constexpr Member kCollectionMemberList[] = {method<&CollectionMemberList::Add>(u"Add")};
constexpr Member kItemCollection[] = {
    getter<&ItemCollection::get_Members>(u"Members"),
    setter<&ItemCollection::putref_Members>(u"Members"),
    letter<&ItemCollection::put_Label>(u"Label"),
    method<&ItemCollection::Init>(u"Init"),
    getter<&ItemCollection::get_Definition>(u"Definition"),
};

constexpr Member kMethodClassSet[] = {letter<&MethodClassSet::put_Flag>(u"Flag")};
constexpr Member kMethod[] = {
    method<&Method::Init>(u"Init"),           getter<&Method::get_Definition>(u"Definition"),
    letter<&Method::put_Label>(u"Label"),     letter<&Method::put_Help>(u"Help"),
    getter<&Method::get_Classes>(u"Classes"), getter<&Method::get_Validity>(u"Validity"),
};
constexpr Member kByteArray[] = {
    letter<&ByteArray::put_Size>(u"Size"),
    getter<&ByteArray::get_Text>(u"Text"),
    letter<&ByteArray::put_Text>(u"Text"),
    getter<&ByteArray::get_Element>(u"Element"),
};
constexpr Member kMethodContext[] = {
    getter<&MethodContext::get_Status>(u"Status"),
    getter<&MethodContext::get_AbortMethods>(u"AbortMethods"),
    method<&MethodContext::SetCommStatusHandling>(u"SetCommStatusHandling"),
    method<&MethodContext::SetResponseCodeHandling>(u"SetResponseCodeHandling"),
    method<&MethodContext::SetDeviceStatusHandling>(u"SetDeviceStatusHandling"),
    method<&MethodContext::SetNoDeviceHandling>(u"SetNoDeviceHandling"),
    method<&MethodContext::Acknowledge>(u"Acknowledge"),
    method<&MethodContext::AddAbortMethod>(u"AddAbortMethod"),
    method<&MethodContext::AssignFloat>(u"AssignFloat"),
    method<&MethodContext::AssignInteger>(u"AssignInteger"),
    method<&MethodContext::Delay>(u"Delay"),
    method<&MethodContext::DisplayResponseStatus>(u"DisplayResponseStatus"),
    method<&MethodContext::SetFloatValue>(u"SetFloatValue"),
    method<&MethodContext::FloatValue>(u"FloatValue"),
    method<&MethodContext::GetFloatValue>(u"GetFloatValue"),
    method<&MethodContext::GetDeviceVariableValue>(u"GetDeviceVariableValue"),
    method<&MethodContext::GetLocalVariableValue>(u"GetLocalVariableValue"),
    method<&MethodContext::SetIntegerValue>(u"SetIntegerValue"),
    method<&MethodContext::GetIntegerValue>(u"GetIntegerValue"),
    method<&MethodContext::SetLongValue>(u"SetLongValue"),
    method<&MethodContext::GetLongValue>(u"GetLongValue"),
    method<&MethodContext::RemoveAbortMethod>(u"RemoveAbortMethod"),
    method<&MethodContext::SaveValues>(u"SaveValues"),
    method<&MethodContext::SelectFromList>(u"SelectFromList"),
    method<&MethodContext::Send>(u"Send"),
    method<&MethodContext::SendTransaction>(u"SendTransaction"),
    method<&MethodContext::VariableId>(u"VariableId"),
    method<&MethodContext::AssignVariable>(u"AssignVariable"),
    method<&MethodContext::DictionaryString>(u"DictionaryString"),
    method<&MethodContext::SetLocals>(u"SetLocals"),
};

std::vector<Variant> enumerateElements(Object& list) {
    std::vector<Variant> out;
    for (const auto& element : dynamic_cast<ArrayElementList&>(list).Enumerate()) {
        out.emplace_back(element);
    }
    return out;
}

template <class I> constexpr Shape shape(std::span<const Member> members) {
    return {I::kIid, &offers<I>, members};
}

const std::array kShapes{
    shape<ItemRef>(kItemRef),
    shape<ItemDefinition>(kItemDefinition),
    shape<ItemRegistry>(kItemRegistry),
    shape<ItemList>(kItemList),
    shape<ErrorSink>(kErrorSink),
    shape<ComponentModel>(kComponentModel),
    shape<Kernel>(kKernel),
    shape<ClassSet>(kClassSet),
    shape<EnumItem>(kEnumItem),
    shape<OutputClass>(kOutputClass),
    shape<OutputClassList>(kOutputClassList),
    shape<StatusClassSet>(kStatusClassSet),
    shape<BitEnumItem>(kBitEnumItem),
    shape<IndexList>(kIndexList),
    shape<VariableType>(kVariableType),
    shape<Variable>(kVariable),
    shape<DataItem>(kDataItem),
    shape<DataItemList>(kDataItemList),
    shape<Transaction>(kTransaction),
    shape<TransactionList>(kTransactionList),
    shape<ResponseCode>(kResponseCode),
    shape<ResponseCodeList>(kResponseCodeList),
    shape<Command>(kCommand),
    shape<ItemRefList>(kItemRefList),
    shape<RefreshRelation>(kRefreshRelation),
    shape<UnitRelation>(kUnitRelation),
    shape<MenuItem>(kMenuItem),
    shape<MenuItemList>(kMenuItemList),
    shape<Menu>(kMenu),
    shape<ArrayElement>(kArrayElement),
    Shape{ArrayElementList::kIid,       &offers<ArrayElementList>, kArrayElementList, &enumerateElements},
    shape<ItemArray>(kItemArray),
    shape<CollectionMember>(kCollectionMember),
    shape<CollectionMemberList>(kCollectionMemberList),
    shape<ItemCollection>(kItemCollection),
    shape<MethodClassSet>(kMethodClassSet),
    shape<Method>(kMethod),
    shape<ByteArray>(kByteArray),
    shape<MethodContext>(kMethodContext),
    shape<MethodContextEx>({}
    ),
};

} // namespace

void addHostShapes() {
    static const bool added = [] {
        for (const Shape& s : kShapes) {
            com::addShape(s);
        }
        return true;
    }();
    (void)added;
}

} // namespace comtest
