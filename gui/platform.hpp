#pragma once
// What the operating system provides, behind one seam: Windows has its own calls for these,
// every other system gets them from Qt.

#include <QIcon>
#include <QString>

namespace tovelin::gui::platform {

// The taskbar identity of the program: maker's domain, product, major version.
inline constexpr char app_user_model_id[] = "org.example.Tovelin.1";

// Absolute path of the running executable file (links not yet resolved).
QString executable_path();

// The user's folder for temporary files, without a trailing separator. Outside Windows: $TMPDIR,
// else $XDG_RUNTIME_DIR, whichever first names a folder that this user may create files in and no
// other user can remove or replace them in (its own and closed to others, or sticky), else /tmp.
QString temp_dir();

// The device that swallows output: "NUL:" on Windows, "/dev/null" elsewhere.
QString null_device();

// Gives the process its taskbar identity (app_user_model_id). Failures are ignored.
void set_taskbar_identity();

// The icons that the program itself carries; an empty icon when it carries none.
QIcon program_icon();

} // namespace tovelin::gui::platform
