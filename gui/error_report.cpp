/*
 * Turns exceptions into text. A chain of nested CallFrame exceptions is peeled from the outside
 * in, each adding a frame, until another exception supplies the kind and message. A separate path
 * prints the exception being handled to stderr without walking its chain.
 */
#include "gui/error_report.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <typeinfo>
#include <vector>

namespace tovelin::gui {

namespace {

std::string demangled(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates with malloc, so the result must be released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

struct Unwound {
    std::vector<std::string> frames;  // outermost first
    std::string kind;
    std::string message;
};

Unwound unwind(std::exception_ptr error)
{
    Unwound out;
    while (error) {
        try {
            std::rethrow_exception(error);
        } catch (const CallFrame& frame) {
            out.frames.emplace_back(frame.what());
            // The handler keeps the exception alive, so frame stays valid after this reset. A
            // frame with nothing nested ends the loop with kind and message empty.
            error = nullptr;
            if (const auto* nested = dynamic_cast<const std::nested_exception*>(&frame))
                error = nested->nested_ptr();
        } catch (const std::exception& e) {
            out.kind = error_kind(e);
            out.message = e.what();
            error = nullptr;
        } catch (...) {
            out.kind = "unknown error";
            error = nullptr;
        }
    }
    return out;
}

} // namespace

std::string error_kind(const std::exception& error)
{
    // typeid sees the dynamic type through the reference, so a tovelin::core::ValueError caught as
    // std::exception still yields "ValueError".
    std::string name = demangled(typeid(error));
    // Template arguments are not expected here; a plain qualified name keeps its last part.
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

std::string error_report(std::exception_ptr error)
{
    const Unwound u = unwind(std::move(error));
    std::string report = "Traceback (innermost last):\n";
    for (const std::string& frame : u.frames)
        report += "  in " + frame + "\n";
    report += u.kind + ": " + u.message + "\n";
    return report;
}


void report_current_exception(std::string_view what_ended)
{
    std::cerr << what_ended << ": ";
    try {
        // Needs an exception being handled, as inside a catch block; without one, a bare throw
        // calls std::terminate.
        throw;
    } catch (const std::exception& error) {
        std::cerr << demangled(typeid(error)) << ": " << error.what();
    } catch (...) {
        std::cerr << "an error of an unknown kind";
    }
    std::cerr << std::endl;
}

} // namespace tovelin::gui
