// option_checks.h - checks shared by the command line's numeric options.
#pragma once

#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdlib>
#include <string>

namespace panelhost {

// Refuses "nan", "inf" and every other text that reads as a number that is
// not finite: a range check alone lets NaN through, as NaN compares false
// with every bound.
inline CLI::Validator finite_number()
{
    return CLI::Validator(
        [](std::string &text) -> std::string {
            char *end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (end != text.c_str() && *end == '\0' && !std::isfinite(value))
                return "'" + text + "' is not a finite number";
            return {};
        },
        "", "finite");
}

} // namespace panelhost
