#pragma once
// Names of parameterised cases made from a number, since test names allow only letters, digits
// and underscores: caseName("AtY", -1.234f) is "AtYMinus1_234".
#include <sstream>
#include <string>

namespace playset::test {

inline std::string caseName(const std::string& prefix, float value) {
    std::ostringstream o;
    o << value;
    std::string s = prefix;
    for (char c : o.str()) s += c == '-' ? std::string("Minus") : c == '.' ? std::string("_") : std::string(1, c);
    return s;
}

}  // namespace playset::test
