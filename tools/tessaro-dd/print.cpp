#include "print.h"

#include "session.h"
#include "text/localized_text.h"

namespace tool {

using nlohmann::ordered_json;

std::string localized(const std::string& value, const std::string& language) {
    const std::u16string text = utf16(value);
    return utf8(language.empty() ? text::defaultText(text) : text::pick(text, utf16(language)));
}

namespace {

std::string scalar(const ordered_json& v, const std::string& language) {
    if (v.is_string()) {
        // Quoted, so that leading and trailing blanks stay visible.
        return "\"" + localized(v.get<std::string>(), language) + "\"";
    }
    if (v.is_null()) {
        return "(none)";
    }
    return v.dump();
}

bool isScalarList(const ordered_json& v) {
    for (const auto& e : v) {
        if (e.is_structured()) {
            return false;
        }
    }
    return true;
}

void print(std::ostream& out, const ordered_json& v, const std::string& language, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (const auto& [key, value] : v.items()) {
        if (value.is_object()) {
            out << indent << key << ":\n";
            print(out, value, language, depth + 1);
        } else if (value.is_array() && isScalarList(value)) {
            out << indent << key << ": [";
            for (std::size_t i = 0; i < value.size(); ++i) {
                out << (i ? ", " : "") << scalar(value[i], language);
            }
            out << "]\n";
        } else if (value.is_array()) {
            out << indent << key << ": " << value.size() << "\n";
            int n = 0;
            for (const auto& e : value) {
                out << indent << "  " << ++n << ".";
                if (e.is_object()) {
                    bool first = true;
                    for (const auto& [k, x] : e.items()) {
                        if (x.is_structured()) {
                            out << "\n" << indent << "     " << k << ":\n";
                            print(out, x, language, depth + 3);
                            first = true;
                            continue;
                        }
                        out << (first ? " " : ", ") << k << "=" << scalar(x, language);
                        first = false;
                    }
                    out << "\n";
                } else if (e.is_array()) {
                    out << "\n";
                    print(out, e, language, depth + 2);
                } else {
                    out << " " << scalar(e, language) << "\n";
                }
            }
        } else {
            out << indent << key << ": " << scalar(value, language) << "\n";
        }
    }
}

} // namespace

void printDocument(std::ostream& out, const ordered_json& doc, const std::string& language) {
    print(out, doc, language, 0);
}

} // namespace tool
