#pragma once
// Reports of errors that no handler expected: the error's kind, its message and the calls it
// passed through. C++ exceptions carry no call chain, so the places that matter name themselves
// with `in_call`, which wraps whatever passes through them.

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tovelin::gui {

// One call that an error passed through; the error itself is nested inside.
struct CallFrame : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs `body`; an error leaving it gets `frame` wrapped around it.
template <class Body>
decltype(auto) in_call(const std::string& frame, Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        std::throw_with_nested(CallFrame(frame));
    }
}

// The kind of an error: its class name without namespaces ("ValueError", "bad_alloc").
std::string error_kind(const std::exception& error);

// The report: the calls, outermost first and innermost last, then "kind: message" of the error.
std::string error_report(std::exception_ptr error);

// Writes "<what_ended>: <qualified kind>: <message>" of the exception being handled to standard error (the
// error log), for places that must not let an error through (Qt's event dispatch, a thread body).
// Call it only inside a catch block.
void report_current_exception(std::string_view what_ended);

} // namespace tovelin::gui
