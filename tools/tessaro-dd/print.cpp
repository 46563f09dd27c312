/*
 * Renders a JSON document as indented text. printDocument hands each top-level key to printMember,
 * which picks a layout from the value's shape and recurses into objects. printElement lays out the
 * elements of arrays that hold structured values. Strings are quoted by scalar after localized
 * picks the chosen language section.
 */
#include "print.h"

#include "session.h"
#include "text/localized_text.h"

namespace tool {

using nlohmann::ordered_json;

std::string localized(const std::string& value, const std::string& language) {
    const std::u16string text = utf16(value);
    // An empty language means no section was chosen, so the default text is used instead of pick.
    return utf8(language.empty() ? text::defaultText(text) : text::pick(text, utf16(language)));
}

namespace {

std::string scalar(const ordered_json& v, const std::string& language) {
    if (v.is_string()) {
        // Quoted, so that leading and trailing blanks stay visible. (Built by appending:
        // GCC 12 at -O3 wrongly reports an overlapping copy for "\"" + std::string.)
        std::string quoted = "\"";
        quoted += localized(v.get<std::string>(), language);
        quoted += '"';
        return quoted;
    }
    // JSON null prints as (none); numbers and booleans print as their JSON text.
    if (v.is_null()) {
        return "(none)";
    }
    return v.dump();
}

// True when no element is an object or array, including for an empty array, which then prints as
// "key: []".
bool isScalarList(const ordered_json& v) {
    for (const auto& e : v) {
        if (e.is_structured()) {
            return false;
        }
    }
    return true;
}

void printMember(std::ostream& out, const std::string& key, const ordered_json& value,
                 const std::string& language, int depth);

// One element of a list: its scalar members on the numbered line, nested ones below it.
void printElement(std::ostream& out, int n, const ordered_json& e, const std::string& language,
                  int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    out << indent << n << ".";
    if (!e.is_structured()) {
        out << " " << scalar(e, language) << "\n";
        return;
    }
    bool first = true;
    for (const auto& [k, x] : e.items()) {
        // Scalars and scalar lists share the numbered line as k=value pairs; an element with none
        // of them leaves just "n." on that line.
        if (!x.is_structured() || (x.is_array() && isScalarList(x))) {
            out << (first ? " " : ", ") << k << "=";
            if (x.is_array()) {
                out << "[";
                for (std::size_t i = 0; i < x.size(); ++i) {
                    out << (i ? ", " : "") << scalar(x[i], language);
                }
                out << "]";
            } else {
                out << scalar(x, language);
            }
            first = false;
        }
    }
    out << "\n";
    for (const auto& [k, x] : e.items()) {
        if (x.is_structured() && !(x.is_array() && isScalarList(x))) {
            // Nested members go two levels deeper, so they sit indented under the numbered line.
            printMember(out, k, x, language, depth + 2);
        }
    }
}

void printMember(std::ostream& out, const std::string& key, const ordered_json& value,
                 const std::string& language, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    if (value.is_object()) {
        out << indent << key << ":\n";
        for (const auto& [k, x] : value.items()) {
            printMember(out, k, x, language, depth + 1);
        }
    } else if (value.is_array() && isScalarList(value) && value.dump().size() > 80) {
        out << indent << key << ":\n"; // long lists, one entry per line
        for (const auto& e : value) {
            out << indent << "  - " << scalar(e, language) << "\n";
        }
    } else if (value.is_array() && isScalarList(value)) {
        out << indent << key << ": [";
        for (std::size_t i = 0; i < value.size(); ++i) {
            out << (i ? ", " : "") << scalar(value[i], language);
        }
        out << "]\n";
    } else if (value.is_array()) {
        // An array holding objects or arrays prints its element count, then each element numbered
        // from 1.
        out << indent << key << ": " << value.size() << "\n";
        int n = 0;
        for (const auto& e : value) {
            printElement(out, ++n, e, language, depth + 1);
        }
    } else {
        out << indent << key << ": " << scalar(value, language) << "\n";
    }
}

} // namespace

void printDocument(std::ostream& out, const ordered_json& doc, const std::string& language) {
    for (const auto& [key, value] : doc.items()) {
        printMember(out, key, value, language, 0);
    }
}

} // namespace tool
