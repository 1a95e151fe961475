#pragma once
// Settlement statements of the simulator: a plausible statement text (GBK,
// CR LF lines, long lines, long Chinese runs, a form feed) and the zip
// archive it travels in, written with the host's minizip.
#include <string>

// Today's date in Beijing time, "YYYYMMDD".
std::string StatementToday();
// Whether an 8-digit date text is a real calendar date not after today.
bool IsStatementDate(const std::string& date);
// The statement of a customer for a date ("YYYYMMDD"), GBK.
std::string StatementText(const std::string& customer, const std::string& date);
// The text as a zip archive with one deflated member; false (with the
// reason) when minizip fails.
bool ZipStatement(const std::string& text, const std::string& memberName, std::string& archive, std::string& error);
