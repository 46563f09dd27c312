// A loaded substitute host with shortcuts for the variable tests: computing a variable,
// reading back what it set, and a compact form of the journal.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "substitute/host.h"

namespace variables_test {

using substitute::Ref;

inline std::string utf8(std::u16string_view s) {
    return host::toUtf8(s);
}

// One journal line as "Obj.Member(args)" for calls, "Obj.Member=value" for lets (an index
// first: "Obj.Member[i]=value"), "Obj.Member:=obj" for sets and "Obj.Member->result" for gets.
std::string summarize(const std::string& line);

class VariableTest : public ::testing::Test {
  protected:
    VariableTest() { host_.load(); }

    // The registered variable object of the substitute host.
    substitute::Variable& variable(std::u16string_view name) {
        auto* v = dynamic_cast<substitute::Variable*>(host_.item(host::kVariableKind, name).get());
        if (v == nullptr) {
            throw std::runtime_error("no variable " + utf8(name));
        }
        return *v;
    }
    substitute::VariableType& typeOf(std::u16string_view name) {
        return dynamic_cast<substitute::VariableType&>(*variable(name).type);
    }

    // ComputeVarAttrs on the registered object, as a host does for a fresh definition: the
    // variable comes with a new, empty type object (enumerations add to the type they find).
    substitute::Variable& compute(const std::u16string& name) {
        {
            substitute::Recorder::Suspend quiet(host_.recorder());
            variable(name).type = host_.library().create<host::VariableType>();
        }
        host_.compute(host::kVariableKind, name);
        return variable(name);
    }

    // The journal of one ComputeVarAttrs, summarized.
    std::vector<std::string> journalOf(const std::u16string& name) {
        {
            substitute::Recorder::Suspend quiet(host_.recorder());
            variable(name).type = host_.library().create<host::VariableType>();
        }
        host_.recorder().startRecording();
        host_.compute(host::kVariableKind, name);
        host_.recorder().stopRecording();
        std::vector<std::string> out;
        for (const auto& line : host_.recorder().journal()) {
            out.push_back(summarize(line));
        }
        return out;
    }

    // Entries of an enumeration as (value, description) in the order they were added.
    std::vector<std::pair<std::int32_t, std::u16string>> entriesOf(std::u16string_view name) {
        std::vector<std::pair<std::int32_t, std::u16string>> out;
        for (const auto& [value, item] : typeOf(name).items) {
            out.emplace_back(value, dynamic_cast<substitute::EnumItem&>(*item).description);
        }
        return out;
    }
    std::vector<std::int32_t> valuesOf(std::u16string_view name) {
        std::vector<std::int32_t> out;
        for (const auto& e : entriesOf(name)) {
            out.push_back(e.first);
        }
        return out;
    }

    void set(const std::u16string& variable, host::Variant value) {
        host_.setValue(variable, std::move(value));
    }

    substitute::Host host_;
};

} // namespace variables_test
