#include "journal.h"

#include <memory>
#include <optional>
#include <ostream>

#include "component/data_model_members.h"

namespace tool {

namespace {

// What the member returned, as the journal verb reports it.
std::optional<std::string> returned(const component::Member& member,
                                    const component::MemberResult& result) {
    if (result.valid) {
        return *result.valid ? "True" : "False";
    }
    if (member.shape == component::MemberShape::Compiler) {
        const auto attributes = host::query<host::Collection>(result.object);
        return "collection of " + std::to_string(attributes ? attributes->get_Count() : 0) +
               " items";
    }
    return std::nullopt;
}

} // namespace

void writeJournal(std::ostream& out, std::ostream& notes, const Options& options,
                  const RunOptions& run, const std::string& memberName, const std::string& name) {
    const component::Member* member = component::findMember(memberName);
    if (member == nullptr) {
        throw UsageError("unknown member \"" + memberName + "\" of IDDDataModel");
    }
    if (member->kind && name.empty()) {
        throw UsageError(memberName + " needs an item NAME");
    }
    std::unique_ptr<substitute::Host> host;
    if (member->shape == component::MemberShape::Init) {
        host = std::make_unique<substitute::Host>(dd::Settings{options.unlockCode});
    } else {
        // The definitions the member reads are computed when it first asks for them,
        // unrecorded, as computing them all beforehand would; only the item itself is
        // computed here, so that it comes to the call as the host holds it.
        host = openHost(options);
    }
    component::MemberArguments arguments;
    arguments.kernel = host->kernel();
    arguments.model = host->componentModel();
    arguments.commandList = host->commandList();
    arguments.relationList = host->relationList();
    arguments.name = utf16(name);
    if (member->kind) {
        host::ItemKind kind = *member->kind;
        arguments.obj = host->item(kind, arguments.name);
        if (!arguments.obj && kind == host::kRefreshRelationKind) {
            kind = host::kUnitRelationKind;
            arguments.obj = host->item(kind, arguments.name);
        }
        if (arguments.obj) {
            host->computed(kind, arguments.name);
            host->freshen(*member->kind, arguments.name);
        } else {
            arguments.obj = host->newItem(*member->kind);
        }
    }
    // A method body meets a person who answers from --answer only and aborts at the first
    // prompt or delay without an answer, so that a looping body ends.
    std::unique_ptr<substitute::Operator> person;
    if (member->shape == component::MemberShape::Execute) {
        applyResponses(*host, run.responses);
        person = scriptedPerson(*host, run.answers);
        host->script().person = person.get();
        host->script().abortAtCheckedService = run.abortAt;
    }
    host->recorder().startRecording();
    const auto result = member->call(host->model(), arguments);
    out << host->recorder().journalText();
    if (const auto answer = returned(*member, result)) {
        notes << memberName << " returned " << *answer << "\n";
    }
    host->script().person = nullptr;
    finishWith(std::move(host), options);
}

} // namespace tool
