#include "gui/error_report.hpp"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace tovelin::gui {

namespace {

std::string type_name(const std::type_info& type)
{
#if defined(__GNUG__)
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    if (status == 0)
        return name.get();
#endif
    return type.name();
}

} // namespace

void report_current_exception(std::string_view what_ended)
{
    std::cerr << what_ended << ": ";
    try {
        throw;
    } catch (const std::exception& error) {
        std::cerr << type_name(typeid(error)) << ": " << error.what();
    } catch (...) {
        std::cerr << "an error of an unknown kind";
    }
    std::cerr << std::endl;
}

} // namespace tovelin::gui
