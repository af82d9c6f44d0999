#include "gui/startup.hpp"

#include <exception>

int main(int argc, char** argv)
{
    // Before anything else: whatever goes wrong from here on is told in the error log.
    if (!tovelin::gui::open_error_log())
        return 1;
    tovelin::gui::install_uncaught_handler();
    try {
        return tovelin::gui::run_application(argc, argv);
    } catch (...) {
        tovelin::gui::report_uncaught(std::current_exception());
        return 1;
    }
}
