#pragma once
// Reporting an error that nothing above could take: Qt's event dispatch and a thread body must not
// let one through, so it is written to standard error (the program's error log) and dropped.

#include <string_view>

namespace tovelin::gui {

// Writes "<what_ended>: <kind>: <message>" for the exception being handled. Call it only inside a catch block.
void report_current_exception(std::string_view what_ended);

} // namespace tovelin::gui
