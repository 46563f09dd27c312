/*
 * Turns the items the substitute host computes into JSON documents for the `show` verb.
 * describeItem is the entry point: it resolves the kind, has the host freshen and compute the
 * item, and picks a describer by the object's dynamic type. It then appends whatever the error
 * sink received during those calls. The per-kind describers walk the host's list objects, downcast
 * each entry with `as`, and skip entries of the wrong class; they use describeRef for references
 * and describeValue for variants. Optional members are written only when set, so a missing key
 * means the host holds nothing for it.
 */
#include "describe.h"

#include "session.h"

namespace tool {

using nlohmann::ordered_json;
using substitute::Host;
namespace sub = substitute;

namespace {

// Both overloads are a dynamic_cast on the held pointer, giving nullptr for an empty Ref or an
// object of another class. Callers read nullptr as "not set" or skip the entry.
template <class T> T* as(const host::Ref<host::Object>& obj) {
    return dynamic_cast<T*>(obj.get());
}
template <class T, class U> T* as(const host::Ref<U>& obj) {
    return dynamic_cast<T*>(obj.get());
}

// Lists only the codes whose flag is on, in the set's iteration order. An empty or all-off set
// gives [] rather than null.
ordered_json flags(const sub::FlagSet& set) {
    ordered_json out = ordered_json::array();
    for (const auto& [code, on] : set) {
        if (on) {
            out.push_back(code);
        }
    }
    return out;
}

// Writes the key only when the optional holds a value. A u16string_view is converted to UTF-8; any
// other type is assigned to the JSON as it is.
template <class T> void optional(ordered_json& j, const char* key, const std::optional<T>& v) {
    if (v) {
        if constexpr (std::is_same_v<T, std::u16string_view>) {
            j[key] = utf8(*v);
        } else {
            j[key] = *v;
        }
    }
}

// A null list, or one of another class, gives an empty array, so "update" and "watch" are always
// arrays. refs and actions differ only in the list class they accept.
ordered_json refs(const host::Ref<host::ItemRefList>& list) {
    ordered_json out = ordered_json::array();
    if (auto* l = as<sub::ItemRefList>(list)) {
        for (const auto& r : l->items) {
            out.push_back(describeRef(r));
        }
    }
    return out;
}

ordered_json actions(const host::Ref<host::ItemList>& list) {
    ordered_json out = ordered_json::array();
    if (auto* l = as<sub::ItemList>(list)) {
        for (const auto& r : l->items) {
            out.push_back(describeRef(r));
        }
    }
    return out;
}

// Any type code not in this switch is shown as "unknown", and describeType writes the numeric code
// beside it so nothing is lost.
const char* typeName(std::int32_t code) {
    switch (code) {
    case host::kFloat:
        return "FLOAT";
    case host::kUnsignedInteger:
        return "UNSIGNED_INTEGER";
    case host::kEnumerated:
        return "ENUMERATED";
    case host::kBitEnumerated:
        return "BIT_ENUMERATED";
    case host::kIndex:
        return "INDEX";
    case host::kPackedAscii:
        return "PACKED_ASCII";
    case host::kDate:
        return "DATE";
    default:
        return "unknown";
    }
}

// Builds the type object member by member. Each block is guarded, so a type with no code, ranges,
// enumeration or bits simply lacks those keys.
ordered_json describeType(sub::VariableType& t) {
    ordered_json j = ordered_json::object();
    if (t.typeCode) {
        j["type"] = typeName(*t.typeCode);
        j["typeCode"] = *t.typeCode;
    }
    optional(j, "size", t.size);
    optional(j, "rangeCount", t.rangeCount);
    // Bounds sit in two maps keyed by range number, and the union of their keys gives one entry
    // per range. A range with only one bound still appears, without the other. For example, min
    // {1: 0} and max {1: 100, 2: 500} give [{range 1, min 0, max 100}, {range 2, max 500}].
    if (!t.minValue.empty() || !t.maxValue.empty()) {
        ordered_json ranges = ordered_json::array();
        // std::set orders the range numbers ascending and drops the duplicates that come from both
        // maps.
        std::set<std::int32_t> indexes;
        for (const auto& [r, v] : t.minValue) {
            indexes.insert(r);
        }
        for (const auto& [r, v] : t.maxValue) {
            indexes.insert(r);
        }
        for (auto r : indexes) {
            ordered_json range{
                {"range", r}
            };
            if (auto it = t.minValue.find(r); it != t.minValue.end()) {
                range["min"] = describeValue(it->second);
            }
            if (auto it = t.maxValue.find(r); it != t.maxValue.end()) {
                range["max"] = describeValue(it->second);
            }
            ranges.push_back(range);
        }
        j["ranges"] = ranges;
    }
    // Only an Empty scaling factor is left out; any other kind, Null included, is described.
    if (!t.scalingFactor.holds<host::Empty>()) {
        j["scalingFactor"] = describeValue(t.scalingFactor);
    }
    optional(j, "displayFormat", t.displayFormat);
    optional(j, "editFormat", t.editFormat);
    optional(j, "defaultValue", t.defaultValue);
    optional(j, "highestBit", t.highestBit);
    if (!t.items.empty()) {
        ordered_json items = ordered_json::array();
        // An entry whose item is not an EnumItem still appears, with its value and an empty
        // description and help.
        for (const auto& [value, item] : t.items) {
            auto* e = as<sub::EnumItem>(item);
            items.push_back({
                {"value",       value                        },
                {"description", e ? utf8(e->description) : ""},
                {"help",        e ? utf8(e->help) : ""       }
            });
        }
        j["enumeration"] = items;
    }
    if (!t.bits.empty()) {
        ordered_json bits = ordered_json::array();
        // Without a BitEnumItem a bit shows only its mask. "statusClasses" and "outputClasses"
        // appear only when the status class set is present, and "outputClasses" is then an array
        // even when empty.
        for (const auto& [mask, item] : t.bits) {
            auto* b = as<sub::BitEnumItem>(item);
            ordered_json bit{
                {"mask", mask}
            };
            if (b != nullptr) {
                bit["description"] = utf8(b->description);
                bit["help"] = utf8(b->help);
                if (auto* s = as<sub::StatusClassSet>(b->statusClasses)) {
                    bit["statusClasses"] = flags(s->flags);
                    ordered_json outputs = ordered_json::array();
                    if (auto* l = as<sub::OutputClassList>(s->outputClasses)) {
                        for (const auto& o : l->items) {
                            auto* oc = as<sub::OutputClass>(o);
                            if (oc == nullptr) {
                                continue; // Nothing in a host list: nothing to show
                            }
                            outputs.push_back({
                                {"kind",   oc->kind    },
                                {"manual", oc->flags[0]},
                                {"bad",    oc->flags[1]}
                            });
                        }
                    }
                    bit["outputClasses"] = outputs;
                }
            }
            bits.push_back(bit);
        }
        j["bits"] = bits;
    }
    // Named only when the Ref is set and holds an ItemArray; otherwise the key is absent.
    if (t.indexedArray) {
        if (auto* a = as<sub::ItemArray>(t.indexedArray)) {
            j["indexedArray"] = utf8(a->name());
        }
    }
    if (auto* l = as<sub::IndexList>(t.validIndexes)) {
        ordered_json values = ordered_json::array();
        for (const auto& v : l->values) {
            values.push_back(describeValue(v));
        }
        j["validIndexes"] = values;
    }
    return j;
}

// The "value" is whatever the host cache holds when this runs, which is after describeItem's
// freshen and compute calls.
ordered_json describeVariable(Host& host, sub::Variable& v) {
    ordered_json j{
        {"name", utf8(v.name())}
    };
    optional(j, "label", v.label);
    optional(j, "help", v.help);
    j["classes"] = flags(v.classes->flags);
    // Only the write and read handling entries are shown. If the map holds neither key, "handling"
    // is still written, as an empty object.
    if (!v.handling.empty()) {
        ordered_json handling = ordered_json::object();
        if (auto it = v.handling.find(host::kWriteHandling); it != v.handling.end()) {
            handling["write"] = it->second;
        }
        if (auto it = v.handling.find(host::kReadHandling); it != v.handling.end()) {
            handling["read"] = it->second;
        }
        j["handling"] = handling;
    }
    if (auto* t = as<sub::VariableType>(v.type)) {
        j["type"] = describeType(*t);
    }
    optional(j, "constantUnit", v.constantUnit);
    // Each action key appears only when its list is set, and "actions" is dropped altogether when
    // none is. A set list that holds no items gives [].
    ordered_json acts = ordered_json::object();
    if (v.preEditActions) {
        acts["preEdit"] = actions(v.preEditActions);
    }
    if (v.postEditActions) {
        acts["postEdit"] = actions(v.postEditActions);
    }
    if (v.postReadActions) {
        acts["postRead"] = actions(v.postReadActions);
    }
    if (v.postWriteActions) {
        acts["postWrite"] = actions(v.postWriteActions);
    }
    if (!acts.empty()) {
        j["actions"] = acts;
    }
    j["validity"] = v.validity;
    j["value"] = describeValue(host.value(v.name()));
    return j;
}

// Gives JSON null for an unset list but [] for a set list with no usable items, so the reader can
// tell the two apart.
ordered_json describeDataItems(const host::Ref<host::DataItemList>& list) {
    ordered_json out = ordered_json::array();
    auto* l = as<sub::DataItemList>(list);
    if (l == nullptr) {
        return nullptr; // an unset list
    }
    for (const auto& i : l->items) {
        auto* item = as<sub::DataItem>(i);
        if (item == nullptr) {
            continue; // Nothing in a host list: nothing to show
        }
        ordered_json j = ordered_json::object();
        // Type 0 marks a constant. Any other type is a variable reference, shown with its optional
        // mask and index and info markers.
        if (item->type == 0) {
            j["constant"] = describeValue(item->constant);
        } else {
            // An unresolved reference is written as null plus "unresolved": true, not as the
            // "(none)" text describeRef would give.
            j["variable"] = item->ref ? ordered_json(describeRef(item->ref)) : ordered_json();
            if (!item->ref) {
                j["unresolved"] = true;
            }
            if (item->mask) {
                j["mask"] = *item->mask;
            }
            if (item->isIndex) {
                j["index"] = true;
            }
            if (item->isInfo) {
                j["info"] = true;
            }
        }
        out.push_back(j);
    }
    return out;
}

ordered_json describeCommand(sub::Command& c) {
    ordered_json j{
        {"name", utf8(c.name())}
    };
    optional(j, "number", c.number);
    if (c.operation) {
        // Operation codes 0 to 2 index this table. Any other value, negative ones included, is
        // shown as "unknown" rather than being read outside the array.
        static const char* const kOperations[] = {"read", "write", "command"};
        j["operation"] =
            *c.operation >= 0 && *c.operation <= 2 ? kOperations[*c.operation] : "unknown";
    }
    ordered_json transactions = ordered_json::array();
    if (auto* l = as<sub::TransactionList>(c.transactions)) {
        for (const auto& t : l->items) {
            auto* tr = as<sub::Transaction>(t);
            if (tr == nullptr) {
                continue; // Nothing in a host list: nothing to show
            }
            ordered_json tj = ordered_json::object();
            optional(tj, "number", tr->number);
            // Either side may be null, when that list is unset; see describeDataItems.
            tj["request"] = describeDataItems(tr->request);
            tj["reply"] = describeDataItems(tr->reply);
            transactions.push_back(tj);
        }
    }
    j["transactions"] = transactions;
    ordered_json codes = ordered_json::array();
    if (auto* l = as<sub::ResponseCodeList>(c.responseCodes)) {
        for (const auto& r : l->items) {
            auto* rc = as<sub::ResponseCode>(r);
            if (rc == nullptr) {
                continue; // Nothing in a host list: nothing to show
            }
            codes.push_back({
                {"value",       rc->value            },
                {"class",       rc->type             },
                {"description", utf8(rc->description)}
            });
        }
    }
    j["responseCodes"] = codes;
    return j;
}

ordered_json describeMenu(sub::Menu& m) {
    ordered_json j{
        {"name", utf8(m.name())}
    };
    optional(j, "label", m.label);
    ordered_json items = ordered_json::array();
    if (auto* l = as<sub::MenuItemList>(m.items)) {
        for (const auto& i : l->items) {
            auto* item = as<sub::MenuItem>(i);
            if (item == nullptr) {
                continue; // Nothing in a host list: nothing to show
            }
            ordered_json e{
                {"ref", item->ref ? ordered_json(describeRef(item->ref)) : ordered_json()}
            };
            if (!item->ref) {
                e["unresolved"] = true;
            }
            // Of the qualifiers, only the read-only one is reported, and only when it is set.
            if (item->qualifiers[host::kReadOnlyQualifier]) {
                e["readOnly"] = true;
            }
            items.push_back(e);
        }
    }
    j["items"] = items;
    return j;
}

ordered_json describeArray(sub::ItemArray& a) {
    ordered_json j{
        {"name", utf8(a.name())}
    };
    ordered_json elements = ordered_json::array();
    if (auto* l = as<sub::ArrayElementList>(a.elements)) {
        for (const auto& e : l->items) {
            auto* el = as<sub::ArrayElement>(e);
            if (el == nullptr) {
                continue; // Nothing in a host list: nothing to show
            }
            elements.push_back({
                {"index",       el->index                                                    },
                {"ref",         el->ref ? ordered_json(describeRef(el->ref)) : ordered_json()},
                {"description", utf8(el->description)                                        },
                {"help",        utf8(el->help)                                               }
            });
        }
    }
    j["elements"] = elements;
    return j;
}

ordered_json describeCollection(sub::ItemCollection& c) {
    ordered_json j{
        {"name", utf8(c.name())}
    };
    optional(j, "label", c.label);
    ordered_json members = ordered_json::array();
    if (auto* l = as<sub::CollectionMemberList>(c.members)) {
        for (const auto& m : l->items) {
            auto* mb = as<sub::CollectionMember>(m);
            if (mb == nullptr) {
                continue; // Nothing in a host list: nothing to show
            }
            members.push_back({
                {"member",      utf8(mb->memberName)                                         },
                {"ref",         mb->ref ? ordered_json(describeRef(mb->ref)) : ordered_json()},
                {"description", utf8(mb->description)                                        },
                {"help",        utf8(mb->help)                                               }
            });
        }
    }
    j["members"] = members;
    return j;
}

ordered_json describeMethod(sub::Method& m) {
    ordered_json j{
        {"name", utf8(m.name())}
    };
    optional(j, "label", m.label);
    optional(j, "help", m.help);
    j["classes"] = flags(m.classes->flags);
    j["validity"] = m.validity;
    return j;
}

} // namespace

// Gives "(none)" for an empty Ref or one of another class; otherwise the text is the item's name
// followed by its kind name in parentheses.
std::string describeRef(const host::Ref<host::ItemRef>& ref) {
    auto* r = as<sub::ItemRef>(ref);
    if (r == nullptr) {
        return "(none)";
    }
    return utf8(r->name) + " (" + kindName(r->kind) + ")";
}

// The branches depend on the variant's kind. R4 is widened through double, and I2, I4 and UI1
// become JSON integers so they print without a fraction. Object shows only whether the reference
// is set, and the remaining kinds go out as number(), a double.
ordered_json describeValue(const host::Variant& value) {
    const host::Variant& v = value.deref();
    using K = host::Variant::Kind;
    switch (v.kind()) {
    case K::String:
        return utf8(v.as<std::u16string>());
    case K::Bool:
        return v.as<bool>();
    case K::Empty:
    case K::Null:
        return nullptr;
    case K::Object:
        return v.as<host::Ref<host::Object>>() ? "(object)" : "(Nothing)";
    case K::I4Array:
        return v.as<host::ArrayI4>();
    case K::R4:
        return static_cast<double>(v.as<float>());
    case K::I2:
    case K::I4:
    case K::UI1:
        return static_cast<std::int64_t>(v.number());
    default:
        return v.number();
    }
}

ordered_json describeItem(Host& host, host::ItemKind kind, const std::u16string& name) {
    host::ItemKind actual = kind;
    // A refresh-relation lookup that finds nothing is retried as a unit relation, so one kind
    // finds either. If neither exists, the error still names the kind that was asked for.
    if (kind == host::kRefreshRelationKind && !host.item(kind, name)) {
        actual = host::kUnitRelationKind; // `relation` covers both relation kinds
    }
    if (!host.item(actual, name)) {
        throw UsageError("no " + kindName(kind) + " named \"" + utf8(name) + "\"");
    }
    // The error count is taken before freshen and compute, so the loop below reports only the
    // messages those two calls added, not older ones.
    const std::size_t before = host.errors().size();
    host.freshen(actual, name);
    host::Ref<host::Object> obj = host.compute(actual, name);
    ordered_json j;
    // Tried in a fixed order. An object of none of these classes leaves j as null; nlohmann's
    // operator[] then turns it into an object that holds only "diagnostics", if there are any.
    if (auto* v = as<sub::Variable>(obj)) {
        j = describeVariable(host, *v);
    } else if (auto* c = as<sub::Command>(obj)) {
        j = describeCommand(*c);
    } else if (auto* m = as<sub::Menu>(obj)) {
        j = describeMenu(*m);
    } else if (auto* a = as<sub::ItemArray>(obj)) {
        j = describeArray(*a);
    } else if (auto* col = as<sub::ItemCollection>(obj)) {
        j = describeCollection(*col);
    } else if (auto* me = as<sub::Method>(obj)) {
        j = describeMethod(*me);
    } else if (auto* r = as<sub::RefreshRelation>(obj)) {
        j = {
            {"name",   utf8(r->name())     },
            {"kind",   "refresh"           },
            {"update", refs(r->updateItems)},
            {"watch",  refs(r->watchItems) }
        };
    } else if (auto* u = as<sub::UnitRelation>(obj)) {
        j = {
            {"name",      utf8(u->name())         },
            {"kind",      "unit"                  },
            {"unit",      describeRef(u->unitItem)},
            {"dependent", refs(u->dependentItems) }
        };
    }
    ordered_json diagnostics = ordered_json::array();
    for (std::size_t i = before; i < host.errors().size(); ++i) {
        diagnostics.push_back(utf8(host.errors()[i]));
    }
    if (!diagnostics.empty()) {
        j["diagnostics"] = diagnostics;
    }
    return j;
}

} // namespace tool
