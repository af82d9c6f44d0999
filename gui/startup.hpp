#pragma once
// Start-up of the process: the error log on standard error, the Qt application with its style,
// icon and style sheet, the main window and the event loop.

#include <QApplication>
#include <QString>

#include <exception>

namespace tovelin::gui {

// "Tovelin_greske.log" in the user's temporary folder.
QString error_log_path();

// Points standard error, unbuffered, at a freshly emptied error log, and standard input and output
// at the null device where the process has none. False when the log cannot be created, or outside
// Windows when what stands in its place is not a regular file of this user's own; that is told on
// the standard error the process started with, if it has one.
bool open_error_log();

// Writes the report of an error that nothing caught (calls, kind, message) to standard error.
void report_uncaught(std::exception_ptr error);

// An error that escapes every handler, on any thread, is reported and ends the process with 1.
void install_uncaught_handler();

// The widget style "Fusion", the icon file when it exists and the style sheet "style.qss" of
// `resources_dir` when it exists. Throws when the style sheet cannot be read or is not UTF-8.
void apply_look(QApplication& app, const QString& resources_dir, const QString& icon_path);

// The taskbar identity, the application, its look, the main window and the event loop, whose
// result it returns. Errors pass on with the calls they went through.
int run_application(int& argc, char** argv);

} // namespace tovelin::gui
