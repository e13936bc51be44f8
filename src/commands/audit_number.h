// The form of fractional numbers inside audit details: the shortest decimal
// text that reads back as the same double, never in exponent form, and a
// whole value without a decimal point (10, 2.5, 0.001, -3). Record JSON uses
// a different form (json::append_double).
#ifndef BROVAN_COMMANDS_AUDIT_NUMBER_H_
#define BROVAN_COMMANDS_AUDIT_NUMBER_H_

#include <string>

// `v` in the audit form; NaN and infinities as "NaN", "inf" and "-inf".
std::string audit_number(double v);

#endif  // BROVAN_COMMANDS_AUDIT_NUMBER_H_
