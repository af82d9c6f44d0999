#pragma once
// The folders beside the program that hold what the shell reads at run time, and the folder offered
// for exported results. Formed once, on first use; later changes of the working directory do not move them.

#include <QString>

namespace tovelin::gui {

const QString& BASE_DIR();       // the executable's folder, absolute, links resolved
const QString& UI_DIR();         // BASE_DIR/ui: the form files
const QString& RESOURCES_DIR();  // BASE_DIR/resources: the style sheet
const QString& IMAGES_DIR();     // RESOURCES_DIR/images
const QString& APP_ICON();       // IMAGES_DIR/TOVELIN_icon.png

// `folder` joined with `name` by the platform's separator; an absolute `name` stands on its own.
QString join_path(const QString& folder, const QString& name);

// The first existing folder of home/Documents, home/Dokumenti, home; else the working directory.
// Tested anew at every call.
QString default_output_dir();

} // namespace tovelin::gui
