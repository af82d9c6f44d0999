#pragma once
// The about dialog: the version identity, shown in the form "about.ui".

#include "gui/ui_loader.hpp"

#include <QStringList>
#include <QWidget>

namespace tovelin::gui {

// The objects of "about.ui", in the order they are bound.
inline const QStringList ABOUT_NAMES = {
    QStringLiteral("labelName"),      QStringLiteral("labelVersion"), QStringLiteral("labelAuthor"),
    QStringLiteral("labelCopyright"), QStringLiteral("buttonBox"),
};

// Binds ABOUT_NAMES of a loaded about form to `holder`, then sets the four labels from the version identity.
void fill_about(FormBindings& holder, const QWidget* dialog);

// Loads "about.ui" afresh as a child of `parent` and runs it modally until it is closed.
void show_about(QWidget* parent = nullptr);

} // namespace tovelin::gui
